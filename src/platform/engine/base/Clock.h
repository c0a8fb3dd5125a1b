#pragma once

#include <cstdint>

namespace engine {

// The one source of time under everything. It follows the machine's clocks until a test takes it over; from then on
// it moves only when told to. Safe on any thread.
class Clock {
public:
    // Wall time since the epoch.
    static int64_t seconds();
    static int64_t milliseconds();
    static int64_t microseconds();

    // Time for measuring intervals: it never jumps with the wall clock.
    static double steadySeconds();

    // Stops the clock at a wall time.
    static void freezeAt(int64_t epochSeconds);
    // Lets time pass on a frozen clock.
    static void advance(double seconds);
    // Sets the wall time on or back, as a user would; steady time stays.
    static void shiftWallTime(double seconds);
    // Back to the machine's clocks.
    static void reset();
};

} // namespace engine
