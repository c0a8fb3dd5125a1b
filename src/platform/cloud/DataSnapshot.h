#pragma once

#include "platform/protocol/Variant.h"

#include <string>
#include <vector>

namespace firebase::database {

// The value of one database node at the moment it was read. An absent node has a null value and still its key.
class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, Variant value, std::string orderedBy = {});

    // The last element of the node's path.
    const char* key() const { return _key.c_str(); }
    const std::string& key_string() const { return _key; }
    const Variant& value() const { return _value; }
    bool exists() const { return !_value.is_null(); }

    // `path` may hold slashes.
    DataSnapshot Child(const std::string& path) const;
    bool HasChild(const std::string& path) const { return Child(path).exists(); }
    bool has_children() const { return children_count() > 0; }
    size_t children_count() const { return _value.map().size(); }
    // In the query's order: ascending by the ordering child if there is one, then by key.
    std::vector<DataSnapshot> children() const;

private:
    std::string _key;
    Variant _value;
    std::string _orderedBy;
};

} // namespace firebase::database
