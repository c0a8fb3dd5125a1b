/*
 * Reads typed values out of a screen's data. Every reader goes through findData, which treats null
 * data and a missing key alike, and the fallback is used only then: a stored 0 or false still wins
 * over it.
 */
#include "game/core/ScreenData.h"

const Util::Variant* findData(const ScreenData* data, std::string_view key)
{
    if (!data)
        return nullptr;
    // The map's std::less<> lets it search by string_view without building a std::string.
    const auto found = data->find(key);
    return found == data->end() ? nullptr : &found->second;
}

int readData(const ScreenData* data, std::string_view key, int fallback)
{
    const Util::Variant* value = findData(data, key);
    return value ? value->GetInt() : fallback;
}

float readData(const ScreenData* data, std::string_view key, float fallback)
{
    const Util::Variant* value = findData(data, key);
    return value ? value->GetFloat() : fallback;
}

bool readData(const ScreenData* data, std::string_view key, bool fallback)
{
    const Util::Variant* value = findData(data, key);
    return value ? value->GetBool() : fallback;
}

// Without this overload a string literal would convert to bool and pick the bool reader.
std::string readData(const ScreenData* data, std::string_view key, const char* fallback)
{
    return readData(data, key, std::string(fallback));
}

std::string readData(const ScreenData* data, std::string_view key, const std::string& fallback)
{
    const Util::Variant* value = findData(data, key);
    return value ? value->GetString() : fallback;
}

std::vector<int> readData(const ScreenData* data, std::string_view key, const std::vector<int>& fallback)
{
    const Util::Variant* value = findData(data, key);
    return value ? value->GetIntVector() : fallback;
}
