#pragma once

#include <cstdint>

namespace engine {

// The one source of chance under everything. Generators take their seed from entropy() wherever they would ask the
// system's random device, so that one call of seed() makes a whole run repeatable. Not for secrets.
class Random {
public:
    static uint32_t entropy();
    // Makes entropy(), the draws below and the C library's rand() repeatable.
    static void seed(uint32_t value);

    // Draws for effects and other things that need no generator of their own. Both bounds are included.
    static int between(int low, int high);
    // Uniform in [low, high).
    static float real(float low = 0.0f, float high = 1.0f);
};

} // namespace engine
