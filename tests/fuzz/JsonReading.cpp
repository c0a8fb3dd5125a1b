// JSON texts, read by the framework's parser and by the one that the client and the tools share. A text that one of
// them reads whole says the same when it is written out and read again. The same text is then the player's
// preferences and the game's settings, files of the profile that are read as the game starts.

#include "Messages.h"
#include "framework/json/Json.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/services/KeyValueStore.h"
#include "platform/engine/services/Settings.h"
#include "platform/protocol/Json.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using jsontext::Json;

namespace {

std::vector<std::string> keysOf(const std::string& text)
{
    std::vector<std::string> keys;
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_object()) {
        for (const auto& entry : parsed.items())
            keys.push_back(entry.key());
    }
    return keys;
}

void readAsProfileFiles(const std::string& text)
{
    static const std::string path = engine::Files::writablePath() + "profile.json";
    // A damaged file is put aside, so each reader finds the text anew.
    FUZZ_REQUIRE(engine::Files::write(path, text));
    const engine::KeyValueStore preferences(path);
    // The game asks for each key as the kind that it expects, and an edited file may hold any kind under any key.
    for (const std::string& key : keysOf(text)) {
        (void)preferences.getBool(key);
        (void)preferences.getInt(key);
        (void)preferences.getFloat(key);
        (void)preferences.getString(key);
    }
    FUZZ_REQUIRE(engine::Files::write(path, text));
    (void)engine::Settings::load(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const Json parsed = Json::parse(text);
    if (parsed.is_complete()) {
        const std::string written = parsed.dump();
        const Json again = Json::parse(written);
        FUZZ_REQUIRE(again.is_complete() && again.dump() == written);
    }

    readAsProfileFiles(text);

    std::string written;
    try {
        written = protocol::toJson(protocol::fromJson(text));
    } catch (const std::runtime_error&) {
        return 0;
    }
    FUZZ_REQUIRE(protocol::toJson(protocol::fromJson(written)) == written);
    return 0;
}
