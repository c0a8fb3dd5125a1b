#pragma once

#include "game/screens/operator/LeagueSeasonConsole.h"

// The season console of the rank league.
class LayerServerLeagueRankPopup final : public LeagueSeasonConsole {
public:
    LayerServerLeagueRankPopup() : LeagueSeasonConsole(kRankLeagueTools) {}
};
