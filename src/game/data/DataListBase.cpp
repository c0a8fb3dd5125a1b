/*
 * Hashes the checksum text of a table and compares it with the checksum known for the table's
 * file. SetChecksums has to fill the shared map before a Check can find a match.
 */
#include "game/data/DataListBase.h"

#include "framework/core/Log.h"
#include "game/data/BuiltInHashes.h"

namespace {

// tools/hashes.py computes the built-in checksums with the same three numbers.
constexpr std::uint32_t kHashSeed = 0x5EED7AB1;
constexpr std::uint32_t kHashFactor = 0x01000193;
constexpr std::uint32_t kByteFactor = 0x0002A6F1;

} // namespace

std::unordered_map<std::string, std::int32_t> DataListBase::_presetChecksums;

std::uint32_t hashString(const std::string& text)
{
    std::uint32_t hash = kHashSeed;
    // The signed cast gives bytes above 127 the same value on platforms whose char is unsigned:
    // 0xC3 counts as -61 everywhere.
    for (const char byte : text)
        hash = (hash * kHashFactor) ^ (static_cast<std::uint32_t>(static_cast<signed char>(byte)) * kByteFactor);
    return hash;
}

bool DataListBase::Check()
{
    _isAsBuilt = static_cast<std::int32_t>(hashString(GetChecksumText())) == _presetChecksums[_fileName];
    return true;
}

void DataListBase::AssertData(const std::string& message) const
{
    _zvassert("file : " + _fileName + "\nmsg : " + message, __FILE__, __LINE__);
}

void DataListBase::SetChecksums()
{
    for (const auto& [path, hash] : builtInTableChecksums())
        _presetChecksums[path] = static_cast<std::int32_t>(hash);
}
