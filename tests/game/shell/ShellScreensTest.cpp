/*
 * Plays whole flows of the shell on the running application: loading, the network alarm, the asset
 * bar and the debug overlay. The tests change state through the application, the layer manager or
 * the scene, let frames pass and read the result from named child nodes or from the base probe's
 * events. The player's record and the engine's settings are written directly, so a screen has to
 * be refreshed or created again before it shows them.
 */
#include "ShellFixture.h"

#include "game/managers/PreparedBigInteger.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/InGameInfo.h"
#include "game/shell/debug/LayerDebugView.h"
#include "game/shell/home/LayerOutCommon.h"
#include "game/shell/scenes/LayerLoading.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/engine/services/System.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

#include <gmock/gmock.h>

namespace {

class ShellScreens : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        auto stage = DataDungeon::Create();
        stage->_mapBgPath = "sprite/bg/1.png";
        UserInfoManager::getInGameInfo()->stageData = stage;
    }

    static float percentOf(const engine::Node* parent, std::string_view name)
    {
        return requireChild<engine::ui::LoadingBar>(parent, name)->getPercent();
    }

    static std::string textOf(const engine::Node* parent, std::string_view name)
    {
        return requireChild<engine::ui::Text>(parent, name)->getText();
    }
};

TEST_F(ShellScreens, TheLoadingPopupFollowsItsTargetAndFinishesOnce)
{
    LayerLoading::setupForNextScene(100, 5);
    LayerManager::Show("LayerLoading", {{"initial_percent", 10.0f}});
    const LayerBase* loading = scene->GetTopPopup();
    // The hide request comes in the middle of loading; the same popup is read and driven on to the
    // end after it, and the bar stays at its initial 10 until a target is set.
    scene->HideTopPopup();
    wait(1);
    EXPECT_FLOAT_EQ(percentOf(loading, "progress_bar"), 10);

    LayerLoading::setTargetLoadingGage(60);
    wait(1);
    EXPECT_FLOAT_EQ(percentOf(loading, "progress_bar"), 60);
    EXPECT_THAT(takeEvents(), testing::Not(testing::Contains("base:START_NEXT_SCENE")));

    LayerLoading::setTargetLoadingGage(100);
    wait(2);
    // The earlier takeEvents emptied the list, so this exact match also shows that each message
    // came once and in this order.
    EXPECT_EQ(takeEvents(), (Events{"base:START_NEXT_SCENE", "base:layer_loading_success"}));
}

TEST_F(ShellScreens, TheWayToABattlePassesAShortLoadingSceneThatTakesNoClicks)
{
    MyApplication::ChangeState(ENUM_SCENE::InGame);
    EXPECT_TRUE(baseScreen().OnBtnClick(nullptr, "any", {}));
    wait(0.3f);
    EXPECT_EQ(MyApplication::GetSceneType(), ENUM_SCENE::Loading);
    EXPECT_NEAR(percentOf(MyApplication::GetCurrentScene(), "progress_bar"), 9, 1);
}

TEST_F(ShellScreens, TheAlarmStaysForAWholeRunAfterTheLastFailure)
{
    const engine::Node* alarm = baseScreen().find("LayerDbNetworkFailAlarm");
    for (int failure = 0; failure < 2; ++failure) {
        scene->ShowNetworkFailLayer();
        wait(2.5f);
        // With the second failure the alarm is still up 5 seconds after the first, though a run
        // ends within 3.5 seconds, so a new failure must restart it.
        EXPECT_TRUE(alarm->isVisible());
    }
    wait(1);
    EXPECT_FALSE(alarm->isVisible());
}

class ScreenWithBar : public LayerBase {
    bool IsAddLayerCommon() const override { return true; }
};

TEST_F(ShellScreens, TheAssetBarShowsTheRecordAndItsBackButtonHidesThePopup)
{
    LayerManager::Register("WithBar", []() -> LayerBase* { return createScreen<ScreenWithBar>(); });
    LayerManager::Show("WithBar");
    const LayerOutCommon* bar = scene->GetTopPopup()->GetOutCommonLayer();

    amount(ItemId::Ticket) = 7;
    amount(ItemId::Gold) = 18420;
    store().character.level = 12;
    // Half of the entry for level 13 while at level 12 gives a gage of 50; at the maximum level
    // the gage is 0, though the same exp is still stored.
    store().character.exp = static_cast<float>(PreparedBigInteger::getInstance()->getCharacterExp(13)) / 2;
    scene->updateAllAssetLayers();
    EXPECT_EQ(textOf(bar->find("node_ticket"), "text_value"), "7/5");
    EXPECT_EQ(textOf(bar->find("node_gold"), "text_value"), "18420");
    EXPECT_FLOAT_EQ(percentOf(bar->find("node_level"), "gage"), 50);

    store().character.level = PreparedBigInteger::kMaxCharacterLevel;
    scene->updateAllAssetLayers();
    EXPECT_FLOAT_EQ(percentOf(bar->find("node_level"), "gage"), 0);

    wait(0.5f);
    tap(bar->find("btn_bar_back"));
    wait(kFrame);
    EXPECT_FALSE(scene->HasVisiblePopup());
}

TEST_F(ShellScreens, TheOverlayLogsForOperatorsOnlyAndRemembersItsFilters)
{
    // The first call comes before the uid is listed as an operator's and sets up no log; the
    // second one creates the overlay.
    MyApplication::createCommonLayers();
    EXPECT_FALSE(hasDebugLog());
    engine::Settings::current().operators = {store().common.uid};
    MyApplication::createCommonLayers();
    scene->AttachCommonLayers();
    LayerDebugView* overlay = MyApplication::GetLayerDebugView();
    ASSERT_NE(overlay, nullptr);

    tap(overlay->find("btn_setting"));
    tap(requireChild(overlay->find("topic_DB"), "check"));
    // The fallback is true, so reading false proves that the tap stored the filter.
    EXPECT_FALSE(engine::KeyValueStore::instance().getBool("enableSubDebugLog_DB", true));
    debugLog(DebugLogType::Info, SubDebugLogType::DB, "filtered");
    debugLog(DebugLogType::Info, SubDebugLogType::TICKET, "Got %d Ticket", 2);
    overlay->OnBtnClick(nullptr, "db_query", {});
    wait(kFrame);
    EXPECT_EQ(textOf(overlay, "text_0"), "[TICKET] Got 2 Ticket");
    EXPECT_EQ(textOf(overlay, "text_1"), "[FIREBASE] Type a path that begins with `/`.");
    EXPECT_EQ(engine::stopState(), engine::StopState::Running);

    // 17000 line breaks and an x make 17001 characters: the board's piece 1 shows the x alone,
    // while the clipboard gets the whole text.
    overlay->setDumpData(std::string(17000, '\n') + "x");
    tap(overlay->find("btn_show_gpg_db_dump"));
    EXPECT_EQ(textOf(overlay, "text_board_string_1"), "x");
    EXPECT_EQ(engine::System::clipboard().size(), 17001u);

    application.Close();
    EXPECT_FALSE(hasDebugLog());
}

} // namespace
