/*
 * Names log levels and topics, and passes log lines and dumps on to the functions that AppSeam
 * holds.
 */
#include "game/core/DebugLog.h"

#include "game/core/AppSeam.h"
#include "game/core/EnumValue.h"

const char* debugLogTypeName(DebugLogType type)
{
    // Indexed by the enumerator's number, so the order must follow the enum: Warning is 1 and
    // gives "W".
    static constexpr const char* kNames[kDebugLogTypeCount] = {"E", "W", "N", "F", "I", "D"};
    return kNames[toInt(type)];
}

const char* subDebugLogTypeName(SubDebugLogType topic)
{
    static constexpr const char* kNames[kSubDebugLogTypeCount] = {
        "GPGS",   "DB",     "IN_GAME",        "OUT_GAME",      "UNITY_ADS", "RESERVED", "COMMON", "FIREBASE",
        "TICKET", "REVIEW", "GREAT_EQUIPBOX", "EPIC_EQUIPBOX", "ADMOB",     "YOUTUBE",  "PHOTON"};
    return kNames[toInt(topic)];
}

bool hasDebugLog()
{
    // This entry is a std::function, as are those of the dumps: calling it before the start-up has
    // filled it throws, whereas debugLog tests its plain pointer.
    return appSeam().hasDebugLog();
}

void debugLog(DebugLogType type, SubDebugLogType topic, const char* format, ...)
{
    const auto line = appSeam().debugLine;
    if (!line)
        return;
    va_list arguments;
    va_start(arguments, format);
    line(type, topic, format, arguments);
    va_end(arguments);
}

void debugDumpRecord(const std::string& text)
{
    appSeam().dumpRecord(text);
}

void debugDumpDatabaseWrite(const std::string& text)
{
    appSeam().dumpDatabaseWrite(text);
}

void debugDumpRanking(const std::string& text, int rankingType)
{
    appSeam().dumpRanking(text, rankingType);
}
