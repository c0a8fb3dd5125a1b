#pragma once

#include "platform/engine/actions/Action.h"
#include "platform/engine/actions/Easing.h"
#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

#include <functional>
#include <vector>

namespace engine {
class SpriteFrame;
}

// The ready-made actions. Durations are seconds.
//
//     node->runAction(act::sequence({act::delay(1), act::fadeOut(0.3f), act::removeSelf()}));
namespace engine::act {

// --- At once (on the next frame, when run alone)
IntervalAction* call(std::function<void()> callback);
IntervalAction* show();
IntervalAction* hide();
IntervalAction* place(Vec2 position);
IntervalAction* removeSelf();

// --- Over time. Moves add up with each other and with positions set meanwhile.
IntervalAction* delay(float duration);
IntervalAction* moveTo(float duration, Vec2 position);
IntervalAction* moveBy(float duration, Vec2 offset);
IntervalAction* jumpBy(float duration, Vec2 offset, float height, int jumps = 1);
IntervalAction* scaleTo(float duration, float scale);
IntervalAction* scaleTo(float duration, float x, float y);
IntervalAction* scaleBy(float duration, float factor);
// Turns the shorter way round.
IntervalAction* rotateTo(float duration, float degrees);
IntervalAction* rotateBy(float duration, float degrees);
IntervalAction* fadeTo(float duration, int opacity);
IntervalAction* fadeIn(float duration);
IntervalAction* fadeOut(float duration);
IntervalAction* tintTo(float duration, Rgb color);
IntervalAction* blink(float duration, int times);
// Calls `apply` with the progress, 0 to 1.
IntervalAction* tween(float duration, std::function<void(float)> apply);
// For a Sprite: shows the frames in turn and stays on the last.
IntervalAction* animate(std::vector<SpriteFrame> frames, float secondsPerFrame);
// For a ProgressSprite, in percent.
IntervalAction* progressTo(float duration, float to);
IntervalAction* progressFromTo(float duration, float from, float to);
// For a ShatterSprite.
IntervalAction* shatter(float duration);

// --- Easing
IntervalAction* ease(Ease curve, IntervalAction* action);
// Progress t becomes t to the power `rate`; easeOut uses the power 1 / `rate`.
IntervalAction* easeIn(IntervalAction* action, float rate);
IntervalAction* easeOut(IntervalAction* action, float rate);

// --- Combining. Null entries are skipped.
Action* sequence(const std::vector<Action*>& actions);
Action* spawn(const std::vector<Action*>& actions);
Action* repeat(Action* action, unsigned times);
Action* forever(Action* action);

} // namespace engine::act
