/*
 * Loads the hand-edited settings and writes a file of empty entries when none could be read. One
 * table links the JSON keys to the text members, and both directions loop over it.
 */
#include "platform/engine/services/Settings.h"

#include "platform/engine/services/JsonFile.h"

#include <sys/stat.h>

namespace engine {
namespace {

constexpr const char* kOperatorsKey = "operators";
// A new text setting needs only its member and a line here to be both loaded and written with the
// defaults.
constexpr std::pair<const char*, std::string Settings::*> kTextEntries[] = {
    {"server_url", &Settings::serverUrl},
    {"store_url", &Settings::storeUrl},
    {"community_url", &Settings::communityUrl},
    {"download_url", &Settings::downloadUrl},
    {"web_client_id", &Settings::webClientId},
    {"relay_app_id", &Settings::relayAppId},
    {"test_account_email", &Settings::testAccountEmail},
    {"test_account_password", &Settings::testAccountPassword},
};

void writeDefaults(const std::string& path)
{
    nlohmann::json defaults{{kOperatorsKey, nlohmann::json::array()}};
    for (const auto& [key, member] : kTextEntries)
        defaults[key] = "";
    writeJsonFile(path, defaults);
    // A password may be entered here later.
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
}

} // namespace

Settings& Settings::current()
{
    static Settings settings;
    return settings;
}

Settings Settings::load(const std::string& path)
{
    Settings settings;
    const bool read = readJsonFile(path, [&settings](const nlohmann::json& stored) {
        // A missing entry keeps its default, but one of the wrong type throws, and readJsonFile
        // then sets the whole file aside.
        settings.operators = stored.value(kOperatorsKey, settings.operators);
        for (const auto& [key, member] : kTextEntries)
            settings.*member = stored.value(key, "");
    });
    if (read)
        return settings;
    // A damaged file has been renamed by readJsonFile before this point, so the defaults go to a
    // fresh one.
    writeDefaults(path);
    // Not `settings`: an entry that threw may have left it partly filled.
    return {};
}

} // namespace engine
