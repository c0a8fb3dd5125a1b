#pragma once

#include "platform/engine/base/Value.h"

#include <string>
#include <string_view>

namespace engine {

// Small values that the game remembers between runs, in "preferences.json" of the profile. Every change is written at
// once and in one step. A damaged file is set aside and the defaults are used.
class KeyValueStore {
public:
    // The store of the current profile.
    static KeyValueStore& instance();

    explicit KeyValueStore(std::string path);

    bool getBool(std::string_view key, bool fallback = false) const;
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;

    void setBool(std::string_view key, bool value) { set(key, value); }
    void setInt(std::string_view key, int value) { set(key, value); }
    void setFloat(std::string_view key, float value) { set(key, value); }
    void setDouble(std::string_view key, double value) { set(key, value); }
    void setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }
    void remove(std::string_view key);

private:
    void set(std::string_view key, Value value);
    void save() const;

    std::string path_;
    ValueMap values_;
};

} // namespace engine
