#pragma once

#include "game/core/ScreenData.h"

#include <string>

// One screen that is reserved to be opened, in the queue of UserInfoManager.
struct stReservedShortcutInfo {
    bool isLast = false;
    bool flag = false;         // the queuing screen's own
    std::string layerName;     // the registered name of the screen
    std::string nextLayerName; // that of the entry behind this one
    ScreenData data;
};
