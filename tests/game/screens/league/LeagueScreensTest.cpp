/*
 * Checks the rules behind the league screens: the share texts and scores of the brackets, the cap
 * on attribute levels, and how often the rank room asks for old season data. Most tests call the
 * static functions directly; the last drives the room and watches the query time kept by the
 * league manager.
 */
#include "game/core/SceneMessage.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/record/LeagueSeasonDb.h"
#include "game/screens/league/LayerLeagueRankAttributeLimit.h"
#include "game/screens/league/LeaguePopup.h"
#include "support/game/DrivenGame.h"

namespace {

class LeagueScreensTest : public DrivenGame {
protected:
    void SetUp() override { run("sign-in"); }
};

ItemOption attribute(int id, int level)
{
    return {.id = static_cast<enOptionType>(id), .level = level};
}

TEST_F(LeagueScreensTest, BracketSharesAreCountedFromTheTopInWholePercents)
{
    // Bracket 0 is the lowest, so the shares run from the bottom up, and they are the same for
    // every league kind.
    const char* expected[] = {"(75% ~ 100%)", "(50% ~ 75%)", "(30% ~ 50%)", "(15% ~ 30%)", "(5% ~ 15%)", "(0% ~ 5%)"};
    for (const LeagueKind kind : kLeagueKinds) {
        for (RankType bracket = 0; bracket < kRankTypeCount; ++bracket)
            EXPECT_EQ(LeaguePopup::bracketShareText(kind, bracket), expected[bracket]) << bracket;
    }
}

// The room's expectation stops at the first bracket missed; a season's result takes the last one reached.
TEST_F(LeagueScreensTest, AScoreReachesTheBracketOfItsLowestScore)
{
    LeagueOldSeasonDb season;
    season.scores_by_rank = {{0, 0}, {1, 100}, {2, 250}, {3, 400}, {4, 700}, {5, 900}};
    // A score equal to a bracket's lowest score is already in it: 400 gives 3, while 399 stays in
    // 2.
    const std::pair<int, RankType> cases[] = {{0, 0}, {99, 0}, {399, 2}, {400, 3}, {950, 5}};
    for (const auto& [score, bracket] : cases) {
        EXPECT_EQ(LeaguePopup::bracketOfScore(season, score, true), bracket) << score;
        EXPECT_EQ(LeaguePopup::bracketOfScore(season, score, false), bracket) << score;
    }

    // Scores out of order tell the two modes apart. For 200, the first stops at bracket 1, which
    // needs 500, and gives 0; the second goes on and finds bracket 2, which needs 100. A season
    // without scores gives 0.
    LeagueOldSeasonDb unordered;
    unordered.scores_by_rank = {{0, 0}, {1, 500}, {2, 100}};
    EXPECT_EQ(LeaguePopup::bracketOfScore(unordered, 200, true), 0);
    EXPECT_EQ(LeaguePopup::bracketOfScore(unordered, 200, false), 2);
    EXPECT_EQ(LeaguePopup::bracketOfScore(LeagueOldSeasonDb{}, 50, true), 0);
}

TEST_F(LeagueScreensTest, TheAttributeCapTakesFromTheLowestLevelsFirst)
{
    const ItemOptionMap own = {{enOptionType{3000}, attribute(3000, 5)},
                               {enOptionType{3001}, attribute(3001, 2)},
                               {enOptionType{3002}, attribute(3002, 2)},
                               {enOptionType{3003}, attribute(3003, 0)}};
    const auto levels = [](const ItemOptionMap& options) {
        std::vector<int> result;
        for (const auto& [id, option] : options)
            result.push_back(option.level);
        return result;
    };
    // The levels add up to 9, so a cap of 6 takes 3 away: both levels of 3001, then one of 3002.
    // Equal levels lose in order of id. A cap of 3 takes 6, so 3000 also falls, from 5 to 3.
    EXPECT_EQ(levels(LayerLeagueRankAttributeLimit::capLevels(own, 6)), (std::vector{5, 0, 1, 0}));
    EXPECT_EQ(levels(LayerLeagueRankAttributeLimit::capLevels(own, 9)), (std::vector{5, 2, 2, 0}));
    EXPECT_EQ(levels(LayerLeagueRankAttributeLimit::capLevels(own, 0)), (std::vector{0, 0, 0, 0}));
    EXPECT_EQ(levels(LayerLeagueRankAttributeLimit::capLevels(own, 3)), (std::vector{3, 0, 0, 0}));
}

// The room asks the cloud for the brackets at most once a refresh period, and again at once after a failure.
TEST_F(LeagueScreensTest, TheRoomAsksForTheBracketsOncePerPeriod)
{
    LeagueManager& leagues = *UserInfoManager::getLeagueRankManager();
    UserInfoManager::getInGameInfo()->leagueType = LeagueType::First;
    run("open LayerLeagueRankRoom\nwait 1");
    const int asked = leagues.lastOldSeasonQueryTime;
    EXPECT_GT(asked, 0);

    // The 2 seconds matter: had the room asked again, the stored time would now be later.
    run("key back\nwait 2\nopen LayerLeagueRankRoom\nwait 1");
    EXPECT_EQ(leagues.lastOldSeasonQueryTime, asked);

    // The failure arrives while the room is open and sets the time back to 0, which lets the next
    // opening ask at once.
    postMessage("failed_to_load_league_rank_old_season_db", 1, std::string("timed out"));
    run("wait 1\nkey back\nwait 1");
    EXPECT_EQ(leagues.lastOldSeasonQueryTime, 0);
    run("open LayerLeagueRankRoom\nwait 1");
    EXPECT_GT(leagues.lastOldSeasonQueryTime, 0);
}

} // namespace
