/*
 * Checks the arithmetic of a reward that grows by a fixed amount per whole period, up to a cap on
 * the time that counts.
 */
#include "game/screens/shop/TimeRewardRate.h"

#include "support/game/DrivenGame.h"

#include <gtest/gtest.h>

using TimeRewardRateTest = DrivenGame;

TEST_F(TimeRewardRateTest, CountsWholePeriodsBetweenTheClaimAndTheCap)
{
    run("wait 0.1");
    const TimeRewardRate rate{.amountPerPeriod = 10, .period = 100};
    // The cap is in seconds. Time past it is ignored: capMs plus 50.5 s still yields cap / 100
    // periods of 10 each, which is cap / 10, with no part of a next period.
    const std::int64_t capMs = TimeRewardRate::cap() * std::int64_t{1000};
    const struct {
        std::int64_t elapsedMs;
        int collected;
        // Rounded up: at 99.5 s of a 100 s period half a second is left, which shows as 1.
        int secondsToNext;
        float percent;
    } cases[] = {
        {-500'500, 0, 100, 0}, // the clock was set back
        {99'500, 0, 1, 99.5f},
        {100'000, 10, 100, 0},
        {capMs + 50'500, TimeRewardRate::cap() / 10, 100, 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.elapsedMs);
        const TimeRewardRate::Progress progress = rate.after(expected.elapsedMs);
        EXPECT_EQ(progress.collected, expected.collected);
        EXPECT_EQ(progress.secondsToNext, expected.secondsToNext);
        EXPECT_FLOAT_EQ(progress.percent, expected.percent);
    }

    // No level is so high that the period vanishes.
    EXPECT_EQ(TimeRewardRate::of(ItemId::Gold, 100'000).period, 1);
}
