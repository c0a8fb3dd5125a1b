#pragma once

#include "game/data/GameMode.h"
#include "game/record/LeagueSeasonDb.h"

#include <map>
#include <memory>
#include <string>

class NTreeRanking;

// What one league kind keeps beside its seasons: the brackets' shares, the score tree of each league, and when the
// server was last asked. The league screens and the cloud-database manager use the members directly.
class LeagueManager {
public:
    // `kindName` is the kind's word in database paths: "league_rank" or "league_infinite".
    explicit LeagueManager(const std::string& kindName);

    // Once the tables have loaded.
    void init();

    std::map<RankType, float> rankShares;       // of the players, in each bracket
    std::map<RankType, float> cumulativeShares; // in a bracket or a better one
    std::map<LeagueType, std::shared_ptr<NTreeRanking>> scoreTrees;
    int lastOldSeasonQueryTime = 0; // 0 for never, or after a failure
    int minRefreshPeriod = 0;       // seconds between two queries of a kind
    std::map<LeagueType, int> lastRealRankingQueryTime;
};
