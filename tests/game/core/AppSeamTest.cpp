#include "game/core/AppSeam.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/core/LayerManager.h"
#include "game/core/ResultCode.h"
#include "game/data/GameMode.h"
#include "game/data/UiUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Puts a fake into the seam for one test and the real entries back after it.
class AppSeamTest : public testing::Test {
protected:
    ~AppSeamTest() override { appSeam() = m_saved; }

    AppSeam& seam = appSeam();

private:
    AppSeam m_saved = appSeam();
};

} // namespace

TEST_F(AppSeamTest, TheStartUpFillsEveryEntryBeforeMain)
{
    // Without an application the real entries answer as if none ran, but they are there.
    EXPECT_EQ(seam.sceneType(), ENUM_SCENE::None);
    EXPECT_FALSE(seam.inBattle());
    EXPECT_EQ(seam.battleScreen(), nullptr);
    EXPECT_FALSE(LayerManager::Show("LayerPause"));
    EXPECT_NE(seam.debugLine, nullptr);
    EXPECT_GT(seam.appVersion(), 0);
    EXPECT_FALSE(seam.languageTag().empty());
}

// An entry that the start-up forgot would otherwise answer nothing where it is asked for, and hide the gap.
TEST_F(AppSeamTest, EveryEntryIsEmptyUntilTheStartUpFillsIt)
{
    const AppSeam blank;
    const auto filled = [&](const char* name, const auto entry) {
        EXPECT_FALSE(blank.*entry) << name;
        EXPECT_TRUE(seam.*entry) << name;
    };
    filled("changeScene", &AppSeam::changeScene);
    filled("sceneType", &AppSeam::sceneType);
    filled("inBattle", &AppSeam::inBattle);
    filled("languageTag", &AppSeam::languageTag);
    filled("appVersion", &AppSeam::appVersion);
    filled("networkAlarm", &AppSeam::networkAlarm);
    filled("showScreen", &AppSeam::showScreen);
    filled("hideTopPopup", &AppSeam::hideTopPopup);
    filled("showCommonPopup", &AppSeam::showCommonPopup);
    filled("battleScreen", &AppSeam::battleScreen);
    filled("console", &AppSeam::console);
    filled("consoleIsOpen", &AppSeam::consoleIsOpen);
    filled("battleActionTakesArgument", &AppSeam::battleActionTakesArgument);
    filled("runBattleAction", &AppSeam::runBattleAction);
    filled("hasDebugLog", &AppSeam::hasDebugLog);
    filled("debugLine", &AppSeam::debugLine);
    filled("dumpRecord", &AppSeam::dumpRecord);
    filled("dumpDatabaseWrite", &AppSeam::dumpDatabaseWrite);
    filled("dumpRanking", &AppSeam::dumpRanking);
    filled("makeUserManager", &AppSeam::makeUserManager);
    filled("makeTilemapInfo", &AppSeam::makeTilemapInfo);
    filled("startSoundManager", &AppSeam::startSoundManager);
    filled("makeFileServerBridge", &AppSeam::makeFileServerBridge);
    filled("preparedBigInteger", &AppSeam::preparedBigInteger);
    filled("makeSingletons", &AppSeam::makeSingletons);

    // So a room that asks an empty entry fails there.
    seam.languageTag = nullptr;
    EXPECT_THROW(UiUtil::getGameModeNamePath(GameMode::Normal), std::bad_function_call);
}

TEST_F(AppSeamTest, LayerManagerShowsScreensAndPopupsThroughIt)
{
    std::vector<std::string> shown;
    seam.showScreen = [&](const std::string& name, const ScreenData* data, LayerZOrderPriority priority) {
        shown.push_back(name + (data ? " with data" : "") + (priority == LayerZOrderPriority::Pause ? " paused" : ""));
        return name != "Unknown";
    };
    int hidden = 0;
    seam.hideTopPopup = [&] { ++hidden; };
    std::vector<std::string> popups;
    seam.showCommonPopup = [&](const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                               const std::vector<std::string>& texts, const std::string& okKey, const std::string&) {
        popups.push_back(key + (onOk ? " ok" : "") + (onCancel ? " cancel" : "") + " " + okKey +
                         (texts.empty() ? "" : " " + texts.front()));
        return true;
    };

    EXPECT_TRUE(LayerManager::Show("LayerPause", nullptr, LayerZOrderPriority::Pause));
    EXPECT_TRUE(LayerManager::Show("LayerShop", ScreenData{{"tab", 1}}));
    EXPECT_FALSE(LayerManager::Show("Unknown"));
    LayerManager::HideTopPopup();
    LayerManager::ShowPopup(
        "NO_GOLD", PopupArguments(12), [] {}, [] {});
    LayerManager::ShowPopup("NO_GEMS", PopupCallback(), [] {});
    LayerManager::ShowErrorPopup(ENUM_RESULT_OK);

    EXPECT_EQ(shown, (std::vector<std::string>{"LayerPause paused", "LayerShop with data", "Unknown"}));
    EXPECT_EQ(hidden, 1);
    // A cancel without an ok is dropped, and a result that is not an error shows nothing.
    EXPECT_EQ(popups, (std::vector<std::string>{"NO_GOLD ok cancel UI_OK 12", "NO_GEMS UI_OK"}));
}

TEST_F(AppSeamTest, TheLowRoomsAskTheApplicationThroughIt)
{
    seam.languageTag = [] { return std::string("xx"); };
    EXPECT_EQ(UiUtil::getGameModeNamePath(GameMode::Normal), "common/image/common/game_mode_title_0_xx.png");

    std::vector<std::string> lines;
    seam.hasDebugLog = [] { return true; };
    seam.debugLine = [](DebugLogType, SubDebugLogType, const char* format, va_list arguments) {
        EXPECT_STREQ(format, "%d saves");
        EXPECT_EQ(va_arg(arguments, int), 3);
    };
    seam.dumpRanking = [&](const std::string& text, int type) { lines.push_back(text + std::to_string(type)); };
    EXPECT_TRUE(hasDebugLog());
    debugLog(DebugLogType::Info, SubDebugLogType::DB, "%d saves", 3);
    debugDumpRanking("ranking ", 2);
    EXPECT_EQ(lines, std::vector<std::string>{"ranking 2"});
}

TEST_F(AppSeamTest, TheEnvironmentAsksForAServiceOnlyWhileItHasNone)
{
    CEnv env;
    int asked = 0;
    bool starts = false;
    seam.makeTilemapInfo = [&](CEnv& made) {
        ++asked;
        if (starts)
            made.tilemapInfo = std::make_shared<CTilemapInfo>();
        return starts;
    };
    EXPECT_FALSE(env.initTilemapInfo());
    starts = true;
    EXPECT_TRUE(env.initTilemapInfo());
    EXPECT_TRUE(env.initTilemapInfo());
    EXPECT_EQ(asked, 2);
    EXPECT_NE(env.tilemapInfo, nullptr);

    seam.startSoundManager = [] { return nullptr; };
    EXPECT_FALSE(env.initSoundManager());
    EXPECT_EQ(env.soundManager, nullptr);
}
