#pragma once

#include "service/store/Change.h"

#include <set>
#include <span>
#include <string_view>

namespace service {

class SqlConnection;

// The database's tree of values, stored as one row for each plain value under its whole path. A subtree is then a
// range of rows, and a parent without children is simply not there. Paths are canonical.
class Tree {
public:
    // The child by which best lists are indexed, and the longest top list that the index serves.
    static constexpr std::string_view kIndexedChild = "score";
    static constexpr size_t kMaxIndexedLimit = 1000;

    explicit Tree(SqlConnection& sql) : _sql(sql) {}

    // Both throw a Refusal for a subtree too large to send.
    firebase::Variant read(const std::string& path);
    // The last `limit` children in the order of protocol::orderChildren. A best list, which is ordered by "score",
    // comes from an index, and costs the same however long it is.
    firebase::Variant readLast(const std::string& path, const std::string& orderedBy, size_t limit);

    void apply(std::span<const Change> changes);

    // How many bytes of paths and values reads have taken from the database so far.
    size_t bytesRead() const { return _bytesRead; }

    // What a node and all below it take: the bytes of each value's path and text.
    size_t bytesWithin(const std::string& path);

private:
    bool overwrite(const Change::Leaf& leaf);
    void insert(const Change::Leaf& leaf);
    void removeValuesAbove(std::string_view path, std::set<std::string_view>& cleared);

    SqlConnection& _sql;
    size_t _bytesRead = 0;
};

} // namespace service
