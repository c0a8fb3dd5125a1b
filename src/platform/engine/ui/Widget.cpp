#include "platform/engine/ui/Widget.h"

#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ScrollView.h"

#include <algorithm>

namespace engine::ui {
namespace {

constexpr std::string_view kPressTimer = "widget.press";
constexpr float kPressSeconds = 0.06f;
constexpr float kReleaseSeconds = 0.12f;
// A pressed widget loses a share of its size, but a large one no more than a few points.
constexpr float kPressShare = 0.08f;
constexpr float kPressPoints = 16;

} // namespace

Widget::Widget()
{
    setAnchor(kAnchorCenter);
}

Widget::Widget(const Widget& other)
    : Node(other), _settings(other._settings), _onClick(other._onClick), _onTouch(other._onTouch)
{
    syncListener();
    Timeline::copyMotion(other, this);
}

void Widget::copyPropertiesFrom(const Widget& other)
{
    setName(other.getName());
    setTag(other.getTag());
    setZOrder(other.getZOrder());
    setAnchor(other.getAnchor());
    setPosition(other.getPosition());
    setSize(other.getSize());
    setScale(other.getScaleX(), other.getScaleY());
    setRotation(other.getRotation());
    setVisible(other.isVisible());
    setOpacity(other.getOpacity());
    setColor(other.getColor());
    setClipsToBounds(other.clipsToBounds());
    _settings = other._settings;
    syncListener();
}

void Widget::setOnClick(ClickCallback callback)
{
    _onClick = std::move(callback);
    _settings.touchable |= _onClick && !_settings.touchableWasSet;
    syncListener();
}

void Widget::setOnTouch(TouchCallback callback)
{
    _onTouch = std::move(callback);
    _settings.touchable |= _onTouch && !_settings.touchableWasSet;
    syncListener();
}

void Widget::setTouchEnabled(bool touchable)
{
    _settings.touchable = touchable;
    _settings.touchableWasSet = true;
    syncListener();
}

void Widget::setSwallowTouches(bool swallows)
{
    _settings.swallows = swallows;
    syncListener();
}

// Most widgets are never touched, so the listener is only made on demand. It then stays, so that a touch in progress
// is heard to its end.
void Widget::syncListener()
{
    if (!_listener && _settings.touchable) {
        _listener = listen<TouchListener>();
        _listener->accepts = [this](Vec2 world) { return acceptsTouchAt(world); };
        _listener->onBegan = [this](const Touch& touch) { return beginTouch(touch); };
        _listener->onMoved = [this](const Touch& touch) { moveTouch(touch); };
        _listener->onEnded = [this](const Touch& touch) { finishTouch(touch, true); };
        _listener->onCancelled = [this](const Touch& touch) { finishTouch(touch, false); };
    }
    if (_listener)
        _listener->swallows = _settings.swallows;
}

bool Widget::isInteractive() const
{
    for (const Node* node = this; node; node = node->getParent()) {
        const auto* widget = dynamic_cast<const Widget*>(node);
        if (!node->isVisible() || (widget && !widget->isEnabled()))
            return false;
    }
    return true;
}

bool Widget::acceptsTouchAt(Vec2 world) const
{
    return _settings.touchable && hitTest(world) && isInteractive();
}

bool Widget::beginTouch(const Touch& touch)
{
    // A second finger is swallowed, but only the first one counts.
    if (_held && touch.id != _touch.id)
        return true;
    _touch = touch;
    _held = true;
    _lostToScrolling = false;
    setHighlighted(true);
    offerToScrollViews(TouchPhase::Began);
    report(TouchPhase::Began);
    return true;
}

void Widget::moveTouch(const Touch& touch)
{
    if (!_held || touch.id != _touch.id)
        return;
    _touch = touch;
    offerToScrollViews(TouchPhase::Moved);
    setHighlighted(!_lostToScrolling && hitTest(touch.location));
    report(TouchPhase::Moved);
}

void Widget::finishTouch(const Touch& touch, bool released)
{
    if (!_held || touch.id != _touch.id)
        return;
    _touch = touch;
    _held = false;
    // The widget may have shrunk or moved under a finger that has not, so the last move decides, not a new hit test.
    const bool clicked = released && _highlighted && isInteractive();
    setHighlighted(false);
    offerToScrollViews(released ? TouchPhase::Ended : TouchPhase::Cancelled);
    report(clicked ? TouchPhase::Ended : TouchPhase::Cancelled);
    if (const ClickCallback onClick = _onClick; clicked && onClick)
        onClick(this);
}

void Widget::offerToScrollViews(TouchPhase phase)
{
    if (!_settings.propagates)
        return;
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(node))
            _lostToScrolling |= view->followTouch(phase, _touch);
}

void Widget::report(TouchPhase phase)
{
    onTouch(phase, _touch);
    // A copy, as the callback may replace itself.
    if (const TouchCallback callback = _onTouch)
        callback(this, phase);
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlighted)
        return;
    _highlighted = highlighted;
    if (_settings.pressMotion)
        schedule(kPressTimer, 0, [this](float dt) { stepPressMotion(dt); });
}

void Widget::stepPressMotion(float dt)
{
    _pressDepth = std::clamp(_pressDepth + (_highlighted ? dt / kPressSeconds : -dt / kReleaseSeconds), 0.f, 1.f);
    if (_pressDepth == (_highlighted ? 1.f : 0.f))
        unschedule(kPressTimer);
}

void Widget::onExit()
{
    if (std::exchange(_held, false)) {
        _highlighted = false;
        // A list must not wait for the end of a touch whose row has gone.
        offerToScrollViews(TouchPhase::Cancelled);
    }
    _pressDepth = 0;
    Node::onExit();
}

void Widget::drawTree(Renderer& renderer, const DrawState& state)
{
    if (_pressDepth == 0) {
        Node::drawTree(renderer, state);
        return;
    }
    const float extent = std::max({getSize().width, getSize().height, 1.f});
    const float shrink = _pressDepth * std::min(kPressShare, kPressPoints / extent);
    const Vec2 shift = getSize().center() * shrink;
    Node::drawTree(renderer, {state.transform * Transform{1 - shrink, 0, 0, 1 - shrink, shift.x, shift.y}, state.tint});
}

} // namespace engine::ui
