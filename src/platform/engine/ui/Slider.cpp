/*
 * Draws a track, a fill and a knob at the current percentage, and turns touches into a new
 * percentage and events. A press and the moves after it share one path: the touch's place along
 * the track becomes a whole percentage, and PercentChanged is fired only if that number differs.
 */
#include "platform/engine/ui/Slider.h"

#include <algorithm>

namespace engine::ui {
namespace {

constexpr float kMinTouchHeight = 64;
constexpr float kTrackBorder = 3;
constexpr float kHeldKnobScale = 1.15f;

} // namespace

Slider::Slider()
{
    setTouchEnabled(true);
    setPropagatesTouches(false);
}

void Slider::setPercent(int percent)
{
    percent_ = std::clamp(percent, 0, 100);
}

void Slider::setPictures(std::string_view track, std::string_view fill, std::string_view knob)
{
    track_.load(track);
    fill_.load(fill);
    knob_.load(knob);
    // This replaces a size given to setKnobSize, which therefore has to be called after the
    // pictures are set.
    knobSize_ = knob_.frame.getSize();
    if (getSize().isEmpty())
        setSize(track_.frame.getSize());
}

void Slider::draw(Renderer& renderer, const DrawState& state)
{
    // The knob's centre runs the full width, so at 0 and 100 percent half of the knob hangs over
    // the end.
    const Vec2 knobCenter(getSize().width * float(percent_) / 100, getSize().height / 2);
    const Size knob = knobSize_ * (isHighlighted() ? kHeldKnobScale : 1);
    track_.draw(renderer, getLocalBox(), state);
    fill_.draw(renderer,
               {kTrackBorder, kTrackBorder, knobCenter.x - 2 * kTrackBorder, getSize().height - 2 * kTrackBorder},
               state);
    knob_.draw(renderer, {knobCenter - knob.center(), knob}, state);
}

bool Slider::hitTest(Vec2 world) const
{
    // Half a knob is added at each end: a track of 200 by 10 with a knob of 40 by 40 takes touches
    // in 240 by 64.
    const Size reach(getSize().width + knobSize_.width,
                     std::max({getSize().height, knobSize_.height, kMinTouchHeight}));
    const Vec2 local = toLocal(world);
    // The nearest point of the track tells whether a list has clipped it away.
    const Vec2 onTrack(std::max(1.f, std::min(local.x, getSize().width - 1)), getSize().height / 2);
    return Rect(getSize().center() - reach.center(), reach).contains(local) && containsWorldPoint(toWorld(onTrack));
}

void Slider::onTouch(TouchPhase phase, const Touch& touch)
{
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // The end of a touch does not move the knob; the last press or move has set the
        // percentage.
        fire(phase == TouchPhase::Ended ? Event::Released : Event::Cancelled);
        return;
    }
    if (phase == TouchPhase::Began)
        fire(Event::Pressed);
    const int before = percent_;
    // At x 61 on a track 150 wide the share is 0.407, which gives 41. Places beyond the ends give
    // 0 or 100.
    setPercent(int(std::lround(std::clamp(toLocal(touch.location).x / getSize().width, 0.f, 1.f) * 100)));
    if (percent_ != before)
        fire(Event::PercentChanged);
}

void Slider::fire(Event event)
{
    if (const Callback callback = onEvent_)
        callback(this, event);
}

} // namespace engine::ui
