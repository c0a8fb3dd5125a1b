#pragma once

#include "game/screens/operator/LeagueScoreTool.h"

// Test scores for the rank league's counters.
class LayerServerLeagueRankTestPopup final : public LeagueScoreTool {
public:
    LayerServerLeagueRankTestPopup() : LeagueScoreTool(kRankLeagueTools) {}
};
