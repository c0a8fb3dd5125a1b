#pragma once

#include "platform/engine/scene/Node.h"

#include <string>
#include <string_view>
#include <type_traits>

// Short forms of what every screen and widget does.

namespace screen_detail {

std::string format(const char* pattern, ...);
void reportMissingNode(const engine::Node* parent, std::string_view name);

template <class T>
auto printfArgument(const T& value)
{
    if constexpr (requires { value.c_str(); })
        return value.c_str();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<int>(value);
    else {
        static_assert(std::is_scalar_v<std::decay_t<T>>, "printf takes numbers, enumerators and strings");
        return value;
    }
}

} // namespace screen_detail

// printf into a string of any length. Strings and enumerators may be passed as they are.
template <class... Arguments>
std::string formatText(const std::string& pattern, const Arguments&... arguments)
{
    return screen_detail::format(pattern.c_str(), screen_detail::printfArgument(arguments)...);
}

// The text of a key in the player's language; with arguments, that text is their printf format.
std::string uiText(const std::string& key);

template <class First, class... Rest>
std::string uiText(const std::string& key, const First& first, const Rest&... rest)
{
    return formatText(uiText(key), first, rest...);
}

// "1,234,567"
std::string withCommas(int number);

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
