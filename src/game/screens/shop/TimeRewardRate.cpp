/*
 * Works out how much of a time reward has gathered since the last claim. The rate comes from
 * constants looked up by item, and elapsed milliseconds are first cut to whole seconds between
 * zero and the cap.
 */
#include "game/screens/shop/TimeRewardRate.h"

#include "game/data/ResourceManager.h"
#include "game/widgets/ScreenHelpers.h"

#include <algorithm>

namespace {

constexpr int kMsPerSecond = 1000;

} // namespace

TimeRewardRate TimeRewardRate::of(ItemIndex item, int playerLevel)
{
    const auto constant = [item](const char* name) { return ResourceManager::GetConstantInt(formatText(name, item)); };
    const int period =
        constant("DEFAULT_TIME_REWARD_PERIOD_%d") - constant("DELTA_TIME_REWARD_PERIOD_%d") * playerLevel;
    // The period shrinks with the level and is held at one second or more, because after() divides
    // by it.
    return {.amountPerPeriod = constant("DEFAULT_TIME_REWARD_AMOUNT_%d"), .period = std::max(period, 1)};
}

int TimeRewardRate::cap()
{
    return ResourceManager::GetConstantInt("MAX_TIME_REWARD_ACCUMULATIVE_TIME");
}

int TimeRewardRate::countedSeconds(std::int64_t elapsedMs)
{
    return static_cast<int>(std::clamp<std::int64_t>(elapsedMs / kMsPerSecond, 0, cap()));
}

TimeRewardRate::Progress TimeRewardRate::after(std::int64_t elapsedMs) const
{
    const int counted = countedSeconds(elapsedMs);
    const int intoPeriod = counted % period;
    // With 10 per period of 60 seconds, 150 seconds give 20 collected and 30 to go.
    Progress progress{.collected = amountPerPeriod * (counted / period), .secondsToNext = period - intoPeriod};
    // Past the cap, or with the clock set back, the percentage stays 0.
    if (elapsedMs >= 0 && elapsedMs / kMsPerSecond <= cap()) {
        const float fraction = static_cast<float>(elapsedMs % kMsPerSecond) / kMsPerSecond;
        progress.percent = (fraction + static_cast<float>(intoPeriod)) / static_cast<float>(period) * 100;
    }
    return progress;
}
