#pragma once

#include "service/support/Deployment.h"

#include <gtest/gtest.h>

#include <chrono>

// Where servers share a database, what they count together is counted there in windows that the wall clock marks
// out. Runs `attack`, which answers what it found, and if a window ended while it ran, so that what it counted was
// split between two, runs it once more, wholly in the next: no test waits for room in a window. Each run takes
// addresses, and accounts, of its own.
template <class Attack>
auto inOneWindow(Topology topology, std::chrono::seconds window, const Attack& attack)
{
    const auto windowNow = [window] { return std::chrono::system_clock::now().time_since_epoch() / window; };
    const auto began = windowNow();
    auto found = attack();
    if (topology == Topology::TwoServersOnPostgres && windowNow() != began) {
        const auto again = windowNow();
        found = attack();
        EXPECT_EQ(windowNow(), again) << "the attack took longer than its window";
    }
    return found;
}
