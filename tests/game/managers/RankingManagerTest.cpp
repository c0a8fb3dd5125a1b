/*
 * Checks which ranking a game belongs to, when a score counts as a new best, and what is then
 * written to the server. procScore() saves the user's own score, raises bucket counts and enters
 * the public best list if the score earns a place there. Server answers are imitated by answer(),
 * which replaces the list that later scores are compared with. Pvp ratings and chapter progress
 * take paths of their own.
 */
#include "support/game/RecordFixture.h"

#include "game/managers/RankingManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"

#include <gmock/gmock.h>

namespace {

using firebase::Variant;
using testing::ElementsAre;

class RankingManagerTest : public RecordFixture {
protected:
    static constexpr RankingType kRanking = RankingType::Chapter3;

    // Varies the points alone. The chapter 3 leads to kRanking, and the 7, 150 and 9 come back as
    // wave, total kills and infinite wave kills in the listed data.
    bool score(int points) { return rankings.procScore(GameMode::Hard, GameRule::None, points, 3, 7, 150, 3, 2, 9); }
    void answer(const PathValues& best) { rankings.loadBestRankingDataFromServerDb(kRanking, treeOf(best)); }
    // The logged-in user is "abc"; an entry that was not written reads as null.
    Variant listed(const std::string& key) { return cloud->values["/ranking/ri7/best/abc/" + key]; }
    auto& bestList() { return rankings.getRankingInfo(kRanking)->bestList; }
    // The cast throws if the line is of another type; the index is not checked.
    auto& line(int index) { return dynamic_cast<BestScoreRankingInfo&>(*bestList()[index]); }

    RankingManager& rankings = *UserInfoManager::getRankingManager();
};

TEST_F(RankingManagerTest, EachKindOfGameHasItsRanking)
{
    // In a chapter game the league is ignored, an event rule outweighs even chapter 99, and a
    // league game goes by its league whatever the chapter. The value -1 means no ranking.
    const struct {
        GameMode mode;
        GameRule rule;
        int chapter;
        LeagueType league;
        int ranking;
    } cases[] = {
        {GameMode::Normal, GameRule::None, 8, LeagueType::Third, 12},
        {GameMode::Hard, GameRule::None, 9, LeagueType::None, 16},
        {GameMode::Extreme, GameRule::None, 11, LeagueType::None, 22},
        {GameMode::Normal, GameRule::None, 13, LeagueType::None, 27},
        {GameMode::Normal, GameRule::None, 14, LeagueType::None, -1},
        {GameMode::Normal, GameRule::EventSpeedRun, 99, LeagueType::None, 28},
        {GameMode::LeagueInfinite, GameRule::None, 1, LeagueType::Second, 24},
        {GameMode::LeagueRank, GameRule::None, 1, LeagueType::Third, 15},
        {GameMode::LeagueRank, GameRule::None, 1, LeagueType::None, -1},
        {GameMode::Tutorial, GameRule::None, 1, LeagueType::None, -1},
    };
    for (const auto& [mode, rule, chapter, league, ranking] : cases)
        EXPECT_EQ(toInt(RankingManager::getScoreRankingType(mode, rule, chapter, league)), ranking);
}

// A ranked kind of game without a ranking tells what was wrong and then that nothing was recorded; an unranked mode
// is passed over in silence.
TEST_F(RankingManagerTest, AGameWithoutARankingIsLoggedTwiceAndNotRecorded)
{
    logIn();
    const struct {
        GameMode mode;
        GameRule rule;
        int chapter;
        LeagueType league;
        int assertions;
    } cases[] = {
        {GameMode::Normal, GameRule::None, 14, LeagueType::None, 2},
        {GameMode::Extreme, GameRule::None, 0, LeagueType::None, 2},
        {GameMode::Hard, GameRule::Normal, 1, LeagueType::None, 2},
        {GameMode::LeagueRank, GameRule::None, 1, LeagueType::None, 2},
        {GameMode::LeagueInfinite, GameRule::None, 1, LeagueType::None, 2},
        {GameMode::Tutorial, GameRule::None, 1, LeagueType::None, 0},
        {static_cast<GameMode>(9), GameRule::None, 1, LeagueType::None, 0},
    };
    const int updatesBefore = cloud->updates;
    for (const auto& [mode, rule, chapter, league, assertions] : cases) {
        // procScore() has no league parameter and takes it from the current game, so it must be
        // set first.
        UserInfoManager::getInGameInfo()->leagueType = league;
        EXPECT_FALSE(rankings.procScore(mode, rule, 1500, chapter, 7, 150, 3, 2, 0));
        EXPECT_EQ(takeAssertions(), assertions) << "mode " << toInt(mode) << ", chapter " << chapter;
    }
    // The login may write too, so the count is compared with the one taken after it.
    EXPECT_EQ(cloud->updates, updatesBefore);
    EXPECT_TRUE(cloud->raisedBuckets.empty());
}

TEST_F(RankingManagerTest, ANewBestIsSavedCountedAndListedWithItsGear)
{
    logIn({{"common/nick", "Ann"}, {"character/level", 12}, {"character/ability/io3008", 4}});
    putItem(5, kAccessory, ItemRank::Rare, 6);
    store().character.equipped[4] = 5;

    EXPECT_TRUE(score(1200));
    // An equal score is no new best, and it must not raise the buckets a second time.
    EXPECT_FALSE(score(1200));
    EXPECT_EQ(saved("ranking/ri7/score"), 1200);
    EXPECT_THAT(cloud->raisedBuckets, ElementsAre(1, 2, 3));
    EXPECT_EQ(listed("nick"), "Ann");

    // Feeds the written entry back as a server answer, so writing and reading must agree on the
    // format.
    answer({{"abc/score", listed("score")}, {"abc/data", listed("data")}});
    const BestScoreRankingInfo& own = line(0);
    EXPECT_EQ(std::tuple(own.chapter, own.reachedWave, own.totalKillCount, own.level, own.infiniteWaveKillCount),
              std::tuple(3, 7, 150, 12, 9));
    // Entry 4 is the gear position, while the item itself lies in inventory slot 5.
    EXPECT_EQ(own.equipments[4].item_data, store().item[5].item_data);
    EXPECT_EQ(own.equipments[4].level, 6);
    EXPECT_EQ(own.attributeLevels.options.at(enOptionType::BattleAttributeLast).level, 4);
}

TEST_F(RankingManagerTest, OnlyAScoreThatEarnsAPlaceIsListed)
{
    logIn();
    // The list holds three lines. The fourth answer is dropped in spite of its 900, so the cut
    // comes before the sorting by score.
    answer({{"a/score", 100}, {"b/score", 300}, {"c/score", 200}, {"surplus/score", 900}});
    ASSERT_EQ(bestList().size(), 3u);
    EXPECT_EQ(line(0).userId + line(1).userId + line(2).userId, "bca");

    // A new personal best, but it only equals the lowest line, so it is saved without being
    // listed; 101 beats that line.
    EXPECT_TRUE(score(100));
    EXPECT_TRUE(listed("score").is_null());
    EXPECT_TRUE(score(101));
    EXPECT_EQ(listed("score"), 101);

    // With no list to compare with, even 500 is only saved, and the public entry stays at 101.
    bestList().clear();
    EXPECT_TRUE(score(500));
    EXPECT_EQ(listed("score"), 101);
}

TEST_F(RankingManagerTest, OlderAndBrokenAnswers)
{
    logIn();
    std::string withoutLevel = "1";
    for (int count = 1; count < 44; ++count)
        withoutLevel += " 1";
    answer({{"a/score", 2}, {"a/data", withoutLevel}, {"b/score", 1}, {"b/data", "4 5 6 7 8 9 10"}});
    // All 44 numbers are 1, so a level of 9 is worked out from several of them rather than read
    // from one.
    EXPECT_EQ(line(0).level, 9);
    EXPECT_TRUE(line(0).hasEquipment);
    // The short form has seven numbers: the fifth is the mission count, and level and equipment
    // take their empty values.
    EXPECT_EQ(std::tuple(line(1).missionClearCount, line(1).level, line(1).hasEquipment), std::tuple(8, 0, false));

    answer({{"a/score", "many"}});
    EXPECT_TRUE(takeStop());

    const auto info = rankings.getRankingInfo(kRanking);
    // The order matters: "x" cannot be read and must leave the 40 of the case before it, while
    // null means an empty bucket and sets 0.
    for (const auto& [value, count] : {std::pair<Variant, int>{40, 40}, {"x", 40}, {Variant::Null(), 0}}) {
        rankings.loadBucketRankingDataFromServerDb(kRanking, value, true);
        EXPECT_EQ(info->zeroBucketCount, count);
    }
}

TEST_F(RankingManagerTest, ThePvpRatingAlsoFallsAndIsNeverListed)
{
    logIn({{"ranking/ri18/score", 1200}});
    const auto rate = [&](int rating) { return rankings.procScoreForPvp(GameMode::Pvp, rating, 1, 1, 0, 0, 0); };
    EXPECT_FALSE(rate(1200));
    // Unlike a score, a lower rating replaces a higher one, but it is stored as 0 when negative.
    EXPECT_TRUE(rate(-20));
    EXPECT_EQ(saved("ranking/ri18/score"), 0);
    EXPECT_TRUE(rate(900));
    EXPECT_TRUE(cloud->raisedBuckets.empty());
    EXPECT_FALSE(cloud->values.contains("/ranking/ri18/best/abc/score"));
}

TEST_F(RankingManagerTest, ProgressAndBestItemsAreKept)
{
    logIn();
    EXPECT_TRUE(rankings.procClearedChapterAndPhase(GameMode::Hard, 2, 5, 10));
    EXPECT_FALSE(rankings.procClearedChapterAndPhase(GameMode::Hard, 2, 4, 10));
    rankings.gotNewItem(putItem(0, kAccessory, ItemRank::Normal, 3).calculateScore());

    logInAgain();
    // Progress is one number: one full chapter of 10 phases plus 5 gives 15. Phase 4 would give
    // 14, which is why the second call was refused.
    EXPECT_EQ(store().ranking[RankingType::HardProgress].score, 15);
    EXPECT_EQ(store().ranking[RankingType::BestAccessory].data_item.data_index, kAccessory);
}

} // namespace
