/*
 * Splits paths into keys, walks a Variant by them, and puts a map's children in query order. The
 * other functions rest on splitPath, so they agree on what a key is. Ordered queries first rank
 * the children and then sort pointers to them. Views and pointers returned here refer to the
 * caller's text or Variant, which must outlive them unchanged.
 */
#include "platform/protocol/Paths.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace protocol {

using firebase::Variant;

std::vector<std::string_view> splitPath(std::string_view path)
{
    constexpr size_t kUsualDepth = 8;
    std::vector<std::string_view> keys;
    keys.reserve(kUsualDepth);
    for (size_t start = 0; start < path.size();) {
        // The last key has no slash after it, so the end is cut to the path's size. "/a//b" gives
        // "a" from 1 to 2 and "b" from 4 to 5; the empty stretches at 0 and 3 are skipped.
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            keys.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

std::string canonicalPath(std::string_view path)
{
    std::string canonical;
    canonical.reserve(path.size() + 1);
    for (const std::string_view key : splitPath(path))
        canonical.append("/").append(key);
    return canonical;
}

std::string lastKey(std::string_view path)
{
    const std::vector<std::string_view> keys = splitPath(path);
    return keys.empty() ? std::string() : std::string(keys.back());
}

const Variant& descend(const Variant& value, std::string_view path)
{
    const Variant* node = &value;
    // A missing child is a null Variant, whose children are null too, so the walk needs no check.
    // An empty path gives `value` itself.
    for (const std::string_view key : splitPath(path))
        node = &node->child(std::string(key));
    return *node;
}

namespace {

using Entry = const Variant::Map::value_type*;

// Each child's number is looked up once, so that a sort costs its comparisons and not as many walks down the order.
struct Ranked {
    double rank;
    size_t place;
    Entry entry;

    bool operator<(const Ranked& other) const
    {
        // The place settles equal ranks, since neither std::nth_element nor std::sort keeps the
        // order of equals.
        return rank < other.rank || (rank == other.rank && place < other.place);
    }
};

std::vector<Ranked> rankChildren(const Variant& parent, std::string_view orderedBy)
{
    const std::vector<std::string_view> keys = splitPath(orderedBy);
    std::vector<Ranked> ranked;
    ranked.reserve(parent.is_map() ? parent.map().size() : 0);
    for (const auto& entry : parent.map()) {
        const Variant* node = &entry.second;
        for (size_t key = 0; key < keys.size() && !node->is_null(); ++key)
            node = &node->child(std::string(keys[key]));
        const double rank =
            node->is_numeric() ? node->AsDouble().double_value() : -std::numeric_limits<double>::infinity();
        ranked.push_back({rank, ranked.size(), &entry});
    }
    return ranked;
}

} // namespace

std::vector<Entry> orderChildren(const Variant& parent, std::string_view orderedBy)
{
    // The limit is cut to the number of children, so this keeps them all.
    return lastChildren(parent, orderedBy, SIZE_MAX);
}

std::vector<Entry> lastChildren(const Variant& parent, std::string_view orderedBy, size_t limit)
{
    std::vector<Entry> children;
    if (orderedBy.empty()) {
        const size_t count = parent.map().size();
        auto entry = parent.map().begin();
        // Skips to the last `limit` entries: of 10 with a limit of 3, it passes over 7.
        std::advance(entry, count - std::min(limit, count));
        for (; entry != parent.map().end(); ++entry)
            children.push_back(&*entry);
        return children;
    }
    std::vector<Ranked> ranked = rankChildren(parent, orderedBy);
    // Only the last so many are put in order.
    const size_t kept = std::min(limit, ranked.size());
    const auto first = ranked.end() - static_cast<ptrdiff_t>(kept);
    // Moves the highest `kept` ranks behind `first`, unsorted. With 5 children and a limit of 2,
    // `first` is at 3 and just two are sorted. A limit of 0 gives an empty list here, unlike in
    // Read, where 0 means all.
    std::nth_element(ranked.begin(), first, ranked.end());
    std::sort(first, ranked.end());
    children.reserve(kept);
    for (auto entry = first; entry != ranked.end(); ++entry)
        children.push_back(entry->entry);
    return children;
}

} // namespace protocol
