/*
 * Answers wall and steady time from the machine's clocks, or from stored values once frozen. Tests
 * move those values by hand, and a reset clears them.
 */
#include "platform/engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerMilli = 1'000;

std::atomic<bool> frozen{false};
// Frozen, these are the times themselves; running, the wall value is an offset from the machine's.
std::atomic<int64_t> wallMicros{0};
std::atomic<int64_t> steadyMicros{0};

template <typename MachineClock>
int64_t machineMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(MachineClock::now().time_since_epoch()).count();
}

int64_t toMicros(double seconds)
{
    return std::llround(seconds * kMicrosPerSecond);
}

} // namespace

int64_t Clock::seconds()
{
    return microseconds() / kMicrosPerSecond;
}

int64_t Clock::milliseconds()
{
    return microseconds() / kMicrosPerMilli;
}

int64_t Clock::microseconds()
{
    // Frozen at 1000 and advanced by 2.5 seconds, this gives 1002500000. Running, a shift of 60
    // gives the machine's time plus a minute.
    return wallMicros + (frozen ? 0 : machineMicros<std::chrono::system_clock>());
}

double Clock::steadySeconds()
{
    return static_cast<double>(frozen ? steadyMicros.load() : machineMicros<std::chrono::steady_clock>()) /
           kMicrosPerSecond;
}

void Clock::freezeAt(int64_t epochSeconds)
{
    wallMicros = epochSeconds * kMicrosPerSecond;
    // Steady time is not set here: it goes on from its stored value, which is 0 unless advance has
    // moved it.
    frozen = true;
}

void Clock::advance(double seconds)
{
    wallMicros += toMicros(seconds);
    // Has no effect on steadySeconds until the clock is frozen.
    steadyMicros += toMicros(seconds);
}

void Clock::shiftWallTime(double seconds)
{
    wallMicros += toMicros(seconds);
}

void Clock::reset()
{
    frozen = false;
    wallMicros = 0;
    steadyMicros = 0;
}

} // namespace engine
