#pragma once

#include "framework/util/Variant.h"

#include <map>
#include <string>
#include <string_view>

// What a screen is told when it is shown: `LayerManager::Show("LayerItemInfo", {{"slot", 3}, {"title", title}})`.
// SetData gets a pointer to it, which may be null and is good for that call only.
class ScreenData : public std::map<std::string, Util::Variant, std::less<>> {
public:
    using map::map;
};

// Null when there is no data or no such key.
const Util::Variant* findData(const ScreenData* data, std::string_view key);

// The value under a key, as the type of the fallback: `m_slot = readData(data, "slot", -1);`
int readData(const ScreenData* data, std::string_view key, int fallback);
float readData(const ScreenData* data, std::string_view key, float fallback);
bool readData(const ScreenData* data, std::string_view key, bool fallback);
std::string readData(const ScreenData* data, std::string_view key, const char* fallback);
std::string readData(const ScreenData* data, std::string_view key, const std::string& fallback);
std::vector<int> readData(const ScreenData* data, std::string_view key, const std::vector<int>& fallback);

template <class Enum>
requires std::is_enum_v<Enum> Enum readData(const ScreenData* data, std::string_view key, Enum fallback)
{
    return static_cast<Enum>(readData(data, key, static_cast<int>(fallback)));
}
