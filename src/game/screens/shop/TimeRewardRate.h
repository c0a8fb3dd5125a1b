#pragma once

#include "game/data/ItemIndex.h"

#include <cstdint>

// How fast one of the time rewards gathers for a player of some level.
struct TimeRewardRate {
    // Where the reward stands some time after the last claim.
    struct Progress {
        int collected = 0;
        int secondsToNext = 0;
        float percent = 0; // of the running period
    };

    static TimeRewardRate of(ItemIndex item, int playerLevel);
    // No more time than this counts, in seconds.
    static int cap();
    // The seconds that count of those that have passed; none when the clock was set back.
    static int countedSeconds(std::int64_t elapsedMs);

    Progress after(std::int64_t elapsedMs) const;

    int amountPerPeriod = 0;
    int period = 1; // seconds
};
