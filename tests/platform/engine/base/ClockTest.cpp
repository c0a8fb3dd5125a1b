/*
 * Checks that the clock can be frozen and moved by hand, and that seeding makes random draws
 * repeatable. Both keep global state, so the clock is given back at the end and each series of
 * draws begins with a seed.
 */
#include "platform/engine/base/Clock.h"
#include "platform/engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace engine;

TEST(Clock, MovesOnlyWhenToldOnceFrozenAndTheWallAloneMaySetBack)
{
    Clock::freezeAt(1'700'000'000);
    const double steady = Clock::steadySeconds();
    EXPECT_EQ(Clock::seconds(), 1'700'000'000);

    Clock::advance(1.5);
    EXPECT_EQ(Clock::milliseconds(), 1'700'000'001'500);
    EXPECT_DOUBLE_EQ(Clock::steadySeconds(), steady + 1.5);

    // One day back from 1,700,000,001.5 is 1,699,913,601.5, and seconds() drops the half. The
    // steady time must not follow, or measured durations could turn negative.
    Clock::shiftWallTime(-86'400);
    EXPECT_EQ(Clock::seconds(), 1'699'913'601);
    EXPECT_DOUBLE_EQ(Clock::steadySeconds(), steady + 1.5);

    Clock::reset();
    EXPECT_GT(Clock::seconds(), 1'700'000'000);
}

TEST(Random, OneSeedRepeatsEveryDraw)
{
    const auto draws = [] {
        // The seed reaches std::rand() as well, which is why it is among the draws. Values in
        // braces are evaluated from left to right, so the order of draws is fixed.
        Random::seed(42);
        return std::vector<double>{double(Random::entropy()), double(Random::between(1, 100)), Random::real(),
                                   double(std::rand())};
    };
    const std::vector<double> first = draws();
    EXPECT_EQ(draws(), first);
    Random::seed(43);
    EXPECT_NE(Random::entropy(), first[0]);
    for (int i = 0; i < 100; ++i) {
        // The bounds are given the wrong way round on purpose and still mean 1 to 3.
        EXPECT_GE(Random::between(3, 1), 1);
        EXPECT_LE(Random::between(3, 1), 3);
        EXPECT_LT(Random::real(2, 4), 4);
    }
}
