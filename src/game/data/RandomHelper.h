#pragma once

#include <random>

// The random engines of the reward draws, apart from the game's own random numbers. Each is seeded on first use.
class RandomHelper {
public:
    static std::mt19937& getEngine();
    static std::mt19937_64& getEngine64();

    // Uniform, with both bounds included, from the 32-bit engine.
    static int between(int low, int high);
};
