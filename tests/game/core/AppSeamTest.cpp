/*
 * Checks AppSeam, a set of std::function entries through which lower parts of the game ask things
 * of the application. appSeam() hands out the one shared set, so a fake written into seam is what
 * LayerManager, UiUtil, CEnv and the debug log functions call next. The first two tests look at
 * the entries that the start-up put there; the others swap in fakes that record their arguments or
 * answer as told. Some fakes refer to locals of the test body, so they may be called only while it
 * runs.
 */
#include "game/core/AppSeam.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/CEnv.h"
#include "game/core/DebugLog.h"
#include "game/core/LayerManager.h"
#include "game/core/ResultCode.h"
#include "game/data/GameMode.h"
#include "game/data/UiUtil.h"

#include "support/game/FilledEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Puts a fake into the seam for one test and the real entries back after it.
class AppSeamTest : public testing::Test {
protected:
    // Runs even when a test ends early, and m_saved is still alive here, since members are
    // destroyed only after the destructor's body.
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
    // Only its presence is checked, since calling it takes a va_list.
    EXPECT_NE(seam.debugLine, nullptr);
    EXPECT_GT(seam.appVersion(), 0);
    EXPECT_FALSE(seam.languageTag().empty());
}

// An entry that the start-up forgot would otherwise answer nothing where it is asked for, and hide the gap.
TEST_F(AppSeamTest, EveryEntryIsEmptyUntilTheStartUpFillsIt)
{
    const AppSeam blank;
    // The entries are named by hand, so one added to AppSeam needs its own line below.
    const auto check = filled(blank, seam);
    check("changeScene", &AppSeam::changeScene);
    check("sceneType", &AppSeam::sceneType);
    check("inBattle", &AppSeam::inBattle);
    check("languageTag", &AppSeam::languageTag);
    check("appVersion", &AppSeam::appVersion);
    check("networkAlarm", &AppSeam::networkAlarm);
    check("showScreen", &AppSeam::showScreen);
    check("hideTopPopup", &AppSeam::hideTopPopup);
    check("showCommonPopup", &AppSeam::showCommonPopup);
    check("battleScreen", &AppSeam::battleScreen);
    check("console", &AppSeam::console);
    check("consoleIsOpen", &AppSeam::consoleIsOpen);
    check("battleActionTakesArgument", &AppSeam::battleActionTakesArgument);
    check("runBattleAction", &AppSeam::runBattleAction);
    check("hasDebugLog", &AppSeam::hasDebugLog);
    check("debugLine", &AppSeam::debugLine);
    check("dumpRecord", &AppSeam::dumpRecord);
    check("dumpDatabaseWrite", &AppSeam::dumpDatabaseWrite);
    check("dumpRanking", &AppSeam::dumpRanking);
    check("makeUserManager", &AppSeam::makeUserManager);
    check("makeTilemapInfo", &AppSeam::makeTilemapInfo);
    check("startSoundManager", &AppSeam::startSoundManager);
    check("makeFileServerBridge", &AppSeam::makeFileServerBridge);
    check("preparedBigInteger", &AppSeam::preparedBigInteger);
    check("makeSingletons", &AppSeam::makeSingletons);

    // So a room that asks an empty entry fails there.
    seam.languageTag = nullptr;
    // Calling an empty std::function throws bad_function_call. getGameModeNamePath needs the
    // language tag for the end of its path, so the exception comes out through it.
    EXPECT_THROW(UiUtil::getGameModeNamePath(GameMode::Normal), std::bad_function_call);
}

TEST_F(AppSeamTest, LayerManagerShowsScreensAndPopupsThroughIt)
{
    std::vector<std::string> shown;
    // Turns each call into text instead of keeping the data pointer, since the ScreenData passed
    // below is a temporary. The false for Unknown has to come back through Show.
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
    // The number 12 arrives as text, and UI_OK is filled in without the caller naming it.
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
        // Format and arguments arrive still apart. va_arg must name the type that was passed, here
        // the int 3.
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
    // The entry is handed the CEnv that asks and puts the service into it; the return value only
    // tells whether that worked.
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
    // The first call asks and fails, the second asks and gets the service, and the third finds it
    // there: 2 requests for 3 calls.
    EXPECT_EQ(asked, 2);
    EXPECT_NE(env.tilemapInfo, nullptr);

    // This entry returns the service instead of placing it, and null counts as a failed start.
    seam.startSoundManager = [] { return nullptr; };
    EXPECT_FALSE(env.initSoundManager());
    EXPECT_EQ(env.soundManager, nullptr);
}
