#pragma once

#include "platform/engine/scene/Color.h"

#include <deque>
#include <string>

namespace engine {
class Node;
}

// Static helpers that screens share.
class UiUtil {
public:
    // The data tables call these two while they install, before any constant or picture is loaded.
    static std::string getMapBgPath(int number);
    // From "RRGGBB"; always opaque.
    static engine::Rgba convertHexStringToColor4B(const std::string& text);

    // Gives every text below the root that is named after a text key the text of that key.
    static void autoInstallConstLabel(engine::Node* root);
    // Appends every text widget below the root, parents first.
    static void getLabels(engine::Node* root, std::deque<engine::Node*>& labels);
};
