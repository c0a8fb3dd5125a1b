#pragma once

#include "game/data/TextFormat.h"
#include "platform/engine/scene/Node.h"

#include <string>
#include <string_view>

// Short forms of what every screen and widget does.

namespace screen_detail {

void reportMissingNode(const engine::Node* parent, std::string_view name);

} // namespace screen_detail

// Plays a file of sound/fx/ once, if the player has effects on.
void playSound(const std::string& fileName);
void playButtonSound();

// A node anywhere below `parent` that has to be there. One that is missing, or no T, is reported as missing content
// and the answer is null. For a node that may be absent use Node::findChild.
template <class T = engine::Node>
T* requireChild(const engine::Node* parent, std::string_view name)
{
    T* child = parent ? dynamic_cast<T*>(parent->findChild(name)) : nullptr;
    if (!child)
        screen_detail::reportMissingNode(parent, name);
    return child;
}

// These look the node up with requireChild and do nothing more when it is missing.
void setChildText(const engine::Node* parent, std::string_view name, const std::string& text);
void setChildImage(const engine::Node* parent, std::string_view name, const std::string& path);
void setChildVisible(const engine::Node* parent, std::string_view name, bool visible);
