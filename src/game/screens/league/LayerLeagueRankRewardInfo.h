/*
 * Gives the shared reward popup the scene and traits of the rank leagues.
 */
#pragma once

#include "game/screens/league/LeagueRewardInfo.h"

class LayerLeagueRankRewardInfo final : public LeagueRewardInfo {
public:
    LayerLeagueRankRewardInfo() : LeagueRewardInfo("out_game/league_rank_reward_info.csb", kRankLeagueScreens) {}
};
