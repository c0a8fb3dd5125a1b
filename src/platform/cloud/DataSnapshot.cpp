/*
 * A snapshot answers from the value it already holds, so walking down its tree sends no further
 * request.
 */
#include "platform/cloud/DataSnapshot.h"

#include "platform/protocol/Paths.h"

namespace firebase::database {

DataSnapshot::DataSnapshot(std::string key, Variant value, std::string orderedBy)
    : _key(std::move(key)), _value(std::move(value)), _orderedBy(std::move(orderedBy))
{
}

DataSnapshot DataSnapshot::Child(const std::string& path) const
{
    const std::string key = protocol::lastKey(path);
    // When the path yields no last key, the result keeps this node's own.
    return {key.empty() ? _key : key, protocol::descend(_value, path)};
}

std::vector<DataSnapshot> DataSnapshot::children() const
{
    std::vector<DataSnapshot> children;
    // The children are built without an ordering child, so their own children come by key.
    for (const auto* entry : protocol::orderChildren(_value, _orderedBy))
        children.emplace_back(entry->first.text(), entry->second);
    return children;
}

} // namespace firebase::database
