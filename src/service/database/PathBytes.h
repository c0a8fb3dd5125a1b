#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// A number for each of a set of paths, in their order, for the record quota's memory of what each plain value of a
// record takes. A few paths, as most records hold, lie in one block with their numbers beside them, so that finding
// one reads a line or two rather than a node and a text for each step of a search; past those few they lie in a tree,
// where adding or removing one costs no more for a large record than for a small one.
class PathBytes {
public:
    // The paths that lie in one block at the most.
    static constexpr size_t kMostInBlock = 32;

    // Null where the path is not held.
    size_t* find(std::string_view path);
    // Whether the path was new.
    bool assign(std::string_view path, size_t bytes);
    // Whether the path was held.
    bool erase(std::string_view path);
    // Removes every path that starts with `start`, telling `onErased` the length of each.
    template <typename OnErased>
    void eraseStartingWith(std::string_view start, OnErased onErased);
    bool empty() const { return _isLarge ? _large.empty() : _entries.empty(); }

private:
    struct Entry {
        uint32_t at;
        uint32_t size;
        size_t bytes;
    };

    std::string_view nameOf(const Entry& entry) const { return {_names.data() + entry.at, entry.size}; }
    std::vector<Entry>::iterator lowerBound(std::string_view path);
    void removeEntries(std::vector<Entry>::iterator from, std::vector<Entry>::iterator to);

    // The paths' texts one after another, some of them of paths removed since the block was last packed.
    std::string _names;
    size_t _unusedNames = 0;
    std::vector<Entry> _entries;
    bool _isLarge = false;
    std::map<std::string, size_t, std::less<>> _large;
};

template <typename OnErased>
void PathBytes::eraseStartingWith(std::string_view start, OnErased onErased)
{
    if (_isLarge) {
        for (auto leaf = _large.lower_bound(start); leaf != _large.end() && leaf->first.starts_with(start);) {
            onErased(leaf->first.size());
            leaf = _large.erase(leaf);
        }
        return;
    }
    const auto from = lowerBound(start);
    auto to = from;
    for (; to != _entries.end() && nameOf(*to).starts_with(start); ++to)
        onErased(static_cast<size_t>(to->size));
    removeEntries(from, to);
}

} // namespace service
