/*
 * Two generators sit behind one mutex: an optional seeded one that stands in for the system's
 * random device, and one for effects draws, which seed() reseeds from the first.
 */
#include "platform/engine/base/Random.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>

namespace engine {
namespace {

std::mutex mutex;
std::optional<std::mt19937> seededEntropy;

std::mt19937& effectsGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

uint32_t Random::entropy()
{
    const std::scoped_lock lock(mutex);
    return seededEntropy ? static_cast<uint32_t>((*seededEntropy)()) : std::random_device{}();
}

void Random::seed(uint32_t value)
{
    const std::scoped_lock lock(mutex);
    seededEntropy.emplace(value);
    // Uses up the first number of the new sequence, so a following entropy() gets the second.
    effectsGenerator().seed((*seededEntropy)());
    std::srand(value);
}

int Random::between(int low, int high)
{
    const std::scoped_lock lock(mutex);
    // The distribution requires its bounds in order; between(5, 1) draws from 1 to 5.
    return std::uniform_int_distribution<int>(std::min(low, high), std::max(low, high))(effectsGenerator());
}

float Random::real(float low, float high)
{
    const std::scoped_lock lock(mutex);
    return low + (high - low) * std::uniform_real_distribution<float>()(effectsGenerator());
}

} // namespace engine
