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

ScrollView::ScrollView(const ScrollView& other) : Layout(other), _options(other._options), _onScroll(other._onScroll)
{
    setUp();
    setInnerSize(other._wantedInnerSize);
}

void ScrollView::setUp()
{
    _inner = make<Layout>();
    addPart(_inner, 0);
    listen<WheelListener>()->onWheel = [this](Vec2 world, Vec2 notches) { return turnWheel(world, notches); };
}

void ScrollView::copyPropertiesFrom(const Widget& other)
{
    Layout::copyPropertiesFrom(other);
    if (const auto* view = dynamic_cast<const ScrollView*>(&other)) {
        _options = view->_options;
        setInnerSize(view->_wantedInnerSize);
    }
}

void ScrollView::removeChild(Node* child, bool cleanUp)
{
    _inner->removeChild(child, cleanUp);
}

void ScrollView::removeAllChildren(bool cleanUp)
{
    _inner->removeAllChildren(cleanUp);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit()
{
    _finger.reset();
    _dragging = false;
    stopScrolling();
    Layout::onExit();
}

// --- Sizes and places

void ScrollView::setDirection(Direction direction)
{
    _options.direction = direction;
    placeInner();
}

void ScrollView::setInnerSize(Size size)
{
    _wantedInnerSize = size;
    _inner->setSize({std::max(size.width, getSize().width), std::max(size.height, getSize().height)});
    placeInner();
}

void ScrollView::onSizeChanged()
{
    setInnerSize(_wantedInnerSize);
}

float ScrollView::getMaxScrollOffset() const
{
    return along(getInnerSize()) - along(getSize());
}

float ScrollView::clamped(float offset) const
{
    return std::clamp(offset, 0.f, getMaxScrollOffset());
}

void ScrollView::placeInner()
{
    const float top = getSize().height - getInnerSize().height;
    _inner->setPosition(isHorizontal() ? Vec2(-_offset, top) : Vec2(0, top + _offset));
}

void ScrollView::moveTo(float offset)
{
    const float before = std::exchange(_offset, offset);
    if (offset == before)
        return;
    placeInner();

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
    if (const ScrollCallback callback = _onScroll)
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
    _velocity = 0;
    _trip = Trip{_offset, clamped(offset), seconds, 0};
}

void ScrollView::jumpToPercent(float percent)
{
    scrollToPercent(percent, 0);
}

void ScrollView::scrollToPercent(float percent, float seconds)
{
    refreshContent();
    scrollToOffset(getMaxScrollOffset() * percent / 100, seconds);
}

void ScrollView::stopScrolling()
{
    _velocity = 0;
    _trip.reset();
}

// --- Scrolling by hand

// Grows as the finger moves the way that raises the scroll offset.
float ScrollView::fingerOffset(Vec2 world) const
{
    const Vec2 local = toLocal(world);
    return isHorizontal() ? -local.x : local.y;
}

// A widget that does not swallow touches brings each event here twice: from itself, and through the view's own
// listener. So every step must be harmless when repeated.
bool ScrollView::followTouch(TouchPhase phase, const Touch& touch)
{
    if (phase == TouchPhase::Began && !_finger) {
        _finger = touch.id;
        _dragging = false;
        if (isTouchEnabled())
            stopScrolling();
        onTap(phase, touch.location);
    } else if (_finger != touch.id) {
        return false;
    } else if (phase == TouchPhase::Moved) {
        drag(touch);
    } else if (phase != TouchPhase::Began) {
        const bool dragged = std::exchange(_dragging, false);
        _finger.reset();
        if (isTouchEnabled() && (dragged || !_trip))
            release();
        if (!dragged && phase == TouchPhase::Ended)
            onTap(phase, touch.location);
        return dragged;
    }
    return _dragging;
}

void ScrollView::onTouch(TouchPhase phase, const Touch& touch)
{
    followTouch(phase, touch);
}

void ScrollView::drag(const Touch& touch)
{
    const float finger = fingerOffset(touch.location);
    if (!_dragging) {
        const float travelled = finger - fingerOffset(touch.start);
        if (!isTouchEnabled() || getDirection() == Direction::None || std::abs(travelled) < kDragThreshold)
            return;
        _dragging = true;
        _trip.reset();
        _lastFingerOffset = finger - travelled + std::copysign(kDragThreshold, travelled);
    }
    const float step = finger - std::exchange(_lastFingerOffset, finger);
    _draggedThisFrame += step;
    const bool isPastEnd = _offset + step != clamped(_offset + step);
    if (!_options.bounces)
        moveTo(clamped(_offset + step));
    else if (isPastEnd && _offset == clamped(_offset))
        moveTo(clamped(_offset + step) + (_offset + step - clamped(_offset + step)) * kOverscrollShare);
    else
        moveTo(_offset + step * (isPastEnd ? kOverscrollShare : 1));
}

void ScrollView::release()
{
    _draggedThisFrame = 0;
    if (const std::optional<float> rest = snapOffset(_offset + _velocity / kFriction))
        scrollToOffset(*rest, kSettleSeconds);
    else if (_offset != clamped(_offset))
        scrollToOffset(_offset, kSettleSeconds);
}

bool ScrollView::turnWheel(Vec2 world, Vec2 notches)
{
    if (!acceptsTouchAt(world) || _dragging || getDirection() == Direction::None || getMaxScrollOffset() == 0)
        return false;
    const float from = _trip ? _trip->to : _offset;
    const float step = (notches.x - notches.y) * kWheelStep;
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
    refreshContent();
    _barSecondsLeft = isScrolling() ? kBarSeconds : std::max(0.f, _barSecondsLeft - dt);
    if (_dragging) {
        if (dt > 0)
            _velocity += (std::exchange(_draggedThisFrame, 0.f) / dt - _velocity) * kSpeedSmoothing;
        _velocity = std::clamp(_velocity, -kMaxSpeed, kMaxSpeed);
    } else if (_trip) {
        travel(dt);
    } else if (_velocity != 0) {
        glide(dt);
    } else if (!_finger) {
        // The content may have shrunk. Waiting until now lets a list be emptied and refilled without losing its place.
        moveTo(clamped(_offset));
    }
}

void ScrollView::glide(float dt)
{
    const float next = _offset + _velocity * dt;
    const bool isPastEnd = next != clamped(next);
    _velocity *= std::exp(-(isPastEnd ? kOverscrollFriction : kFriction) * dt);
    if (std::abs(_velocity) < kRestSpeed || (isPastEnd && !_options.bounces))
        _velocity = 0;
    const bool ended = _velocity == 0;
    moveTo(_options.bounces ? next : clamped(next));
    if (ended && _offset != clamped(_offset))
        scrollToOffset(_offset, kSettleSeconds);
    else if (ended)
        fire(Event::Settled);
}

void ScrollView::travel(float dt)
{
    _trip->elapsed += dt;
    const Trip trip = *_trip;
    if (trip.elapsed < trip.seconds) {
        moveTo(std::lerp(trip.from, trip.to, applyEase(Ease::CubicOut, trip.elapsed / trip.seconds)));
        return;
    }
    _trip.reset();
    moveTo(trip.to);
    fire(Event::Settled);
}

void ScrollView::drawTree(Renderer& renderer, const DrawState& state)
{
    Layout::drawTree(renderer, state);
    if (!_options.showsBar || _options.barWidth <= 0 || _barSecondsLeft == 0 || getMaxScrollOffset() == 0)
        return;

    const float view = along(getSize());
    const float length = std::max(kMinBarLength, view * view / along(getInnerSize()));
    const float start = (view - length) * clamped(_offset) / getMaxScrollOffset();
    const float width = _options.barWidth;
    const Rect bar = isHorizontal() ? Rect(start, kBarMargin, length, width)
                                    : Rect(getSize().width - width - kBarMargin, view - start - length, width, length);
    renderer.fillRect(bar, {colors::kWhite, int(kBarOpacity * std::min(1.f, _barSecondsLeft / kBarFadeSeconds))},
                      state);
}

} // namespace engine::ui
