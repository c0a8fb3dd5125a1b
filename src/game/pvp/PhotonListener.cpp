/*
 * Gives the relay library one log sink for the process, turning each library level into a debug
 * log type and a letter in front of the line.
 */
#include "game/pvp/PhotonListener.h"

#include "game/core/DebugLog.h"

PhotonListener& PhotonListener::get()
{
    static PhotonListener listener;
    return listener;
}

void PhotonListener::debugReturn(int level, const ExitGames::Common::JString& text)
{
    const char* line = text.c_str();
    switch (level) {
    case 0: return debugLog(DebugLogType::Notice, SubDebugLogType::PHOTON, "(O) %s", line);
    case 1: return debugLog(DebugLogType::Error, SubDebugLogType::PHOTON, "(E) %s", line);
    case 2: return debugLog(DebugLogType::Warning, SubDebugLogType::PHOTON, "(W) %s", line);
    case 3: return debugLog(DebugLogType::Notice, SubDebugLogType::PHOTON, "(I) %s", line);
    case 4: return debugLog(DebugLogType::Notice, SubDebugLogType::PHOTON, "(A) %s", line);
    // A level outside 0 to 4 is still logged, as a notice with empty brackets.
    default: return debugLog(DebugLogType::Notice, SubDebugLogType::PHOTON, "() %s", line);
    }
}
