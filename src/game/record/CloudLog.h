#pragma once

#include "game/core/DebugLog.h"

// Writes a debug line on the cloud database's topic.
template <class... Arguments>
void cloudLog(DebugLogType level, const char* format, Arguments... arguments)
{
    if constexpr (sizeof...(arguments) == 0)
        debugLog(level, SubDebugLogType::FIREBASE, "%s", format);
    else
        debugLog(level, SubDebugLogType::FIREBASE, format, arguments...);
}
