/*
 * Draws all random numbers from one shared Mersenne Twister. The integer draws with exclusions
 * build on the plain one and first verify that a value is left to choose.
 */
#include "game/core/CEnv.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/base/Random.h"

#include <algorithm>
#include <limits>
#include <random>

namespace {

// Seeded at the first draw and never again.
std::mt19937& generator()
{
    static std::mt19937 twister(engine::Random::entropy());
    return twister;
}

bool leavesAValue(int min, int max, const std::vector<int>& excluded)
{
    // The counter is wider than int, so that the loop also ends when max is the largest int.
    for (long long value = min; value <= max; ++value) {
        if (std::ranges::find(excluded, value) == excluded.end())
            return true;
    }
    return false;
}

} // namespace

int CEnv::getRandomNumber(int min, int max)
{
    if (!engine::verify(min <= max))
        return min;
    return std::uniform_int_distribution<int>(min, max)(generator());
}

int CEnv::getRandomNumber(int min, int max, int excluded)
{
    if (!engine::verify(min < max))
        return min;
    // Draws from a range one shorter and lets max stand in for the excluded value. For 1 to 5
    // without 3, it draws 1 to 4 and turns 3 into 5, so 1, 2, 4 and 5 are equally likely.
    const int drawn = getRandomNumber(min, max - 1);
    return drawn == excluded ? max : drawn;
}

int CEnv::getRandomNumber(int min, int max, const std::vector<int>& excluded)
{
    if (!engine::verify(leavesAValue(min, max, excluded)))
        return min;
    // Ends because the check above found at least one allowed value.
    for (;;) {
        const int drawn = getRandomNumber(min, max);
        if (std::ranges::find(excluded, drawn) == excluded.end())
            return drawn;
    }
}

int CEnv::getRandomNumberFast(int min, int max, const std::set<int>& excluded)
{
    const int last = max - static_cast<int>(excluded.size());
    if (!engine::verify(min <= last))
        return min;

    int drawn = getRandomNumber(min, last);
    // Steps over the excluded values, which the set yields in ascending order. For 1 to 5 without
    // 2 and 4, last is 3: a draw of 1 stays, 2 becomes 3, and 3 becomes 4 and then 5.
    for (const int value : excluded) {
        if (drawn < value)
            break;
        ++drawn;
    }
    return drawn;
}

double CEnv::getRandomRealNumber(double min, double max)
{
    return min + (max - min) * std::generate_canonical<double, std::numeric_limits<double>::digits>(generator());
}

engine::Vec2 CEnv::getRandomPosition(const engine::Rect& area)
{
    const int x = getRandomNumber(static_cast<int>(area.minX()), static_cast<int>(area.maxX()));
    const int y = getRandomNumber(static_cast<int>(area.minY()), static_cast<int>(area.maxY()));
    return {static_cast<float>(x), static_cast<float>(y)};
}
