#include "support/game/RecordFixture.h"

#include "game/managers/BgmManager.h"
#include "game/managers/LeagueManager.h"
#include "game/managers/QuestManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/managers/stReservedShortcutInfo.h"
#include "game/record/NTreeRanking.h"
#include "platform/engine/base/Clock.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

constexpr int kHour = 3600;

class UserInfoManagerTest : public RecordFixture {
protected:
    UserInfoManager& user = *UserInfoManager::getInstance();
};

TEST_F(UserInfoManagerTest, TicketsComeBackUpToTheCap)
{
    const struct {
        int tickets, waited, ticketsAfter, remaining;
        bool timerRestarts;
    } cases[] = {{4, 100, 4, 2300, false}, {1, 2500, 2, 0, true}, {3, 50000, 5, 0, false}, {9, 50000, 9, 0, false}};
    for (const auto& [tickets, waited, ticketsAfter, remaining, timerRestarts] : cases) {
        SCOPED_TRACE(tickets);
        logIn({{"stack_item/ii102/amount", tickets}, {"common/last_ticket_time", kNoon - waited}});
        user.updateTicketTime(kNoon);

        EXPECT_EQ(saved("stack_item/ii102/amount"), ticketsAfter);
        EXPECT_EQ(saved("common/last_ticket_time"), timerRestarts ? kNoon : kNoon - waited);
        EXPECT_EQ(user.getRemainedTicketGetTime(), remaining);
        EXPECT_EQ(takeMessages().size(), ticketsAfter > tickets ? 1u : 0u);
    }
}

TEST_F(UserInfoManagerTest, EachFreeBoxArrivesOnceAfterItsPeriod)
{
    logIn({{"common/last_great_box_time", kNoon - 86397}, {"common/last_epic_box_time", kNoon - 604796}});
    const auto updateAt = [&](int now) {
        user.updateFreeGreatEquipboxTime(now);
        user.updateFreeEpicEquipboxTime(now);
        return std::tuple(user.getRemainedFreeGreatEquipboxTime(), user.getRemainedFreeEpicEquipboxTime());
    };
    EXPECT_EQ(updateAt(kNoon), std::tuple(1, 2));
    EXPECT_EQ(updateAt(kNoon + 1), std::tuple(0, 1));
    EXPECT_EQ(updateAt(kNoon + 2), std::tuple(0, 0));
    EXPECT_EQ(saved("stack_item/ii201/amount"), 1);
    EXPECT_EQ(saved("stack_item/ii203/amount"), 1);
    EXPECT_THAT(takeMessages(), ElementsAre("update_home_new_mark 0", "update_home_new_mark 0"));
}

TEST_F(UserInfoManagerTest, ABattlePassSeasonEndsAndTheNextOpensOnALaterLocalDay)
{
    logIn({{"common/bp_season_no", 3},
           {"common/bp_due_time", kNoon},
           {"common/bp_bought", true},
           {"quest/qk2001/value", 20}});
    const BattlePassDb& pass = store().common.battle_pass;
    user.checkBattlePassSeason(true);
    EXPECT_TRUE(pass.bp_active);

    engine::Clock::freezeAt(kNoon + 1);
    user.updateBattlePassSeasonTime(kNoon + 1);
    user.updateBattlePassSeasonTime(kNoon + 1);
    EXPECT_FALSE(pass.bp_active);
    EXPECT_THAT(takeMessages(), ElementsAre("hide_battle_pass_in_lobby"));

    engine::Clock::freezeAt(kNoon + 12 * kHour);
    user.checkBattlePassSeason(true);
    EXPECT_TRUE(pass.bp_active);
    EXPECT_THAT(takeMessages(), ElementsAre("show_battle_pass_in_lobby"));
    EXPECT_EQ(saved("common/bp_season_no"), 4);
    EXPECT_EQ(saved("common/bp_due_time"), kNoon + 12 * kHour + 864000);
    EXPECT_EQ(saved("common/bp_bought"), false);
    EXPECT_EQ(saved("quest/qk2001/value"), 0);
}

TEST_F(UserInfoManagerTest, DailyQuestsChangeAtLocalMidnight)
{
    logIn({{"common/last_daily_quest_init_time", kNoon - 12 * kHour},
           {"common/daily_quests", "100"},
           {"quest/qk100/value", 1},
           {"quest/qk100/state", 1}});
    user.updateDailyQuestTime(kNoon - 48 * kHour);
    user.updateDailyQuestTime(kNoon + 12 * kHour - 1);
    EXPECT_TRUE(takeMessages().empty());

    user.updateDailyQuestTime(kNoon + 12 * kHour);
    EXPECT_THAT(takeMessages(), ElementsAre("daily_quest_day_changed"));
    EXPECT_EQ(saved("quest/qk100/state"), 0);
    logInAgain();
    EXPECT_THAT(store().common.daily_quests, testing::AllOf(testing::SizeIs(6), testing::Not(testing::Contains(100))));
}

TEST_F(UserInfoManagerTest, MarksShowWhatCanBeHadNow)
{
    logIn({{"character/level", 10},
           {"common/last_time_reward_time", kNoon - 499},
           {"character/ability/io3000", 1},
           {"stack_item/ii100/amount", 199},
           {"stack_item/ii104/amount", 9}});
    EXPECT_FALSE(user.canGetTimeReward() || user.canGetNewBattleAttribute() || user.canGetNewGrowthAttribute());

    engine::Clock::freezeAt(kNoon + 1);
    ++amount(ItemId::Gold);
    ++amount(ItemId::BadgePoint);
    EXPECT_TRUE(user.canGetTimeReward() && user.canGetNewBattleAttribute() && user.canGetNewGrowthAttribute());

    store().character.level = 1;
    EXPECT_FALSE(user.canGetNewBattleAttribute());
}

TEST_F(UserInfoManagerTest, EachReservedShortcutNamesTheNext)
{
    logIn();
    const ScreenData data{{"chapter", 3}};
    user.AddReservedShortcutInfo(false, "LayerHome", &data);
    user.AddReservedShortcutInfo(false, "LayerChapterList");

    const auto first = user.GetNextShortcutInfo();
    EXPECT_EQ(std::tuple(first->nextLayerName, first->isLast), std::tuple("LayerChapterList", false));
    EXPECT_EQ(first->data["chapter"].GetInt(), 3);
    user.PopNextShortcutInfo();
    EXPECT_TRUE(user.GetNextShortcutInfo()->isLast);

    logIn();
    EXPECT_FALSE(user.GetNextShortcutInfo());
    user.PopNextShortcutInfo();
    EXPECT_EQ(takeAssertions(), 1);
}

TEST_F(UserInfoManagerTest, EachLeagueKindHasItsBracketsAndTrees)
{
    const auto leagues = UserInfoManager::getLeagueInfiniteManager();
    leagues->init();
    EXPECT_FLOAT_EQ(leagues->cumulativeShares[0], 1);
    EXPECT_FLOAT_EQ(leagues->cumulativeShares[3], 0.3f);

    std::set<std::string> nodes;
    leagues->scoreTrees[LeagueType::Third]->getNodesToUpdateScore(nodes, 10000);
    EXPECT_EQ(*nodes.rbegin(), "/league_infinite/li2/s1/s1/s1/s2/s0/s1/s1/s0/s10000/c");
}

TEST(BgmManagerTest, OnlyLoudTracksAreTurnedDown)
{
    EXPECT_FLOAT_EQ(BgmManager::calculatePlaybackVolumeRatio(100), 0.12492954f);
    EXPECT_EQ(BgmManager::calculatePlaybackVolumeRatio(80), 1);
}

} // namespace
