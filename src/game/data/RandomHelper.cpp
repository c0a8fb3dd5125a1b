/*
 * Holds one generator of each width for the whole process and draws integers from the narrower.
 */
#include "game/data/RandomHelper.h"

#include "platform/engine/base/Random.h"

std::mt19937& RandomHelper::getEngine()
{
    static std::mt19937 generator(engine::Random::entropy());
    return generator;
}

std::mt19937_64& RandomHelper::getEngine64()
{
    static std::mt19937_64 generator(engine::Random::entropy());
    return generator;
}

int RandomHelper::between(int low, int high)
{
    // Needs low <= high; otherwise the distribution's behaviour is undefined.
    return std::uniform_int_distribution(low, high)(getEngine());
}
