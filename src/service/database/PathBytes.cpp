/*
 * Keeps a byte count for each path in one of two forms: a sorted vector of entries that point into
 * one shared string, or a map once _isLarge is set. Lookups and changes pick the form first;
 * assign makes the switch, and nothing here undoes it. Texts of paths removed from the vector stay
 * in the string until removeEntries packs it.
 */
#include "service/database/PathBytes.h"

#include <algorithm>

namespace service {

std::vector<PathBytes::Entry>::iterator PathBytes::lowerBound(std::string_view path)
{
    return std::lower_bound(_entries.begin(), _entries.end(), path,
                            [this](const Entry& entry, std::string_view other) { return nameOf(entry) < other; });
}

size_t* PathBytes::find(std::string_view path)
{
    if (_isLarge) {
        const auto found = _large.find(path);
        return found == _large.end() ? nullptr : &found->second;
    }
    const auto found = lowerBound(path);
    return found == _entries.end() || nameOf(*found) != path ? nullptr : &found->bytes;
}

bool PathBytes::assign(std::string_view path, size_t bytes)
{
    if (!_isLarge) {
        const auto place = lowerBound(path);
        if (place != _entries.end() && nameOf(*place) == path) {
            place->bytes = bytes;
            return false;
        }
        if (_entries.size() < kMostInBlock) {
            // The text goes at the end of _names whatever its rank; only _entries is kept sorted,
            // so no earlier offset moves.
            const Entry entry{static_cast<uint32_t>(_names.size()), static_cast<uint32_t>(path.size()), bytes};
            _names.append(path);
            _entries.insert(place, entry);
            return true;
        }
        // One more than the block holds: all go into the tree, for good.
        for (const Entry& entry : _entries)
            _large.emplace(nameOf(entry), entry.bytes);
        // Emptied only after the loop, because nameOf reads the texts from _names.
        _entries = {};
        _names = {};
        _unusedNames = 0;
        _isLarge = true;
    }
    return _large.insert_or_assign(std::string(path), bytes).second;
}

bool PathBytes::erase(std::string_view path)
{
    if (_isLarge) {
        const auto found = _large.find(path);
        if (found == _large.end())
            return false;
        _large.erase(found);
        return true;
    }
    const auto found = lowerBound(path);
    if (found == _entries.end() || nameOf(*found) != path)
        return false;
    removeEntries(found, found + 1);
    return true;
}

// The block is packed again once more than half of its texts are of paths removed.
void PathBytes::removeEntries(std::vector<Entry>::iterator from, std::vector<Entry>::iterator to)
{
    if (from == to)
        return;
    // Summed before the erase, which invalidates these iterators.
    for (auto entry = from; entry != to; ++entry)
        _unusedNames += entry->size;
    _entries.erase(from, to);
    // With 100 bytes of text, 50 unused are left alone and 51 lead to packing.
    if (_unusedNames * 2 <= _names.size())
        return;
    std::string packed;
    packed.reserve(_names.size() - _unusedNames);
    for (Entry& entry : _entries) {
        // Read through the old offset before that is changed; _names stays whole until the loop
        // ends.
        const std::string_view name = nameOf(entry);
        entry.at = static_cast<uint32_t>(packed.size());
        packed.append(name);
    }
    _names = std::move(packed);
    _unusedNames = 0;
}

} // namespace service
