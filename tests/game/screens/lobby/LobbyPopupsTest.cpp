#include "framework/action_game/NotifyTutorialMessage.h"
#include "framework/util/UsefulFunction.h"
#include "game/managers/RankingManager.h"
#include "game/managers/TutorialManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/RankingInfo.h"
#include "game/shell/LayerBase.h"
#include "platform/engine/ui/Text.h"
#include "support/game/DrivenGame.h"

namespace {

using LobbyPopupsTest = DrivenGame;

// The box of the reward button is written over the one before, and the pre-check's entry stays.
TEST_F(LobbyPopupsTest, TheAchievementsPageLeavesTheTutorialsOtherDataAlone)
{
    run("sign-in\ntap LayerHome/node_achievement/img_btn\nawait LayerAchievement/row_0/btn_get\nwait 1");
    auto& reserved = TutorialManager::getInstance()->GetReservedDataMap();
    reserved.Add("PRECHECKED_TUTORIAL", 3);
    reserved.Add("x", -1.0f);

    auto& page = shown<LayerBase>("LayerAchievement");
    const auto ask = ActionGame::NotifyTutorialMessage::Create("GET_ACHIEVEMENT_REWARD_BUTTON_RECT", {"0"});
    EXPECT_TRUE(page.HandleMessage(ask));

    const engine::Rect button = shown("LayerAchievement/row_0/btn_get").getWorldBox();
    EXPECT_EQ(reserved.Size(), 5);
    ASSERT_TRUE(reserved.Contains("PRECHECKED_TUTORIAL"));
    EXPECT_EQ(reserved["PRECHECKED_TUTORIAL"].GetInt(), 3);
    EXPECT_NEAR(reserved["x"].GetFloat(), button.origin.x + 7, 0.5f);
    EXPECT_NEAR(reserved["y"].GetFloat(), button.origin.y + 7, 0.5f);
    EXPECT_NEAR(reserved["width"].GetFloat(), button.size.width - 14, 0.5f);
    EXPECT_NEAR(reserved["height"].GetFloat(), button.size.height - 14, 0.5f);
}

// Once the popup has asked for the two counts, an answered total is taken as read, so that the poll waits for both.
TEST_F(LobbyPopupsTest, TheRankingPopupSetsAnAnsweredTotalBackAfterAsking)
{
    run("sign-in\nopen LayerRankingPopup ranking_type=5\nawait LayerRankingPopup/list_ranking\nwait 1");
    const auto info = UserInfoManager::getRankingManager()->getRankingInfo(RankingType::Chapter1);
    const auto now = static_cast<int>(__UsefulFunction::getCurrentTime());

    // Asked just now: nothing goes out again, and the redraw of the top list passes by the counts.
    info->zeroBucketQueryTime = info->nextBucketQueryTime = info->bestQueryTime = now;
    info->zeroBucketState = RankingQueryState::Answered;
    info->nextBucketState = RankingQueryState::Sent;
    info->bestState = RankingQueryState::Answered;
    run("wait 0.3");
    EXPECT_EQ(info->zeroBucketState, RankingQueryState::Idle);
    EXPECT_EQ(info->nextBucketState, RankingQueryState::Sent);
    EXPECT_EQ(info->bestState, RankingQueryState::Idle);
}

// "Your best beats 0% of all players" on a fresh server says nothing true: the share needs a best of the player's own
// and a count of players beside it.
TEST_F(LobbyPopupsTest, TheRankingPopupTellsAShareOnlyWhereOtherPlayersAreCounted)
{
    run("sign-in\nopen LayerRankingPopup ranking_type=5\nawait LayerRankingPopup/list_ranking\nwait 1");
    const engine::Node& percent = *drive::findNodes("LayerRankingPopup/my_info/text_percent").at(0);
    EXPECT_FALSE(percent.isVisibleInTree());

    const auto info = UserInfoManager::getRankingManager()->getRankingInfo(RankingType::Chapter1);
    struct Case {
        int best, counted, above;
        const char* share; // none for a line that stays away
    };
    const Case cases[] = {{0, 5, 0, nullptr}, {1200, 1, 0, nullptr}, {1200, 4, 1, "75%"}, {1200, 300, 0, "99%"}};
    for (const auto& [best, counted, above, share] : cases) {
        SCOPED_TRACE(testing::Message() << best << " " << counted << " " << above);
        userStore().ranking[RankingType::Chapter1].score = best;
        info->zeroBucketCount = counted;
        info->nextBucketCount = above;
        info->zeroBucketState = info->nextBucketState = RankingQueryState::Answered;
        run("wait 0.3");
        EXPECT_EQ(percent.isVisibleInTree(), share != nullptr);
        if (share)
            EXPECT_EQ(shown<engine::ui::Text>("LayerRankingPopup/my_info/text_percent").getText(), share);
    }
}

} // namespace
