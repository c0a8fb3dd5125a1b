#include "game/core/AppSeam.h"

#include "game/core/TableEntries.h"

AppSeam& appSeam()
{
    static AppSeam seam;
    return seam;
}

std::vector<std::string_view> AppSeam::emptyEntries() const
{
    // In the order of the fields.
    static constexpr std::string_view names[] = {
        // The application
        "changeScene", "sceneType", "inBattle", "languageTag", "appVersion", "networkAlarm",
        // Screens
        "showScreen", "hideTopPopup", "showCommonPopup", "battleScreen", "console", "consoleIsOpen",
        // The tutorial's actions on the battle screen
        "battleActionTakesArgument", "runBattleAction",
        // The developer overlay's log
        "hasDebugLog", "debugLine", "dumpRecord", "dumpDatabaseWrite", "dumpRanking",
        // The services that CEnv keeps
        "makeUserManager", "makeTilemapInfo", "startSoundManager", "makeFileServerBridge", "preparedBigInteger",
        "makeSingletons"};
    return ::emptyEntries(*this, names);
}
