/*
 * Reads and writes JSON files through Files. JSON exceptions stop in readJsonFile, where the file
 * is renamed and the caller gets false.
 */
#include "platform/engine/services/JsonFile.h"

#include "platform/engine/services/Files.h"

#include <cstdio>

namespace engine {

bool readJsonFile(const std::string& path, const std::function<void(const nlohmann::json&)>& take)
{
    const auto text = Files::read(path);
    if (!text)
        return false;
    try {
        // Asking for an object makes valid JSON of another kind, such as "[]", throw too, so it
        // takes the same path as a syntax error.
        take(nlohmann::json::parse(*text).get<nlohmann::json::object_t>());
        return true;
    } catch (const nlohmann::json::exception& error) {
        const std::string aside = path + ".damaged";
        // Moved out of the way, so that defaults written to `path` next do not overwrite what the
        // player had.
        Files::rename(path, aside);
        std::fprintf(stderr, "%s is damaged (error %d); it is kept as %s and the defaults are used\n", path.c_str(),
                     error.id, aside.c_str());
        return false;
    }
}

void writeJsonFile(const std::string& path, const nlohmann::json& content)
{
    constexpr int kIndent = 4;
    // Invalid UTF-8 is replaced by U+FFFD; the default handler would throw.
    if (!Files::write(path, content.dump(kIndent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

} // namespace engine
