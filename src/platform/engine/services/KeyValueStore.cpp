/*
 * Holds the preferences in memory and mirrors them to a JSON file. The constructor loads the whole
 * file, the getters read only the map, and set and remove change the map and then rewrite the
 * whole file through save. instance() binds the store to the writable path of the moment.
 */
#include "platform/engine/services/KeyValueStore.h"

#include "platform/engine/services/Files.h"
#include "platform/engine/services/JsonFile.h"

#include <memory>

namespace engine {
namespace {

// The order matters: is_number is true for integers as well, so 3 would load as a double if it
// were tested first. null, an array or an object reaches the last line and throws, which
// readJsonFile treats as damage.
Value fromJson(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_number())
        return value.get<double>();
    return value.get<std::string>();
}

nlohmann::json toJson(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool: return value.asBool();
    case Value::Type::Int: return value.asInt();
    case Value::Type::Float: return value.asDouble();
    default: return value.asString();
    }
}

} // namespace

KeyValueStore& KeyValueStore::instance()
{
    static std::unique_ptr<KeyValueStore> store;
    const std::string path = Files::writablePath() + "preferences.json";
    // A change of profile replaces the store and destroys the old one, so a reference from
    // instance() must not be kept across it.
    if (!store || store->path_ != path)
        store = std::make_unique<KeyValueStore>(path);
    return *store;
}

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path))
{
    readJsonFile(path_, [this](const nlohmann::json& stored) {
        // Filled aside, so an entry that throws halfway leaves values_ empty instead of partly
        // loaded.
        ValueMap values;
        for (const auto& entry : stored.items())
            values[entry.key()] = fromJson(entry.value());
        values_ = std::move(values);
    });
}

bool KeyValueStore::getBool(std::string_view key, bool fallback) const
{
    // The fallback stands in only for a missing key; a stored value of another type goes through
    // asBool().
    return values_.contains(key) ? valueOf(values_, key).asBool() : fallback;
}

int KeyValueStore::getInt(std::string_view key, int fallback) const
{
    return values_.contains(key) ? valueOf(values_, key).asInt() : fallback;
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const
{
    return values_.contains(key) ? valueOf(values_, key).asFloat() : fallback;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const
{
    return values_.contains(key) ? valueOf(values_, key).asString() : std::string(fallback);
}

void KeyValueStore::remove(std::string_view key)
{
    // Removing an unknown key leaves the disk alone.
    if (values_.erase(std::string(key)) > 0)
        save();
}

void KeyValueStore::set(std::string_view key, Value value)
{
    values_[std::string(key)] = std::move(value);
    save();
}

void KeyValueStore::save() const
{
    // Explicitly an object: an empty store is then written as "{}", where a default json would
    // give "null", which the next start would set aside as damaged.
    auto stored = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        stored[key] = toJson(value);
    writeJsonFile(path_, stored);
}

} // namespace engine
