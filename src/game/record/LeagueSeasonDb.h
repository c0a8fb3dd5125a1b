#pragma once

#include "game/data/GameMode.h"
#include "game/record/RankingDb.h"

#include <deque>
#include <map>
#include <string>

// A bracket of a league, by the player's place: 0 is the lowest, kRankTypeCount - 1 the best.
using RankType = int;
inline constexpr int kRankTypeCount = 6;

enum class LeagueSeasonState : int {
    SEASON_OFF = 0,
    SEASON_ON = 1,
    SEASON_PAUSED = 2,
    SEASON_READY_TO_REWARD = 3, // ended and calculated
};

// The settings of one league in the current season.
struct LeagueSpecDb {
    std::string dungeon_key;
    int item_lv_limit = 0; // rank league: caps the level of each equipped item's base option
    int ability_limit = 0; // rank league: caps the battle-attribute levels; infinite league: the skills on offer
    std::map<RankType, int> reward_keys; // item-set keys
};

// The current season of one league kind.
struct LeagueCurrentSeasonDb {
    int season_no = 0;
    int end_time = 0;
    LeagueSeasonState state = LeagueSeasonState::SEASON_OFF;
    int min_app_ver = 0;
    std::map<LeagueType, LeagueSpecDb> spec;

    // Overlays this season on another. Leagues and reward keys that only the target has stay.
    void copyTo(LeagueCurrentSeasonDb& target) const;
};

// The result of one league in a calculated season.
struct LeagueOldSeasonDb {
    int total_user = 0;
    std::map<RankType, int> scores_by_rank; // the lowest score of each bracket, in thousands
    std::map<RankType, int> reward_keys;
    std::deque<RankingDb> top_scores;
};
