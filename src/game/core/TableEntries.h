#pragma once

#include <boost/pfr/core.hpp>

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

// Whether an entry of a table that a room above fills at start (the application's seam, the hooks) is filled: a
// function or a pointer that is set, or a number above 0.
template <class Entry>
bool isEntryFilled(const Entry& entry)
{
    if constexpr (std::is_arithmetic_v<Entry>)
        return entry > 0;
    else
        return static_cast<bool>(entry);
}

// The names of a table's entries that nobody filled. `names` names every field of the table, in the order of the
// fields: a list that misses one fails to build here, so that the start-up's check cannot miss it.
template <class Table, std::size_t Count>
std::vector<std::string_view> emptyEntries(const Table& table, const std::string_view (&names)[Count])
{
    static_assert(Count == boost::pfr::tuple_size_v<Table>, "the list of the table's entries misses one");
    std::vector<std::string_view> empty;
    boost::pfr::for_each_field(table, [&](const auto& entry, std::size_t index) {
        if (!isEntryFilled(entry))
            empty.push_back(names[index]);
    });
    return empty;
}
