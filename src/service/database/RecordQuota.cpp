#include "service/database/RecordQuota.h"

#include "service/store/Tree.h"

namespace service {

namespace {

constexpr std::string_view kRecords = "/users/";
// Past this many, the tallies start again from the records themselves, so that their memory stays bounded.
constexpr size_t kMostTallies = 100'000;

} // namespace

std::string RecordQuota::recordOf(std::string_view path)
{
    if (!path.starts_with(kRecords))
        return {};
    const size_t end = path.find('/', kRecords.size());
    return std::string(path.substr(0, end));
}

std::optional<std::string> RecordQuota::admit(Tree& tree, const std::string& uid, std::span<const Change> changes)
{
    const std::string record = std::string(kRecords) + uid;
    size_t added = 0;
    bool isInRecord = false;
    for (const Change& change : changes) {
        if (!isWithin(change.path, record))
            continue;
        isInRecord = true;
        for (const Change::Leaf& leaf : change.leaves)
            added += storedBytes(leaf);
    }
    if (!isInRecord)
        return std::nullopt;

    const std::lock_guard lock(_mutex);
    if (_tallies.size() >= kMostTallies)
        _tallies.clear();
    const auto [entry, isNew] = _tallies.try_emplace(record);
    Tally& tally = entry->second;
    if (isNew)
        tally.bytes = tree.bytesWithin(record);
    if (!tally.isFollowed && tally.bytes + added <= _bytes) {
        tally.bytes += added;
        return std::nullopt;
    }
    if (!tally.isFollowed) {
        tally.bytes = tree.bytesWithin(record);
        tally.isFollowed = true;
    }

    size_t replaced = 0;
    for (const Change& change : changes) {
        if (isWithin(change.path, record))
            replaced += tree.bytesWithin(change.path);
    }
    const size_t after = tally.bytes - std::min(tally.bytes, replaced) + added;
    if (after > _bytes)
        return record + " would hold " + std::to_string(after) + " bytes, past its quota of " + std::to_string(_bytes) +
               " bytes";
    tally.bytes = after;
    // Well below the quota again, the cheap count will do.
    tally.isFollowed = after > _bytes / 2;
    return std::nullopt;
}

void RecordQuota::forget(std::span<const Change> changes)
{
    const std::lock_guard lock(_mutex);
    for (const Change& change : changes) {
        if (const std::string record = recordOf(change.path); !record.empty())
            _tallies.erase(record);
        else if (isWithin(kRecords.substr(0, kRecords.size() - 1), change.path))
            _tallies.clear();
    }
}

void RecordQuota::forgetAll()
{
    const std::lock_guard lock(_mutex);
    _tallies.clear();
}

} // namespace service
