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
    : Node(other), settings_(other.settings_), onClick_(other.onClick_), onTouch_(other.onTouch_)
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
    settings_ = other.settings_;
    syncListener();
}

void Widget::setOnClick(ClickCallback callback)
{
    onClick_ = std::move(callback);
    settings_.touchable |= onClick_ && !settings_.touchableWasSet;
    syncListener();
}

void Widget::setOnTouch(TouchCallback callback)
{
    onTouch_ = std::move(callback);
    settings_.touchable |= onTouch_ && !settings_.touchableWasSet;
    syncListener();
}

void Widget::setTouchEnabled(bool touchable)
{
    settings_.touchable = touchable;
    settings_.touchableWasSet = true;
    syncListener();
}

void Widget::setSwallowTouches(bool swallows)
{
    settings_.swallows = swallows;
    syncListener();
}

// Most widgets are never touched, so the listener is only made on demand. It then stays, so that a touch in progress
// is heard to its end.
void Widget::syncListener()
{
    if (!listener_ && settings_.touchable) {
        listener_ = listen<TouchListener>();
        listener_->accepts = [this](Vec2 world) { return acceptsTouchAt(world); };
        listener_->onBegan = [this](const Touch& touch) { return beginTouch(touch); };
        listener_->onMoved = [this](const Touch& touch) { moveTouch(touch); };
        listener_->onEnded = [this](const Touch& touch) { finishTouch(touch, true); };
        listener_->onCancelled = [this](const Touch& touch) { finishTouch(touch, false); };
    }
    if (listener_)
        listener_->swallows = settings_.swallows;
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
    return settings_.touchable && hitTest(world) && isInteractive();
}

bool Widget::beginTouch(const Touch& touch)
{
    // A second finger is swallowed, but only the first one counts.
    if (held_ && touch.id != touch_.id)
        return true;
    touch_ = touch;
    held_ = true;
    lostToScrolling_ = false;
    setHighlighted(true);
    offerToScrollViews(TouchPhase::Began);
    report(TouchPhase::Began);
    return true;
}

void Widget::moveTouch(const Touch& touch)
{
    if (!held_ || touch.id != touch_.id)
        return;
    touch_ = touch;
    offerToScrollViews(TouchPhase::Moved);
    setHighlighted(!lostToScrolling_ && hitTest(touch.location));
    report(TouchPhase::Moved);
}

void Widget::finishTouch(const Touch& touch, bool released)
{
    if (!held_ || touch.id != touch_.id)
        return;
    touch_ = touch;
    held_ = false;
    // The widget may have shrunk or moved under a finger that has not, so the last move decides, not a new hit test.
    const bool clicked = released && highlighted_ && isInteractive();
    setHighlighted(false);
    offerToScrollViews(released ? TouchPhase::Ended : TouchPhase::Cancelled);
    report(clicked ? TouchPhase::Ended : TouchPhase::Cancelled);
    if (const ClickCallback onClick = onClick_; clicked && onClick)
        onClick(this);
}

void Widget::offerToScrollViews(TouchPhase phase)
{
    if (!settings_.propagates)
        return;
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(node))
            lostToScrolling_ |= view->followTouch(phase, touch_);
}

void Widget::report(TouchPhase phase)
{
    onTouch(phase, touch_);
    // A copy, as the callback may replace itself.
    if (const TouchCallback callback = onTouch_)
        callback(this, phase);
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    if (settings_.pressMotion)
        schedule(kPressTimer, 0, [this](float dt) { stepPressMotion(dt); });
}

void Widget::stepPressMotion(float dt)
{
    pressDepth_ = std::clamp(pressDepth_ + (highlighted_ ? dt / kPressSeconds : -dt / kReleaseSeconds), 0.f, 1.f);
    if (pressDepth_ == (highlighted_ ? 1.f : 0.f))
        unschedule(kPressTimer);
}

void Widget::onExit()
{
    if (std::exchange(held_, false)) {
        highlighted_ = false;
        // A list must not wait for the end of a touch whose row has gone, nor a pressed look for the end of a touch
        // that it will never hear.
        offerToScrollViews(TouchPhase::Cancelled);
        report(TouchPhase::Cancelled);
    }
    pressDepth_ = 0;
    Node::onExit();
}

void Widget::drawTree(Renderer& renderer, const DrawState& state)
{
    if (pressDepth_ == 0) {
        Node::drawTree(renderer, state);
        return;
    }
    const float extent = std::max({getSize().width, getSize().height, 1.f});
    const float shrink = pressDepth_ * std::min(kPressShare, kPressPoints / extent);
    const Vec2 shift = getSize().center() * shrink;
    Node::drawTree(renderer, {state.transform * Transform{1 - shrink, 0, 0, 1 - shrink, shift.x, shift.y}, state.tint});
}

} // namespace engine::ui
