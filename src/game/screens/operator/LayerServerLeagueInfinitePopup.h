#pragma once

#include "game/screens/operator/LeagueSeasonConsole.h"

// The season console of the infinite league.
class LayerServerLeagueInfinitePopup final : public LeagueSeasonConsole {
public:
    LayerServerLeagueInfinitePopup() : LeagueSeasonConsole(kInfiniteLeagueTools) {}
};
