#pragma once

#include "platform/engine/scene/Color.h"

#include <string>

// Static helpers that screens share.
class UiUtil {
public:
    // The data tables call these two while they install, before any constant or picture is loaded.
    static std::string getMapBgPath(int number);
    // From "RRGGBB"; always opaque.
    static engine::Rgba convertHexStringToColor4B(const std::string& text);
};
