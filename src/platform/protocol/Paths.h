#pragma once

#include "platform/protocol/Variant.h"

#include <string>
#include <string_view>
#include <vector>

// How paths name nodes and how queries order them: the rules that both ends must agree on.
namespace protocol {

// The keys of a path. Slashes at the ends and doubled slashes mean nothing.
std::vector<std::string_view> splitPath(std::string_view path);

// A slash before each key, and so the empty text for the root.
std::string canonicalPath(std::string_view path);

// Empty for the root.
std::string lastKey(std::string_view path);

// The node at `path` below `value`; null when there is none.
const firebase::Variant& descend(const firebase::Variant& value, std::string_view path);

// The entries of a map, ascending by the number in their child `orderedBy` and then by key. Entries without such a
// number come first, so they never displace a real score from the end of a list.
std::vector<const firebase::Variant::Map::value_type*> orderChildren(const firebase::Variant& parent,
                                                                     std::string_view orderedBy);
// The last `limit` of them, in the same order, at the cost of a look at each and the sorting of those kept.
std::vector<const firebase::Variant::Map::value_type*> lastChildren(const firebase::Variant& parent,
                                                                    std::string_view orderedBy, size_t limit);

} // namespace protocol
