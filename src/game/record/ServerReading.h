#pragma once

#include "game/data/GameMode.h"
#include "game/record/RecordReader.h"
#include "platform/engine/base/Diagnostics.h"

#include <string>
#include <vector>

// What the readers of the server-wide data share. A function that meets data of the wrong shape throws MalformedRecord.
namespace ServerReading {

// Runs a reader of the node at `path`; malformed data stops the application. False in that case.
template <class Reader>
bool readOrStop(const std::string& path, Reader read)
{
    try {
        read();
        return true;
    } catch (const MalformedRecord& fault) {
        engine::stopApplication(path + " is malformed: " + fault.what());
        return false;
    }
}

const firebase::Variant::Map& requireMap(const std::string& key, const firebase::Variant& value);
// The number in a key such as "li2" or "si12".
int keyNumber(const std::string& key, const char* letters);
LeagueType leagueOfKey(const std::string& key);

// Two spaces in a row give an empty piece; a space at the end gives none.
std::vector<std::string> splitAtSpaces(const std::string& text);

void logSnapshotType(const std::string& reader, const firebase::Variant& value);
// Logs a child's kind, and heads its part of the dump with its key.
void logChild(const std::string& parentPath, const std::string& key, const firebase::Variant& value, std::string& dump);

} // namespace ServerReading
