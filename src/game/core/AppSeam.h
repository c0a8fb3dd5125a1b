#pragma once

#include "game/core/DebugLog.h"
#include "game/core/LayerManager.h"
#include "game/core/ShellTypes.h"

#include <cstdarg>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CEnv;
class CFileServerBridge;
class CSoundManager;
class LayerBase;
class LayerCheatAnywhere;
class LayerInGameInterface;
class PreparedBigInteger;
namespace Util {
class String;
}

// What a room below the shell asks of the application, its scenes and its screens: the one seam between them. (What
// a room asks of the room just above it comes through that room's hooks, as ManagerHooks and RecordHooks.) The
// start-up fills every entry (wireGame) before anything asks it, and fails if it left one empty; a test may put a
// fake into one for a while. An entry that nobody filled is empty, and calling it throws std::bad_function_call, so
// that a missing entry fails where it is asked for instead of doing nothing. Main thread only, but for the debug log.
struct AppSeam {
    // --- The application
    std::function<void(ENUM_SCENE target)> changeScene;
    std::function<ENUM_SCENE()> sceneType;
    // Whether the running scene is the battle's.
    std::function<bool()> inBattle;
    // The player's language as picture paths name it.
    std::function<std::string()> languageTag;
    std::function<int()> appVersion;
    // Tells the player, over the running scene, that a request went unanswered, or that the server refused it.
    std::function<void(bool isRefusal)> networkAlarm;

    // --- Screens
    // What LayerManager does with the running scene's screens: shows a popup of a registered class over the base
    // screen (false without a base screen or for an unknown name), hides the top popup, and shows the scene's common
    // message popup (false when the scene has none).
    std::function<bool(const std::string& name, const ScreenData* data, LayerZOrderPriority priority)> showScreen;
    std::function<void()> hideTopPopup;
    std::function<bool(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                       const std::vector<std::string>& texts, const std::string& okKey, const std::string& cancelKey)>
        showCommonPopup;
    // The battle screen while it is the base screen.
    std::function<LayerInGameInterface*()> battleScreen;
    // The operator console that a scene made by name, and whether it is open.
    std::function<LayerCheatAnywhere*(LayerBase* screen)> console;
    std::function<bool(const LayerCheatAnywhere& console)> consoleIsOpen;

    // --- The tutorial's actions on the battle screen
    // Empty when the action is none of them; otherwise whether it takes an argument.
    std::function<std::optional<bool>(std::string_view action)> battleActionTakesArgument;
    // The argument is empty for an action that takes none.
    std::function<void(LayerInGameInterface& battle, std::string_view action, const Util::String& argument)>
        runBattleAction;

    // --- The developer overlay's log (see DebugLog.h). Any thread may write a line; one written before the start-up
    // filled the seam is dropped.
    std::function<bool()> hasDebugLog;
    void (*debugLine)(DebugLogType type, SubDebugLogType topic, const char* format, va_list arguments) = nullptr;
    std::function<void(const std::string& text)> dumpRecord;
    std::function<void(const std::string& text)> dumpDatabaseWrite;
    std::function<void(const std::string& text, int rankingType)> dumpRanking;

    // --- The services that CEnv keeps and that rooms above it make. The user store and the tile-map loader are put
    // into the environment before their init runs, since that may reach them through it; each answers whether its
    // init worked. The others answer the service, or null when it could not start.
    std::function<bool(CEnv& env)> makeUserManager;
    std::function<bool(CEnv& env)> makeTilemapInfo;
    std::function<CSoundManager*()> startSoundManager;
    std::function<std::shared_ptr<CFileServerBridge>(const std::string& taskName)> makeFileServerBridge;
    std::function<PreparedBigInteger*()> preparedBigInteger;
    // The singletons that the game makes at start, before any screen needs them.
    std::function<void()> makeSingletons;

    // The names of the entries that nobody filled.
    std::vector<std::string_view> emptyEntries() const;
};

AppSeam& appSeam();
