#pragma once

#include "game/screens/operator/LeagueScoreTool.h"

// Test scores for the infinite league's counters.
class LayerServerLeagueInfiniteTestPopup final : public LeagueScoreTool {
public:
    LayerServerLeagueInfiniteTestPopup() : LeagueScoreTool(kInfiniteLeagueTools) {}
};
