#pragma once

#include <boost/pfr/core.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

// One entry of a table that a room above fills at start (the application's seam, the hooks), by name, and whether it
// is filled.
struct TableEntry {
    std::string_view name;
    bool filled;
};

// The names of a table's entries that nobody filled. The list must name every field of the table: one that a new
// entry left out fails to build here, so that the start-up's check cannot miss it.
template <class Table, std::size_t Count>
std::vector<std::string_view> emptyEntries(const TableEntry (&entries)[Count])
{
    static_assert(Count == boost::pfr::tuple_size_v<Table>, "the list of the table's entries misses one");
    std::vector<std::string_view> empty;
    for (const TableEntry& entry : entries) {
        if (!entry.filled)
            empty.push_back(entry.name);
    }
    return empty;
}
