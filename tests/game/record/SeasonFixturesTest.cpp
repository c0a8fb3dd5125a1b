#include "game/data/UtilManager.h"
#include "support/game/RecordFixture.h"

#include <gtest/gtest.h>

namespace {

using SeasonFixtures = RecordFixture;

// The fixed seasons of working without the cloud fill their own fields of their own league kind, and nothing else.
TEST_F(SeasonFixtures, EachFillsItsFieldsOfItsLeagueKind)
{
    load(treeOf({}));
    ServerDb& server = *userStore().getServerDb();
    userStore().loadLocalLeagueRankCurrentSeasonDbFromXmlForWin32();
    const LeagueCurrentSeasonDb& rank = server.leagueRankCurrentSeason;
    EXPECT_EQ(rank.season_no, 1);
    EXPECT_EQ(rank.state, LeagueSeasonState::SEASON_ON);
    EXPECT_EQ(rank.end_time, UtilManager::convertToTimet(2020, 11, 23, 3));
    ASSERT_EQ(rank.spec.size(), 3u);
    EXPECT_EQ(rank.spec.at(LeagueType::Second).dungeon_key, "LR0201");
    EXPECT_EQ(rank.spec.at(LeagueType::Third).reward_keys.at(5), 40205);
    EXPECT_EQ(server.leagueInfiniteCurrentSeason.season_no, 0);

    // The numbers alone keep the leagues' settings.
    userStore().loadLocalLeagueRankCurrentSeasonCommonDbFromXmlForWin32();
    EXPECT_EQ(rank.min_app_ver, 870146);
    EXPECT_EQ(rank.end_time, UtilManager::convertToTimet(2020, 11, 17, 0));
    EXPECT_EQ(rank.spec.at(LeagueType::Second).item_lv_limit, 40);

    userStore().loadLocalLeagueInfiniteOldSeasonDbFromXmlForWin32();
    EXPECT_EQ(server.leagueInfiniteOldSeasonNo, 1);
    const LeagueOldSeasonDb& infinite = server.leagueInfiniteOldSeasons.at(LeagueType::First);
    EXPECT_EQ(infinite.total_user, 100);
    EXPECT_EQ(infinite.scores_by_rank.at(5), 5000);
    EXPECT_EQ(infinite.reward_keys.at(0), 50000);
    EXPECT_TRUE(server.leagueRankOldSeasons.empty());

    // The census takes the current season's number and the fixed brackets, and leaves the rest.
    server.leagueRankCurrentSeason.season_no = 7;
    server.leagueRankOldSeasons[LeagueType::First].total_user = 12;
    userStore().loadLeagueRankAllScoresTypeForWin32();
    EXPECT_EQ(server.leagueRankOldSeasonNo, 7);
    EXPECT_EQ(server.leagueRankOldSeasons.at(LeagueType::Third).scores_by_rank.at(1), 10);
    EXPECT_EQ(server.leagueRankOldSeasons.at(LeagueType::First).total_user, 12);
}

} // namespace
