#pragma once

namespace engine {

// Sixty steps of 1/60 s add up to a hair under a second; a wait that is this close to its end is over.
constexpr float kTimeTolerance = 1e-4f;

} // namespace engine
