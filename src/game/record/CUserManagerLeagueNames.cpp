// The league operations under the names of their kinds.

#include "game/record/CUserManager.h"

// Offers every league operation under two names, one for each kind, so that callers need not pass
// a LeagueKind. Each method fixes the kind, hands its other arguments on unchanged and returns
// what the shared operation returns. The kind in the method's name and the constant in its body
// must agree: a mismatch would still compile, and would read or write the other kind's seasons.
void CUserManager::loadLeagueRankCurrentSeasonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueCurrentSeason(LeagueKind::Rank, snapshot);
}

void CUserManager::loadLeagueRankCurrentSeasonCommonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueCurrentSeasonCommon(LeagueKind::Rank, snapshot);
}

void CUserManager::loadLeagueRankOldSeasonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueOldSeason(LeagueKind::Rank, snapshot);
}

// The snapshot has to be the one of this kind's score trees, since the census rejects a tree map
// under another key.
void CUserManager::loadLeagueRankAllScoresFromLeagueRankDb(const Snapshot* snapshot)
{
    loadLeagueAllScores(LeagueKind::Rank, snapshot);
}

bool CUserManager::flushServerLeagueRankCurrentSeasonDb(LeagueCurrentSeasonDb& edited)
{
    return flushServerLeagueCurrentSeason(LeagueKind::Rank, edited);
}

// The four flags have the same type, so a changed order would compile unnoticed. Keep it equal to
// that of flushServerLeagueOldSeason.
bool CUserManager::flushServerLeagueRankOldSeasonDb(bool totalUser, bool scoresByRank, bool rewardKeys, bool topScores)
{
    return flushServerLeagueOldSeason(LeagueKind::Rank, totalUser, scoresByRank, rewardKeys, topScores);
}

void CUserManager::flushServerLeagueRankSeasonScoresForErase()
{
    flushServerLeagueSeasonScoresForErase(LeagueKind::Rank);
}

void CUserManager::loadLeagueInfiniteCurrentSeasonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueCurrentSeason(LeagueKind::Infinite, snapshot);
}

void CUserManager::loadLeagueInfiniteCurrentSeasonCommonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueCurrentSeasonCommon(LeagueKind::Infinite, snapshot);
}

void CUserManager::loadLeagueInfiniteOldSeasonDataFromServerDb(const Snapshot* snapshot)
{
    loadLeagueOldSeason(LeagueKind::Infinite, snapshot);
}

void CUserManager::loadLeagueInfiniteAllScoresFromLeagueInfiniteDb(const Snapshot* snapshot)
{
    loadLeagueAllScores(LeagueKind::Infinite, snapshot);
}

bool CUserManager::flushServerLeagueInfiniteCurrentSeasonDb(LeagueCurrentSeasonDb& edited)
{
    return flushServerLeagueCurrentSeason(LeagueKind::Infinite, edited);
}

bool CUserManager::flushServerLeagueInfiniteOldSeasonDb(bool totalUser, bool scoresByRank, bool rewardKeys,
                                                        bool topScores)
{
    return flushServerLeagueOldSeason(LeagueKind::Infinite, totalUser, scoresByRank, rewardKeys, topScores);
}

void CUserManager::flushServerLeagueInfiniteSeasonScoresForErase()
{
    flushServerLeagueSeasonScoresForErase(LeagueKind::Infinite);
}
