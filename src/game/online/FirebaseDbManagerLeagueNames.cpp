// The league operations under the names of their kinds.

#include "game/online/FirebaseDbManager.h"

// These forwarders fix the league kind and add nothing else. Refusals, logging and answers come
// from the shared method, so a change made there reaches both kinds.
void FirebaseDbManager::queryLeagueRankCurrentSeasonData(bool commonOnly)
{
    queryLeagueCurrentSeasonData(LeagueKind::Rank, commonOnly);
}

void FirebaseDbManager::queryLeagueRankOldSeasonData(int seasonNo)
{
    queryLeagueOldSeasonData(LeagueKind::Rank, seasonNo);
}

void FirebaseDbManager::queryLeagueRankAllScoreData()
{
    queryLeagueAllScoreData(LeagueKind::Rank);
}

void FirebaseDbManager::queryLeagueRankRealRanking(LeagueType league, const std::set<std::string>& nodePaths)
{
    queryLeagueRealRanking(LeagueKind::Rank, league, nodePaths);
}

bool FirebaseDbManager::updateLeagueRankScore(LeagueType league, int newScore, int oldScore)
{
    return updateLeagueScore(LeagueKind::Rank, league, newScore, oldScore);
}

void FirebaseDbManager::queryLeagueInfiniteCurrentSeasonData(bool commonOnly)
{
    queryLeagueCurrentSeasonData(LeagueKind::Infinite, commonOnly);
}

void FirebaseDbManager::queryLeagueInfiniteOldSeasonData(int seasonNo)
{
    queryLeagueOldSeasonData(LeagueKind::Infinite, seasonNo);
}

void FirebaseDbManager::queryLeagueInfiniteAllScoreData()
{
    queryLeagueAllScoreData(LeagueKind::Infinite);
}

// The rank chains of the two kinds are kept apart, so a Rank chain that is still running for a
// league does not lock the Infinite one for the same league.
void FirebaseDbManager::queryLeagueInfiniteRealRanking(LeagueType league, const std::set<std::string>& nodePaths)
{
    queryLeagueRealRanking(LeagueKind::Infinite, league, nodePaths);
}

// The result is passed on because false tells the caller that the score was refused and no counter
// was touched.
bool FirebaseDbManager::updateLeagueInfiniteScore(LeagueType league, int newScore, int oldScore)
{
    return updateLeagueScore(LeagueKind::Infinite, league, newScore, oldScore);
}
