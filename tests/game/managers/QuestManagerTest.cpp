/*
 * Checks how quests gather progress, pay rewards and come back from the saved record. Game events
 * are reported through updateByDeltaValue(), which adds, or updateByConstValue(), which gives a
 * value outright; onReceivedQuestReward() then pays and moves the quest on. Logging in again after
 * a claim shows that the result was saved and not just held in memory. A login also corrects
 * quests that no longer fit the record or the quest table.
 */
#include "support/game/RecordFixture.h"

#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using enum QuestState;

class QuestManagerTest : public RecordFixture {
protected:
    // Step, value and state.
    std::tuple<int, int, QuestState> progress(int key) const
    {
        // Not checked for null, so the key must be one that the quest table knows.
        const auto info = quests.getQuestInfo(key);
        return {info->step, info->value, info->state};
    }

    QuestManager& quests = *UserInfoManager::getQuestManager();
};

TEST_F(QuestManagerTest, AQuestRunsThroughItsStepsAndSurvivesLogins)
{
    logIn();
    EXPECT_FALSE(quests.updateByDeltaValue(QuestCompleteType::EnemiesKilled, 0));
    EXPECT_FALSE(quests.onReceivedQuestReward(kKillQuest));
    EXPECT_EQ(takeAssertions(), 1);

    EXPECT_TRUE(quests.updateByDeltaValue(QuestCompleteType::EnemiesKilled, 12));
    // Answers false because the reward is already waiting, yet the kills still count: 12 + 13 = 25
    // in the next step. Just one message is sent for both reports.
    EXPECT_FALSE(quests.updateByDeltaValue(QuestCompleteType::EnemiesKilled, 13));
    EXPECT_THAT(takeMessages(), ElementsAre("update_home_new_mark 4"));
    EXPECT_TRUE(quests.hasWaitingQuestToGetReward(QuestCategory::Achievement));

    // The first claim carries the value of 25 over, which makes step 1 due at once; the second
    // claim starts step 2 from 0.
    for (const auto& next : {std::tuple(1, 25, RewardWaiting), std::tuple(2, 0, InProgress)}) {
        EXPECT_TRUE(quests.onReceivedQuestReward(kKillQuest));
        logInAgain();
        EXPECT_EQ(progress(kKillQuest), next);
    }

    quests.updateByConstValue(QuestCompleteType::EnemiesKilled, 5);
    // A lower value must not undo a higher one, so the 5 stays.
    quests.updateByConstValue(QuestCompleteType::EnemiesKilled, 3);
    quests.onReceivedQuestReward(kKillQuest);
    logInAgain();
    EXPECT_EQ(progress(kKillQuest), std::tuple(2, 5, Finished));
    // One payment for each of the three steps claimed.
    EXPECT_EQ(amount(ItemId::Gem), 5 + 6 + 7);
}

TEST_F(QuestManagerTest, ReportsReachOnlyTheirArgumentAndTodaysQuests)
{
    logIn({{"common/daily_quests", "101"}});
    EXPECT_FALSE(quests.updateByDeltaValue(QuestCompleteType::ChapterKills, 1, 1));
    EXPECT_TRUE(quests.updateByDeltaValue(QuestCompleteType::ChapterKills, 1, 2));
    EXPECT_FALSE(quests.updateByDeltaValue(QuestCompleteType::DailyAttendance, 1));
    EXPECT_TRUE(quests.updateByDeltaValue(QuestCompleteType::DailyTimeReward, 1));
    EXPECT_FALSE(quests.updateByDeltaValue(QuestCompleteType::DailyQuestsClaimed, 1));
}

TEST_F(QuestManagerTest, ALoginBringsQuestsInLineWithTheRecordAndTheTable)
{
    // For the hard phase quest, progress in gm0 counts for nothing, while in gm2 chapter 1 with
    // phase 4 gives 4 and chapter 2 gives 6. In the last two cases a finished quest reopens at the
    // next step with its value kept, and a step beyond the table is pulled back to the last one
    // and finished.
    const struct {
        PathValues record;
        int quest;
        std::tuple<int, int, QuestState> expected;
    } cases[] = {
        {{{"character/level", 5}}, kLevelQuest, {0, 5, RewardWaiting}},
        {{{"dungeon/gm0/max_chapter", 9}}, kHardPhaseQuest, {0, 0, InProgress}},
        {{{"dungeon/gm2/max_chapter", 1}, {"dungeon/gm2/max_phase", 4}}, kHardPhaseQuest, {0, 4, InProgress}},
        {{{"dungeon/gm2/max_chapter", 2}}, kHardPhaseQuest, {0, 6, RewardWaiting}},
        // The table has gained steps, and has lost some.
        {{{"quest/qk1/state", 2}, {"quest/qk1/value", 15}}, kKillQuest, {1, 15, InProgress}},
        {{{"quest/qk1/step", 7}}, kKillQuest, {2, 0, Finished}},
    };
    for (const auto& [record, quest, expected] : cases) {
        logIn(record);
        EXPECT_EQ(progress(quest), expected) << record.begin()->first;
    }
    // No case supplies this path, so the login itself must have written the corrected state.
    EXPECT_EQ(saved("quest/qk2/state"), 1);
}

TEST_F(QuestManagerTest, ExperiencePaysGemsForEachLevelButNoneBeyondTheHighest)
{
    // The reward is 75 experience. From level 0 the next three levels cost 10 + 20 + 40 = 70,
    // which leaves 5; from level 4 the next costs 110, so all 75 stay as progress.
    const struct {
        int level, levelAfter, expAfter, gems;
    } cases[] = {{0, 3, 5, 21}, {4, 4, 75, 0}, {100, 100, 0, 0}};
    for (const auto& [level, levelAfter, expAfter, gems] : cases) {
        SCOPED_TRACE(level);
        // Removes what the previous case saved, whose gems and quest steps would otherwise carry
        // over.
        cloud->values.clear();
        logIn({{"character/level", level}});
        quests.updateByDeltaValue(QuestCompleteType::GamesPlayed, 1);

        bool leveledUp = false;
        int gemsGained = 0;
        quests.onReceivedQuestReward(kExpQuest, &leveledUp, &gemsGained);
        EXPECT_EQ(leveledUp, gems > 0);
        EXPECT_EQ(gemsGained, gems);
        // Claiming experience also reports the level to the level quest, even when no level was
        // gained.
        EXPECT_EQ(quests.getQuestInfo(kLevelQuest)->value, levelAfter);

        logInAgain();
        EXPECT_EQ(store().character.level, levelAfter);
        EXPECT_EQ(store().character.exp, expAfter);
        EXPECT_EQ(amount(ItemId::Gem), gems);
    }
}

TEST_F(QuestManagerTest, MissionsRaiseAnAttributeAndBoxesAreOpened)
{
    logIn();
    quests.updateByDeltaValue(QuestCompleteType::ChapterKills, 3, 2);
    quests.updateByDeltaValue(QuestCompleteType::EquipmentFused, 1);
    quests.onReceivedQuestReward(kMissionQuest);
    EXPECT_THAT(takeMessages(), testing::Contains("update_mission_new_mark"));
    quests.onReceivedQuestReward(kBoxQuest);

    logInAgain();
    EXPECT_EQ(store().character.mission.options[enOptionType::MissionDamage].level, 1);
    EXPECT_EQ(amount(ItemId::Gem), 30);
    EXPECT_EQ(store().item[0].data_index, kWeapon);
}

TEST_F(QuestManagerTest, DailyDrawsAvoidYesterdayAndClosedEventGames)
{
    constexpr int kShieldOnlyQuest = kFirstDailyQuest + 9; // opens with chapter 3
    constexpr int kHpOnlyQuest = kFirstDailyQuest + 10;    // not in the event-game table
    for (const int clearedChapter : {2, 3}) {
        logIn({{"dungeon/gm0/max_chapter", clearedChapter}});
        std::deque<int> daily, bonus;
        std::set<int> everDrawn;
        for (int day = 0; day < 30; ++day) {
            std::set<int> twoDays(daily.begin(), daily.end());
            twoDays.insert(bonus.begin(), bonus.end());
            // Takes yesterday's keys in the two queues and replaces them with today's, so
            // yesterday's must be gathered beforehand.
            quests.makeTodayDailyQuestKeys(daily, bonus);
            twoDays.insert(daily.begin(), daily.end());
            twoDays.insert(bonus.begin(), bonus.end());

            // Eight different keys a day, none shared with the day before: 8 + 8 = 16. On the
            // first day the queues are still empty.
            ASSERT_EQ(twoDays.size(), day == 0 ? 8u : 16u);
            everDrawn.insert(daily.begin(), daily.end());
        }
        EXPECT_EQ(everDrawn.contains(kShieldOnlyQuest), clearedChapter == 3);
        EXPECT_FALSE(everDrawn.contains(kHpOnlyQuest));
    }
}

} // namespace
