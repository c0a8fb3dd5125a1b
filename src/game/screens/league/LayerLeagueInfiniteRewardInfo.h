/*
 * Gives the shared reward popup the scene and traits of the infinite leagues.
 */
#pragma once

#include "game/screens/league/LeagueRewardInfo.h"

class LayerLeagueInfiniteRewardInfo final : public LeagueRewardInfo {
public:
    LayerLeagueInfiniteRewardInfo()
        : LeagueRewardInfo("out_game/league_infinite_reward_info.csb", kInfiniteLeagueScreens)
    {
    }
};
