/*
 * Fills the application's seam with small functions that forward to the shell, so that lower rooms
 * can change scenes, open screens, write to the debug overlay and create services without
 * including any of it. Filling only stores the functions and runs none of them, which is why it
 * can happen before MyApplication exists. Each function looks up the current scene, layer or
 * overlay when it is called, and most of those lookups can come back empty.
 */
#include "game/startup/FillAppSeam.h"

#include "game/battle/rules/LayerInGameInterface.h"
#include "game/battle/rules/TutorialBattleActions.h"
#include "game/battle/stage/CTilemapInfo.h"
#include "game/core/AppSeam.h"
#include "game/core/CEnv.h"
#include "game/managers/CSoundManager.h"
#include "game/managers/PreparedBigInteger.h"
#include "game/online/CFileServerBridge.h"
#include "game/record/CUserManager.h"
#include "game/screens/operator/LayerCheatAnywhere.h"
#include "game/shell/LayerBase.h"
#include "game/shell/MyApplication.h"
#include "game/shell/SceneBase.h"
#include "game/shell/debug/LayerDebugView.h"
#include "game/shell/popups/LayerCommonPopup.h"
#include "game/widgets/ShaderHelper.h"

namespace {

constexpr int kFileServerBridgeCapacity = 10;

// Opens a screen by name over the main layer. The first request creates the screen and registers
// it, and later ones find it with GetPopup and reuse it, so a screen must take new data each time
// it is shown. Returns false when there is no main layer or the name yields no screen.
bool showScreen(const std::string& name, const ScreenData* data, LayerZOrderPriority priority)
{
    LayerBase* baseScreen = LayerBase::GetMainLayer();
    if (!baseScreen)
        return false;

    LayerBase* screen = LayerBase::GetPopup(name);
    if (!screen) {
        screen = LayerManager::CreateLayer(name);
        if (!screen)
            return false;
        // Registered under its name before ShowPopup below, which is given the name and not the
        // object.
        LayerBase::AddPopup(name, screen);
        baseScreen->addChild(screen);
    }
    // The data goes in before the screen is shown, and also on reuse, where the screen would
    // otherwise still hold that of the previous request.
    screen->SetData(data);
    LayerBase::ShowPopup(name, priority);
    return true;
}

bool showCommonPopup(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                     const std::vector<std::string>& texts, const std::string& okKey, const std::string& cancelKey)
{
    LayerCommonPopup* popup = LayerBase::GetCommonPopup();
    // On false the callbacks are dropped and neither of them runs, so the caller cannot wait for
    // an answer.
    if (!popup)
        return false;
    popup->Show(key, std::move(onOk), std::move(onCancel), texts, okKey, cancelKey);
    return true;
}

void fillApplication(AppSeam& seam)
{
    seam.changeScene = [](ENUM_SCENE target) { MyApplication::ChangeState(target); };
    seam.sceneType = [] { return MyApplication::GetSceneType(); };
    seam.inBattle = [] { return LayerBase::isInGameScene(); };
    seam.languageTag = [] { return MyApplication::GetAppLangTag(); };
    seam.appVersion = [] { return MyApplication::getAppVersion(); };
    seam.networkAlarm = [](bool isRefusal) {
        // Between scenes there may be no current one, and the alarm is then dropped.
        if (SceneBase* scene = MyApplication::GetCurrentScene())
            isRefusal ? scene->ShowRequestRefusedLayer() : scene->ShowNetworkFailLayer();
    };
}

void fillScreens(AppSeam& seam)
{
    seam.showScreen = showScreen;
    seam.hideTopPopup = [] { LayerBase::HideTopPopup(); };
    seam.showCommonPopup = showCommonPopup;
    // Gives null when the main layer is not a battle screen, so the caller has to test the result.
    seam.battleScreen = [] { return dynamic_cast<LayerInGameInterface*>(LayerBase::GetMainLayer()); };
    // This cast is unchecked, unlike the one above: the caller must pass a layer that really is a
    // LayerCheatAnywhere.
    seam.console = [](LayerBase* screen) { return static_cast<LayerCheatAnywhere*>(screen); };
    seam.consoleIsOpen = [](const LayerCheatAnywhere& console) { return console.isCheatLayerVisible(); };
    seam.battleActionTakesArgument = tutorialBattleActionTakesArgument;
    seam.runBattleAction = runTutorialBattleAction;
}

void fillDebugLog(AppSeam& seam)
{
    seam.hasDebugLog = [] { return MyApplication::GetLayerDebugView() != nullptr; };
    // The overlay is fetched anew for each line and the text is dropped when there is none. The
    // argument list can be read only once, so the caller must not use it again after this call.
    seam.debugLine = [](DebugLogType type, SubDebugLogType topic, const char* format, va_list arguments) {
        if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
            overlay->outputDebugStringV(type, topic, format, arguments);
    };
    seam.dumpRecord = [](const std::string& text) {
        if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
            overlay->addDumpData(text);
    };
    seam.dumpDatabaseWrite = [](const std::string& text) {
        if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
            overlay->addDumpStringForFirebase(text);
    };
    seam.dumpRanking = [](const std::string& text, int rankingType) {
        if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
            overlay->setDumpDataForRanking(text, static_cast<RankingType>(rankingType));
    };
}

void fillServices(AppSeam& seam)
{
    seam.makeUserManager = [](CEnv& env) { return initOnce(env.userManager); };
    seam.makeTilemapInfo = [](CEnv& env) { return initOnce(env.tilemapInfo); };
    // Null tells the caller that init failed, although the instance itself exists.
    seam.startSoundManager = []() -> CSoundManager* {
        CSoundManager* manager = CSoundManager::getInstance();
        return manager->init() ? manager : nullptr;
    };
    seam.makeFileServerBridge = [](const std::string& taskName) -> std::shared_ptr<CFileServerBridge> {
        auto bridge = std::make_shared<CFileServerBridge>(kFileServerBridgeCapacity);
        // A bridge whose init fails is released here and never handed out. The task name is set
        // only on one that works.
        if (!bridge->init())
            return nullptr;
        bridge->setTaskName(taskName);
        return bridge;
    };
    seam.preparedBigInteger = [] { return PreparedBigInteger::getInstance(); };
    // Called for its effect alone: the first getInstance creates the helper.
    seam.makeSingletons = [] { ShaderHelper::getInstance(); };
}

} // namespace

void fillAppSeam(AppSeam& seam)
{
    // The four groups write different entries, so their order is free. An entry that none of them
    // sets makes checkWiring throw at start-up.
    fillApplication(seam);
    fillScreens(seam);
    fillDebugLog(seam);
    fillServices(seam);
}
