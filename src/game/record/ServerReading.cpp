/*
 * Checks and splits the keys and values of server-wide data, with logging helpers beside them. The
 * checks throw on a bad shape, which readOrStop turns into a stopped application when they run
 * inside the reader passed to it.
 */
#include "game/record/ServerReading.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/record/CloudLog.h"

namespace ServerReading {

// The result refers into value, which must outlive it.
const firebase::Variant::Map& requireMap(const std::string& key, const firebase::Variant& value)
{
    if (!value.is_map())
        throw MalformedRecord(key + " is not a map");
    return value.map();
}

// The letters may stand anywhere in the key; "li2" with "li" gives 2, while "si2" throws.
int keyNumber(const std::string& key, const char* letters)
{
    if (key.find(letters) == std::string::npos)
        throw MalformedRecord("the key " + key + " lacks \"" + letters + "\"");
    return __UsefulFunction::extractNumberFromString(key);
}

LeagueType leagueOfKey(const std::string& key)
{
    return static_cast<LeagueType>(keyNumber(key, "li"));
}

std::vector<std::string> splitAtSpaces(const std::string& text)
{
    std::vector<std::string> pieces;
    splitA(" ", text, pieces);
    return pieces;
}

void logSnapshotType(const std::string& reader, const firebase::Variant& value)
{
    cloudLog(DebugLogType::Detail, "%s: type(%d)", reader.c_str(), toInt(value.type()));
}

void logChild(const std::string& parentPath, const std::string& key, const firebase::Variant& value, std::string& dump)
{
    dump += key + "\n";
    cloudLog(DebugLogType::Detail, "%s/%s type(%d).", parentPath.c_str(), key.c_str(), toInt(value.type()));
}

} // namespace ServerReading
