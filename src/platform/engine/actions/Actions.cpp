/*
 * Builds the ready-made actions from a few shared pieces. change reads a state from the node at
 * the start and applies a function of that state and the progress; drive is the same without a
 * state, and travel adds the bookkeeping for movement. The factories therefore only say what a
 * node is like at a given progress, while IntervalAction keeps the time. Eased wraps another
 * action and bends the progress on its way in. Actions of length 0 apply once, with progress 1, at
 * their first step.
 */
#include "platform/engine/actions/Actions.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/ProgressSprite.h"
#include "platform/engine/scene/ShatterSprite.h"

#include <algorithm>

namespace engine::act {

namespace {

// An interval action made of two functions. `begin` reads what the node is like when the action starts; `apply` gets
// that state, which it may change, with each progress.
template <class Target, class Begin, class Apply>
class Change final : public IntervalAction {
public:
    Change(float duration, Begin begin, Apply apply)
        : IntervalAction(duration), begin_(std::move(begin)), apply_(std::move(apply))
    {
    }

    // The copy carries over node_ and state_ as well, which hold old values until start replaces
    // them.
    Action* clone() const override { return make<Change>(*this); }

    void start(Node* target) override
    {
        IntervalAction::start(target);
        // Null when the node is of another kind, such as a plain Node under progressTo. update
        // then does nothing, though the action still runs its full length.
        node_ = dynamic_cast<Target*>(target);
        if (verify(node_))
            state_ = begin_(*node_);
    }

    void update(float progress) override
    {
        if (node_)
            apply_(*node_, state_, progress);
    }

private:
    Begin begin_;
    Apply apply_;
    Target* node_ = nullptr;
    // Its type is whatever begin_ returns, which must therefore be default-constructible.
    std::invoke_result_t<Begin, Target&> state_{};
};

template <class Target = Node, class Begin, class Apply>
IntervalAction* change(float duration, Begin begin, Apply apply)
{
    return make<Change<Target, Begin, Apply>>(duration, std::move(begin), std::move(apply));
}

// A change that does not depend on how the node started.
template <class Target = Node, class Apply>
IntervalAction* drive(float duration, Apply apply)
{
    // change needs a state to store, so an unused 0 serves as one.
    return change<Target>(
        duration, [](Target&) { return 0; },
        [apply = std::move(apply)](Target& node, int, float t) { apply(node, t); });
}

// Follows `path` (an offset from the start, given the whole way to go) and keeps whatever else moved the node.
template <class Way, class Path>
IntervalAction* travel(float duration, Way way, Path path)
{
    // lastSet is where this action last put the node; any distance from there is the work of
    // something else.
    struct Journey {
        Vec2 start, end, lastSet;
    };
    const auto begin = [way](Node& node) {
        const Vec2 here = node.getPosition();
        return Journey{here, way(here), here};
    };
    return change(duration, begin, [path](Node& node, Journey& journey, float t) {
        // If a move from 0 to 100 has set 40 and the node is now at 45, start and end become 5 and
        // 105. Two moves running on one node thus add up.
        const Vec2 pushed = node.getPosition() - journey.lastSet;
        journey.start += pushed;
        journey.end += pushed;
        // The last step takes end itself, so neither rounding nor the shape of the path can shift
        // the goal.
        journey.lastSet = t == 1 ? journey.end : journey.start + path(journey.end - journey.start, t);
        node.setPosition(journey.lastSet);
    });
}

Vec2 straight(Vec2 way, float t)
{
    return way * t;
}
Vec2 scaleOf(Node& node)
{
    return {node.getScaleX(), node.getScaleY()};
}
float rotationOf(Node& node)
{
    return node.getRotation();
}

// Runs another interval action along a bent progress.
class Eased final : public IntervalAction {
public:
    // The length is read from the inner action here, so a later setDuration on that one changes
    // nothing. Its own clock is not used, as only its update is called.
    Eased(IntervalAction* inner, std::function<float(float)> curve)
        : IntervalAction(inner->getDuration()), inner_(inner), curve_(std::move(curve))
    {
    }

    Action* clone() const override
    {
        // The copied Ref still points to the same inner action. Without a clone of it, two nodes
        // would share one start state and one target.
        auto* copy = make<Eased>(*this);
        copy->inner_ = static_cast<IntervalAction*>(inner_->clone());
        return copy;
    }

    void start(Node* target) override
    {
        IntervalAction::start(target);
        inner_->start(target);
    }

    void stop() override
    {
        inner_->stop();
        IntervalAction::stop();
    }

    // travel and blink test for a progress of exactly 1, so a curve has to map 1 to 1 for them to
    // end properly.
    void update(float progress) override { inner_->update(curve_(progress)); }

private:
    Ref<IntervalAction> inner_;
    std::function<float(float)> curve_;
};

} // namespace

IntervalAction* call(std::function<void()> callback)
{
    return drive(0, [callback = std::move(callback)](Node&, float) {
        // An empty function is allowed; calling it would throw.
        if (callback)
            callback();
    });
}

IntervalAction* show()
{
    return drive(0, [](Node& node, float) { node.setVisible(true); });
}

IntervalAction* hide()
{
    return drive(0, [](Node& node, float) { node.setVisible(false); });
}

IntervalAction* place(Vec2 position)
{
    return drive(0, [position](Node& node, float) { node.setPosition(position); });
}

IntervalAction* removeSelf()
{
    // The node goes away in the middle of its own step; the Ref in ActionRunner::tick keeps it
    // alive until that step is over.
    return drive(0, [](Node& node, float) { node.removeFromParent(); });
}

IntervalAction* delay(float duration)
{
    return drive(duration, [](Node&, float) {});
}

IntervalAction* moveTo(float duration, Vec2 position)
{
    // The goal is a fixed point, but a push from elsewhere during the move shifts it by the same
    // amount.
    return travel(
        duration, [position](Vec2) { return position; }, straight);
}

IntervalAction* moveBy(float duration, Vec2 offset)
{
    return travel(
        duration, [offset](Vec2 from) { return from + offset; }, straight);
}

IntervalAction* jumpBy(float duration, Vec2 offset, float height, int jumps)
{
    const auto hop = [height, jumps](Vec2 way, float t) {
        // Each hop is a parabola that is 0 at both ends and 1 in the middle. With 2 jumps and a
        // height of 50, t = 0.25 gives phase 0.5 and the full 50, and t = 0.5 gives phase 0, back
        // on the line.
        const float phase = std::fmod(t * float(jumps), 1.0f);
        return way * t + Vec2{0, height * 4 * phase * (1 - phase)};
    };
    return travel(
        duration, [offset](Vec2 from) { return from + offset; }, hop);
}

IntervalAction* scaleTo(float duration, float scale)
{
    return scaleTo(duration, scale, scale);
}

IntervalAction* scaleTo(float duration, float x, float y)
{
    return change(duration, scaleOf, [x, y](Node& node, Vec2 from, float t) {
        node.setScale(std::lerp(from.x, x, t), std::lerp(from.y, y, t));
    });
}

IntervalAction* scaleBy(float duration, float factor)
{
    return change(duration, scaleOf, [factor](Node& node, Vec2 from, float t) {
        // The factor applies to the scale at the start: from 2 with factor 3, halfway gives 2 * 2
        // = 4 and the end gives 6.
        const Vec2 scale = from * std::lerp(1.0f, factor, t);
        node.setScale(scale.x, scale.y);
    });
}

IntervalAction* rotateTo(float duration, float degrees)
{
    return change(duration, rotationOf, [degrees](Node& node, float from, float t) {
        // remainder brings the difference to between -180 and 180, so the node turns the shorter
        // way. From 350 to 10 it is 20, so the turn begins at -10, the same angle as 350, and ends
        // at exactly 10.
        node.setRotation(degrees - std::remainder(degrees - from, 360.0f) * (1 - t));
    });
}

IntervalAction* rotateBy(float duration, float degrees)
{
    // Unlike rotateTo, this keeps whole turns: 720 spins the node twice.
    return change(duration, rotationOf,
                  [degrees](Node& node, float from, float t) { node.setRotation(from + degrees * t); });
}

IntervalAction* fadeTo(float duration, int opacity)
{
    // Kept as a float so that the steps in between are rounded only once, when they are set.
    const auto begin = [](Node& node) { return float(node.getOpacity()); };
    return change(duration, begin, [opacity](Node& node, float from, float t) {
        node.setOpacity(int(std::lround(std::lerp(from, float(opacity), t))));
    });
}

IntervalAction* fadeIn(float duration)
{
    return fadeTo(duration, 255);
}

IntervalAction* fadeOut(float duration)
{
    return fadeTo(duration, 0);
}

IntervalAction* tintTo(float duration, Rgb color)
{
    const auto begin = [](Node& node) { return Rgba(node.getColor()); };
    return change(duration, begin, [color](Node& node, Rgba from, float t) {
        // Clamped so that an ease that overshoots holds the goal color and does not run past it.
        node.setColor(from.lerp(color, std::clamp(t, 0.0f, 1.0f)).rgb());
    });
}

IntervalAction* blink(float duration, int times)
{
    const auto begin = [](Node& node) { return node.isVisible(); };
    return change(duration, begin, [times](Node& node, bool wasVisible, float t) {
        // Each cycle is hidden in its first half and visible in its second: with 2 times, t = 0.1
        // gives 0.2, hidden, and t = 0.3 gives 0.6, visible. The end restores what the node was at
        // the start.
        node.setVisible(t == 1 ? wasVisible : std::fmod(t * float(times), 1.0f) >= 0.5f);
    });
}

IntervalAction* tween(float duration, std::function<void(float)> apply)
{
    return drive(duration, [apply = std::move(apply)](Node&, float t) { apply(t); });
}

IntervalAction* animate(std::vector<SpriteFrame> frames, float secondsPerFrame)
{
    // Taken before the vector is moved into the function below, after which its size could not be
    // relied on.
    const int count = int(frames.size());
    return drive<Sprite>(float(count) * secondsPerFrame, [count, frames = std::move(frames)](Sprite& sprite, float t) {
        // Of 4 frames, t = 0.6 picks index 2; t = 1 would give 4 and is held at 3. An empty list
        // has length 0 and sets nothing.
        if (count > 0)
            sprite.setFrame(frames[std::size_t(std::clamp(int(t * float(count)), 0, count - 1))]);
    });
}

IntervalAction* progressTo(float duration, float to)
{
    const auto begin = [](ProgressSprite& sprite) { return sprite.getPercent(); };
    return change<ProgressSprite>(duration, begin, [to](ProgressSprite& sprite, float from, float t) {
        sprite.setPercent(std::lerp(from, to, t));
    });
}

IntervalAction* progressFromTo(float duration, float from, float to)
{
    // The sprite's percentage at the start is not read, so it jumps to this range at the first
    // step.
    return drive<ProgressSprite>(
        duration, [from, to](ProgressSprite& sprite, float t) { sprite.setPercent(std::lerp(from, to, t)); });
}

IntervalAction* shatter(float duration)
{
    return drive<ShatterSprite>(duration, [](ShatterSprite& sprite, float t) { sprite.setProgress(t); });
}

IntervalAction* ease(Ease curve, IntervalAction* action)
{
    return make<Eased>(action, [curve](float t) { return applyEase(curve, t); });
}

IntervalAction* easeIn(IntervalAction* action, float rate)
{
    // With a rate of 2, half the time covers a quarter of the way.
    return make<Eased>(action, [rate](float t) { return std::pow(t, rate); });
}

IntervalAction* easeOut(IntervalAction* action, float rate)
{
    // The inverse power makes the start fast: a rate of 2 becomes 0.5, so a quarter of the time
    // covers half the way. The rate must not be 0.
    return easeIn(action, 1 / rate);
}

} // namespace engine::act
