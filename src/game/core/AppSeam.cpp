#include "game/core/AppSeam.h"

#include "game/core/TableEntries.h"

AppSeam& appSeam()
{
    static AppSeam seam;
    return seam;
}

std::vector<std::string_view> AppSeam::emptyEntries() const
{
    const TableEntry entries[] = {
        {"changeScene", bool(changeScene)},
        {"sceneType", bool(sceneType)},
        {"inBattle", bool(inBattle)},
        {"languageTag", bool(languageTag)},
        {"appVersion", bool(appVersion)},
        {"networkAlarm", bool(networkAlarm)},
        {"showScreen", bool(showScreen)},
        {"hideTopPopup", bool(hideTopPopup)},
        {"showCommonPopup", bool(showCommonPopup)},
        {"battleScreen", bool(battleScreen)},
        {"console", bool(console)},
        {"consoleIsOpen", bool(consoleIsOpen)},
        {"battleActionTakesArgument", bool(battleActionTakesArgument)},
        {"runBattleAction", bool(runBattleAction)},
        {"hasDebugLog", bool(hasDebugLog)},
        {"debugLine", debugLine != nullptr},
        {"dumpRecord", bool(dumpRecord)},
        {"dumpDatabaseWrite", bool(dumpDatabaseWrite)},
        {"dumpRanking", bool(dumpRanking)},
        {"makeUserManager", bool(makeUserManager)},
        {"makeTilemapInfo", bool(makeTilemapInfo)},
        {"startSoundManager", bool(startSoundManager)},
        {"makeFileServerBridge", bool(makeFileServerBridge)},
        {"preparedBigInteger", bool(preparedBigInteger)},
        {"makeSingletons", bool(makeSingletons)},
    };
    return ::emptyEntries<AppSeam>(entries);
}
