// Fixed league seasons, for working without the cloud. Each operation sets its own fields and leaves the others.

#include "game/record/CUserManager.h"

#include "game/data/UtilManager.h"

#include <array>

namespace {

constexpr int kFixtureYear = 2020;
constexpr int kFixtureSeasonNo = 1;
// Stands as the number of players in each league of the old season.
constexpr int kFixturePlayers = 100;

// Month, day and hour belong to kFixtureYear; setNumbers joins them into the season's end time.
struct SeasonNumbers {
    int endMonth;
    int endDay;
    int endHour;
    int minAppVersion;
};

// What one league of a season needs: its dungeon, its two limits and the start of its reward keys.
struct LeagueFixture {
    const char* dungeonKey;
    int itemLevelLimit;
    int abilityLimit;
    // With 40000 here, setRewardKeys gives brackets 0 to 5 the keys 40000 to 40005.
    int firstRewardKey; // of bracket 0; the other brackets' follow it
};

// The two sets of numbers differ on purpose of use: fixCurrentSeason takes whole,
// fixCurrentSeasonCommon takes commonOnly. In the first entry, loading the common part after the
// whole season moves the end from day 23, hour 3 to day 17, hour 0.
struct SeasonFixture {
    SeasonNumbers whole;
    SeasonNumbers commonOnly;
    std::array<LeagueFixture, kLeagueCount> leagues;
};

// By LeagueKind.
constexpr SeasonFixture kFixtures[] = {
    {.whole = {11, 23, 3, 870147},
     .commonOnly = {11, 17, 0, 870146},
     .leagues = {{{"LR0101", 20, 20, 40000}, {"LR0201", 40, 35, 40100}, {"LR0301", 60, 50, 40200}}}},
    {.whole = {3, 21, 3, 870168},
     .commonOnly = {3, 22, 0, 870168},
     .leagues = {{{"IM01001", 600, 30, 50000}, {"IM02001", 750, 35, 50100}, {"IM03001", 900, 40, 50200}}}},
};

// A row is a league and a column a bracket, so league 1 needs 200 points for bracket 2. Both
// league kinds share this table.
constexpr int kLowestScores[kLeagueCount][kRankTypeCount] = {
    {1, 1000, 2000, 3000, 4000, 5000},
    {1, 100, 200, 300, 400, 500},
    {1, 10, 20, 30, 40, 50},
};

// Sets the common part only; the specs of the season stay as they are.
void setNumbers(LeagueCurrentSeasonDb& season, const SeasonNumbers& numbers)
{
    season.season_no = kFixtureSeasonNo;
    season.state = LeagueSeasonState::SEASON_ON;
    season.end_time =
        static_cast<int>(UtilManager::convertToTimet(kFixtureYear, numbers.endMonth, numbers.endDay, numbers.endHour));
    season.min_app_ver = numbers.minAppVersion;
}

void setRewardKeys(std::map<RankType, int>& keys, const LeagueFixture& league)
{
    for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
        keys[bracket] = league.firstRewardKey + bracket;
}

void setLowestScores(std::map<LeagueType, LeagueOldSeasonDb>& results)
{
    // Indexing the map adds a league that it lacks. In a league already there only the scores
    // change.
    for (int league = 0; league < kLeagueCount; ++league) {
        for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
            results[static_cast<LeagueType>(league)].scores_by_rank[bracket] = kLowestScores[league][bracket];
    }
}

void fixCurrentSeason(ServerDb& server, LeagueKind kind)
{
    // The kind is used directly as an index, so a new LeagueKind needs its own entry in kFixtures.
    const SeasonFixture& fixture = kFixtures[toInt(kind)];
    LeagueCurrentSeasonDb& season = server.currentSeason(kind);
    setNumbers(season, fixture.whole);
    for (int number = 0; number < kLeagueCount; ++number) {
        const LeagueFixture& league = fixture.leagues[number];
        LeagueSpecDb& spec = season.spec[static_cast<LeagueType>(number)];
        spec.dungeon_key = league.dungeonKey;
        spec.item_lv_limit = league.itemLevelLimit;
        spec.ability_limit = league.abilityLimit;
        setRewardKeys(spec.reward_keys, league);
    }
}

void fixCurrentSeasonCommon(ServerDb& server, LeagueKind kind)
{
    setNumbers(server.currentSeason(kind), kFixtures[toInt(kind)].commonOnly);
}

void fixOldSeason(ServerDb& server, LeagueKind kind)
{
    // The accessor returns a reference, so this assignment changes the number held in the server
    // record.
    server.oldSeasonNo(kind) = kFixtureSeasonNo;
    setLowestScores(server.oldSeasons(kind));
    for (int league = 0; league < kLeagueCount; ++league) {
        // setLowestScores has already filled the scores of this entry; the player count and reward
        // keys complete it. The top scores are left untouched.
        LeagueOldSeasonDb& result = server.oldSeasons(kind)[static_cast<LeagueType>(league)];
        result.total_user = kFixturePlayers;
        setRewardKeys(result.reward_keys, kFixtures[toInt(kind)].leagues[league]);
    }
}

// Copies the number of the current season, so a current season has to be loaded before this runs.
// After either current season fixture the number is 1. Reward keys and player counts are not set
// here.
void fixCensus(ServerDb& server, LeagueKind kind)
{
    server.oldSeasonNo(kind) = server.currentSeason(kind).season_no;
    setLowestScores(server.oldSeasons(kind));
}

} // namespace

// No XML is read, in spite of the name: the values come from kFixtures. The same holds for the
// other local loaders below.
void CUserManager::loadLocalLeagueRankCurrentSeasonDbFromXmlForWin32()
{
    fixCurrentSeason(m_serverDb, LeagueKind::Rank);
}

void CUserManager::loadLocalLeagueRankCurrentSeasonCommonDbFromXmlForWin32()
{
    fixCurrentSeasonCommon(m_serverDb, LeagueKind::Rank);
}

void CUserManager::loadLocalLeagueRankOldSeasonDbFromXmlForWin32()
{
    fixOldSeason(m_serverDb, LeagueKind::Rank);
}

void CUserManager::loadLeagueRankAllScoresTypeForWin32()
{
    fixCensus(m_serverDb, LeagueKind::Rank);
}

void CUserManager::loadLocalLeagueInfiniteCurrentSeasonDbFromXmlForWin32()
{
    fixCurrentSeason(m_serverDb, LeagueKind::Infinite);
}

void CUserManager::loadLocalLeagueInfiniteCurrentSeasonCommonDbFromXmlForWin32()
{
    fixCurrentSeasonCommon(m_serverDb, LeagueKind::Infinite);
}

void CUserManager::loadLocalLeagueInfiniteOldSeasonDbFromXmlForWin32()
{
    fixOldSeason(m_serverDb, LeagueKind::Infinite);
}

void CUserManager::loadLeagueInfiniteAllScoresTypeForWin32()
{
    fixCensus(m_serverDb, LeagueKind::Infinite);
}
