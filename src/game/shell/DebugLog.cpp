/*
 * Passes log lines and dumps on to the debug overlay, which is looked up anew on every call, so
 * that without an overlay they are dropped.
 */
#include "game/core/DebugLog.h"

#include "game/shell/MyApplication.h"
#include "game/shell/debug/LayerDebugView.h"

const char* debugLogTypeName(DebugLogType type)
{
    // Indexed by the enum's value, so the order must match it. The array has a fixed size: a name
    // too many does not compile, but one too few leaves a null pointer at the end.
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
    return MyApplication::GetLayerDebugView() != nullptr;
}

void debugLog(DebugLogType type, SubDebugLogType topic, const char* format, ...)
{
    LayerDebugView* overlay = MyApplication::GetLayerDebugView();
    if (!overlay)
        return;
    // Variable arguments cannot be passed on as "...", so the overlay takes them as a va_list,
    // which must be ended in this function.
    va_list arguments;
    va_start(arguments, format);
    overlay->outputDebugStringV(type, topic, format, arguments);
    va_end(arguments);
}

void debugDumpRecord(const std::string& text)
{
    if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
        overlay->addDumpData(text);
}

void debugDumpDatabaseWrite(const std::string& text)
{
    if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
        overlay->addDumpStringForFirebase(text);
}

void debugDumpRanking(const std::string& text, int rankingType)
{
    // The cast checks no range, so callers must pass the value of a RankingType.
    if (LayerDebugView* overlay = MyApplication::GetLayerDebugView())
        overlay->setDumpDataForRanking(text, static_cast<RankingType>(rankingType));
}
