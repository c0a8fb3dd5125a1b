/*
 * Keeps the clock of fixed-length actions and turns elapsed time into progress for update.
 */
#include "platform/engine/actions/Action.h"

#include "platform/engine/actions/Tolerance.h"

#include <algorithm>
#include <limits>

namespace engine {

float Action::getDuration() const
{
    return std::numeric_limits<float>::infinity();
}

void IntervalAction::start(Node* target)
{
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

float IntervalAction::step(float dt)
{
    elapsed_ += dt;
    // A 1-second action at 0.9 that is stepped by 0.3 gets progress 1 and leaves 0.2 over. A
    // length of 0 is done at its first step, so the division below is not reached.
    done_ = elapsed_ >= duration_ - kTimeTolerance;
    const float leftOver = std::clamp(elapsed_ - duration_, 0.0f, dt);
    update(done_ ? 1 : elapsed_ / duration_);
    return leftOver;
}

} // namespace engine
