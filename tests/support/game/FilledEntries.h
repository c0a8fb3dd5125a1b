#pragma once

#include <gtest/gtest.h>

// Checks that a table of entries that a room above fills at start, as the application's seam and the hooks, holds
// every entry that a blank table lacks: `filled(blank, table)("name", &Table::name)`.
template <class Table>
auto filled(const Table& blank, const Table& table)
{
    return [&blank, &table](const char* name, const auto entry) {
        EXPECT_FALSE(blank.*entry) << name << " is filled before the start-up";
        EXPECT_TRUE(table.*entry) << name << " is not filled";
    };
}
