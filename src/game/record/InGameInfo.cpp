/*
 * Recounts the switched-on extra modes and drops per-game state; other settings stay.
 */
#include "game/record/InGameInfo.h"

void InGameInfo::countExtraModes()
{
    extraModeCount = 0;
    for (const auto& [mode, enabled] : extraModeEnabled)
        extraModeCount += enabled ? 1 : 0;
}

void InGameInfo::resetInGameInfo()
{
    stageData.reset();
    fastSpeedOn = false;
}
