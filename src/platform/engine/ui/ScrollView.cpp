/*
 * Turns touches, wheel notches and calls from code into one scroll offset, and shifts the inner
 * container by it. Touches come in through followTouch, which measures a drag and on release
 * either starts a timed trip to a resting place or leaves the speed for a glide. An update then
 * advances at most one of drag, trip, glide and rest, in that order of priority. The offset
 * changes only in moveTo, which places the container and fires the events. Callbacks may call back
 * into the view, so state is stored before they run.
 */
#include "platform/engine/ui/ScrollView.h"

#include "platform/engine/actions/Easing.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine::ui {
namespace {

// A finger may wander this far and still tap.
constexpr float kDragThreshold = 12;
// Past an end the content follows the finger only by this share.
constexpr float kOverscrollShare = 0.4f;
// Speeds are points a second; frictions are the rate at which a glide's speed decays.
constexpr float kFriction = 3.2f;
constexpr float kOverscrollFriction = 40;
constexpr float kRestSpeed = 25;
constexpr float kMaxSpeed = 6000;
constexpr float kSpeedSmoothing = 0.4f;
constexpr float kSettleSeconds = 0.3f;
constexpr float kWheelStep = 130;
constexpr float kWheelSeconds = 0.18f;

constexpr float kBarSeconds = 0.8f;
constexpr float kBarFadeSeconds = 0.3f;
constexpr float kBarMargin = 3;
constexpr float kMinBarLength = 32;
constexpr float kBarOpacity = 110;

} // namespace

ScrollView::ScrollView()
{
    setClipsToBounds(true);
    setTouchEnabled(true);
    setUp();
}

ScrollView::ScrollView(const ScrollView& other) : Layout(other), options_(other.options_), onScroll_(other.onScroll_)
{
    // The container must exist before setInnerSize touches it. The offset is not copied, so a copy
    // starts at 0.
    setUp();
    setInnerSize(other.wantedInnerSize_);
}

void ScrollView::setUp()
{
    inner_ = make<Layout>();
    addPart(inner_, 0);
    // The listener captures this view, so a copy has to register its own.
    listen<WheelListener>()->onWheel = [this](Vec2 world, Vec2 notches) { return turnWheel(world, notches); };
}

void ScrollView::copyPropertiesFrom(const Widget& other)
{
    Layout::copyPropertiesFrom(other);
    if (const auto* view = dynamic_cast<const ScrollView*>(&other)) {
        options_ = view->options_;
        setInnerSize(view->wantedInnerSize_);
    }
}

void ScrollView::removeChild(Node* child, bool cleanUp)
{
    inner_->removeChild(child, cleanUp);
}

void ScrollView::removeAllChildren(bool cleanUp)
{
    inner_->removeAllChildren(cleanUp);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit()
{
    // A finger kept here would make followTouch turn away later touches with another id once the
    // view is back in a scene.
    finger_.reset();
    dragging_ = false;
    stopScrolling();
    Layout::onExit();
}

// --- Sizes and places

void ScrollView::setDirection(Direction direction)
{
    options_.direction = direction;
    placeInner();
}

void ScrollView::setInnerSize(Size size)
{
    // The wanted size is kept apart from the one applied. A wanted height of 300 becomes 400 in a
    // view 400 high, and is 300 again once the view shrinks to 200.
    wantedInnerSize_ = size;
    inner_->setSize({std::max(size.width, getSize().width), std::max(size.height, getSize().height)});
    placeInner();
}

void ScrollView::onSizeChanged()
{
    setInnerSize(wantedInnerSize_);
}

float ScrollView::getMaxScrollOffset() const
{
    return along(getInnerSize()) - along(getSize());
}

float ScrollView::clamped(float offset) const
{
    // std::clamp needs a maximum of at least 0, which setInnerSize provides by making the
    // container no smaller than the view.
    return std::clamp(offset, 0.f, getMaxScrollOffset());
}

void ScrollView::placeInner()
{
    // The y axis points up, so offset 0 puts the container's top at the view's top. With a view of
    // 400 and a container of 1000, y goes from -600 at offset 0 to 0 at offset 600.
    const float top = getSize().height - getInnerSize().height;
    inner_->setPosition(isHorizontal() ? Vec2(-offset_, top) : Vec2(0, top + offset_));
}

void ScrollView::moveTo(float offset)
{
    const float before = std::exchange(offset_, offset);
    if (offset == before)
        return;
    placeInner();

    // The events compare the old offset with the new one, so each is fired on crossing an end, not
    // while staying beyond it. A move from 5 to -3 fires Scrolling, then ReachedTop, then
    // BouncedTop.
    const float end = getMaxScrollOffset();
    fire(Event::Scrolling);
    if (offset <= 0 && before > 0)
        fire(isHorizontal() ? Event::ReachedLeft : Event::ReachedTop);
    if (offset >= end && before < end)
        fire(isHorizontal() ? Event::ReachedRight : Event::ReachedBottom);
    if (offset < 0 && before >= 0)
        fire(isHorizontal() ? Event::BouncedLeft : Event::BouncedTop);
    if (offset > end && before <= end)
        fire(isHorizontal() ? Event::BouncedRight : Event::BouncedBottom);
}

void ScrollView::fire(Event event)
{
    // A copy is called, so that a callback which sets another one does not destroy the function it
    // is running in.
    if (const ScrollCallback callback = onScroll_)
        callback(this, event);
}

// --- Scrolling by code

void ScrollView::jumpToOffset(float offset)
{
    refreshContent();
    stopScrolling();
    moveTo(clamped(offset));
}

void ScrollView::scrollToOffset(float offset, float seconds)
{
    if (seconds <= 0) {
        jumpToOffset(offset);
        return;
    }
    refreshContent();
    velocity_ = 0;
    // The start may lie past an end while the target is clamped, which is how an overscrolled view
    // comes back.
    trip_ = Trip{offset_, clamped(offset), seconds, 0};
}

void ScrollView::jumpToPercent(float percent)
{
    scrollToPercent(percent, 0);
}

void ScrollView::scrollToPercent(float percent, float seconds)
{
    refreshContent();
    // The percentage is not limited here; 150 ends up at the far end through clamped.
    scrollToOffset(getMaxScrollOffset() * percent / 100, seconds);
}

void ScrollView::stopScrolling()
{
    velocity_ = 0;
    trip_.reset();
}

// --- Scrolling by hand

// Grows as the finger moves the way that raises the scroll offset.
float ScrollView::fingerOffset(Vec2 world) const
{
    // Measured in the view and not in the container, which moves along with the finger.
    const Vec2 local = toLocal(world);
    return isHorizontal() ? -local.x : local.y;
}

// A widget that does not swallow touches brings each event here twice: from itself, and through the view's own
// listener. So every step must be harmless when repeated.
bool ScrollView::followTouch(TouchPhase phase, const Touch& touch)
{
    // One finger is followed at a time. A repeated Began matches finger_ and falls through to the
    // last return; a repeated end finds finger_ empty and leaves at the id check.
    if (phase == TouchPhase::Began && !finger_) {
        finger_ = touch.id;
        dragging_ = false;
        if (isTouchEnabled())
            stopScrolling();
        onTap(phase, touch.location);
    } else if (finger_ != touch.id) {
        return false;
    } else if (phase == TouchPhase::Moved) {
        drag(touch);
    } else if (phase != TouchPhase::Began) {
        const bool dragged = std::exchange(dragging_, false);
        finger_.reset();
        // A plain tap lets go too, because its Began may have stopped a bounce halfway or a glide
        // between two resting places. A timed scroll started since then is left to run.
        if (isTouchEnabled() && (dragged || !trip_))
            letGo();
        if (!dragged && phase == TouchPhase::Ended)
            onTap(phase, touch.location);
        return dragged;
    }
    return dragging_;
}

void ScrollView::onTouch(TouchPhase phase, const Touch& touch)
{
    followTouch(phase, touch);
}

void ScrollView::drag(const Touch& touch)
{
    const float finger = fingerOffset(touch.location);
    if (!dragging_) {
        const float travelled = finger - fingerOffset(touch.start);
        if (!isTouchEnabled() || getDirection() == Direction::None || std::abs(travelled) < kDragThreshold)
            return;
        dragging_ = true;
        trip_.reset();
        // The drag counts from where the threshold was crossed, so the content does not leap by 12
        // points. A finger that has gone from 100 to 115 gets 112 here, and so a first step of 3.
        lastFingerOffset_ = finger - travelled + std::copysign(kDragThreshold, travelled);
    }
    const float step = finger - std::exchange(lastFingerOffset_, finger);
    draggedThisFrame_ += step;
    // Only the part beyond the end is slowed. From offset 10 a step of -30 aims at -20 and lands
    // on -8; a further step of -10 is slowed whole and lands on -12.
    const bool isPastEnd = offset_ + step != clamped(offset_ + step);
    if (!options_.bounces)
        moveTo(clamped(offset_ + step));
    else if (isPastEnd && offset_ == clamped(offset_))
        moveTo(clamped(offset_ + step) + (offset_ + step - clamped(offset_ + step)) * kOverscrollShare);
    else
        moveTo(offset_ + step * (isPastEnd ? kOverscrollShare : 1));
}

void ScrollView::letGo()
{
    draggedThisFrame_ = 0;
    // A speed v that decays at the rate k still covers v / k, so 640 points a second would carry
    // the view 200 further. With no resting place and the offset within the ends, the velocity
    // stays for glide to use up.
    if (const std::optional<float> rest = snapOffset(offset_ + velocity_ / kFriction))
        scrollToOffset(*rest, kSettleSeconds);
    else if (offset_ != clamped(offset_))
        scrollToOffset(offset_, kSettleSeconds);
}

bool ScrollView::turnWheel(Vec2 world, Vec2 notches)
{
    if (!acceptsTouchAt(world) || dragging_ || getDirection() == Direction::None || getMaxScrollOffset() == 0)
        return false;
    // Counting from the target of a running trip lets quick notches add up: two of 130 from offset
    // 0 aim at 260.
    const float from = trip_ ? trip_->to : offset_;
    const float step = (notches.x - notches.y) * kWheelStep;
    // With resting places 300 apart and the nearest one taken, a step from 300 reaches 430, which
    // still rests at 300, so the loop goes on to 560, which rests at 600. Passing an end stops the
    // loop.
    float to = from + step;
    // A snapping list moves on by at least one item, however large.
    while (step != 0 && to == clamped(to) && snapOffset(to) && snapOffset(to) == snapOffset(from))
        to += std::copysign(kWheelStep, step);
    scrollToOffset(snapOffset(to).value_or(to), kWheelSeconds);
    return true;
}

// --- Each frame

void ScrollView::update(float dt)
{
    // The size comes first, since the ends that the steps below clamp to depend on it.
    refreshContent();
    barSecondsLeft_ = isScrolling() ? kBarSeconds : std::max(0.f, barSecondsLeft_ - dt);
    if (dragging_) {
        // Drags are gathered between frames and smoothed: a steady 500 points a second reads as
        // 200 after one frame and 320 after two. A finger held still adds 0, so its speed fades
        // and letting go throws nothing.
        if (dt > 0)
            velocity_ += (std::exchange(draggedThisFrame_, 0.f) / dt - velocity_) * kSpeedSmoothing;
        velocity_ = std::clamp(velocity_, -kMaxSpeed, kMaxSpeed);
    } else if (trip_) {
        travel(dt);
    } else if (velocity_ != 0) {
        glide(dt);
    } else if (!finger_) {
        // The content may have shrunk. Waiting until now lets a list be emptied and refilled without losing its place.
        moveTo(clamped(offset_));
    }
}

void ScrollView::glide(float dt)
{
    const float next = offset_ + velocity_ * dt;
    const bool isPastEnd = next != clamped(next);
    velocity_ *= std::exp(-(isPastEnd ? kOverscrollFriction : kFriction) * dt);
    if (std::abs(velocity_) < kRestSpeed || (isPastEnd && !options_.bounces))
        velocity_ = 0;
    // Taken before moveTo, whose callbacks may change the velocity.
    const bool ended = velocity_ == 0;
    moveTo(options_.bounces ? next : clamped(next));
    // A glide that dies past an end does not report Settled yet; the trip back does so on arrival.
    if (ended && offset_ != clamped(offset_))
        scrollToOffset(offset_, kSettleSeconds);
    else if (ended)
        fire(Event::Settled);
}

void ScrollView::travel(float dt)
{
    trip_->elapsed += dt;
    // Worked on as a copy, because a callback fired by moveTo may stop the scroll and so empty
    // trip_.
    const Trip trip = *trip_;
    if (trip.elapsed < trip.seconds) {
        moveTo(std::lerp(trip.from, trip.to, applyEase(Ease::CubicOut, trip.elapsed / trip.seconds)));
        return;
    }
    // Cleared before the callbacks run, so that a trip started by one of them survives.
    trip_.reset();
    moveTo(trip.to);
    fire(Event::Settled);
}

void ScrollView::drawTree(Renderer& renderer, const DrawState& state)
{
    Layout::drawTree(renderer, state);
    if (!options_.showsBar || options_.barWidth <= 0 || barSecondsLeft_ == 0 || getMaxScrollOffset() == 0)
        return;

    const float view = along(getSize());
    // A view of 400 on a container of 1000 gets a bar of 160, which travels the other 240 as the
    // offset goes from 0 to 600.
    const float length = std::max(kMinBarLength, view * view / along(getInnerSize()));
    const float start = (view - length) * clamped(offset_) / getMaxScrollOffset();
    const float width = options_.barWidth;
    const Rect bar = isHorizontal() ? Rect(start, kBarMargin, length, width)
                                    : Rect(getSize().width - width - kBarMargin, view - start - length, width, length);
    // The bar keeps its full opacity until 0.3 seconds are left, then fades evenly to nothing.
    renderer.fillRect(bar, {colors::kWhite, int(kBarOpacity * std::min(1.f, barSecondsLeft_ / kBarFadeSeconds))},
                      state);
}

} // namespace engine::ui
