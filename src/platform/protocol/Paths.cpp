#include "platform/protocol/Paths.h"

#include <algorithm>
#include <limits>

namespace protocol {

using firebase::Variant;

std::vector<std::string_view> splitPath(std::string_view path)
{
    constexpr size_t kUsualDepth = 8;
    std::vector<std::string_view> keys;
    keys.reserve(kUsualDepth);
    for (size_t start = 0; start < path.size();) {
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
    for (const std::string_view key : splitPath(path))
        node = &node->child(std::string(key));
    return *node;
}

std::vector<const Variant::Map::value_type*> orderChildren(const Variant& parent, std::string_view orderedBy)
{
    std::vector<const Variant::Map::value_type*> children;
    for (const auto& entry : parent.map())
        children.push_back(&entry);
    if (orderedBy.empty())
        return children;

    const auto rank = [orderedBy](const Variant::Map::value_type* entry) {
        const Variant& number = descend(entry->second, orderedBy);
        return number.is_numeric() ? number.AsDouble().double_value() : -std::numeric_limits<double>::infinity();
    };
    std::stable_sort(children.begin(), children.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
    return children;
}

} // namespace protocol
