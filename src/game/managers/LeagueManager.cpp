/*
 * Gives each league its own score tree when constructed; init then derives the bracket shares and
 * reads the refresh period, which needs the constant table.
 */
#include "game/managers/LeagueManager.h"

#include "game/data/ResourceManager.h"
#include "game/record/NTreeRanking.h"

#include <array>
#include <numeric>

namespace {

constexpr std::array<float, kRankTypeCount> kRankShares{0.25f, 0.25f, 0.2f, 0.15f, 0.1f, 0.05f};

// Room for the scores 1 to 19683.
constexpr int kTreeBranches = 3;
constexpr int kTreeDepth = 9;

} // namespace

LeagueManager::LeagueManager(const std::string& kindName)
{
    for (int league = 0; league < kLeagueCount; ++league) {
        // League 2 of "league_rank" gets the root "/league_rank/li2".
        const std::string root = "/" + kindName + "/li" + std::to_string(league);
        scoreTrees[static_cast<LeagueType>(league)] =
            std::make_shared<NTreeRanking>(kTreeBranches, kTreeDepth, root, "c");
    }
}

void LeagueManager::init()
{
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket) {
        rankShares[bracket] = kRankShares[bracket];
        // Sums from this bracket to the last, so bracket 0 gets the whole 1.0, bracket 4 gets 0.1
        // + 0.05 = 0.15.
        cumulativeShares[bracket] = std::accumulate(kRankShares.begin() + bracket, kRankShares.end(), 0.0f);
    }
    lastOldSeasonQueryTime = 0;
    minRefreshPeriod = ResourceManager::GetConstantInt("MIN_LEAGUE_RANK_REFRESH_PERIOD");
}
