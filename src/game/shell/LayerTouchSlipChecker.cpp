/*
 * Tells a tap from a drag by measuring, on each enabled axis, how far one tracked touch gets from
 * where it began. The listener feeds the touch events in, and IsLastTouchSlipped reads a result
 * that stands until the next tracked touch begins. The direction's value is the index into m_axes,
 * where 0 measures x and 1 measures y.
 */
#include "game/shell/LayerTouchSlipChecker.h"

#include <cmath>

bool LayerTouchSlipChecker::Axis::isFarFromStart(const engine::Touch& touch) const
{
    // The distance must be exceeded: from a start of 100, 140 is still a tap and 141 or 59 is a
    // slip.
    return std::abs(touch.location.*coordinate - start) > kSlipDistance;
}

LayerTouchSlipChecker::LayerTouchSlipChecker()
{
    auto* listener = listen<engine::TouchListener>();
    listener->onBegan = std::bind_front(&LayerTouchSlipChecker::onTouchBegan, this);
    listener->onMoved = std::bind_front(&LayerTouchSlipChecker::onTouchMoved, this);
    listener->onEnded = std::bind_front(&LayerTouchSlipChecker::onTouchEnded, this);
    listener->onCancelled = listener->onEnded;
}

void LayerTouchSlipChecker::UseTouchSlipChecker(bool use, ENUM_SLIP_CHECK_DIRECTION direction)
{
    m_axes[static_cast<int>(direction)].enabled = use;
}

bool LayerTouchSlipChecker::IsLastTouchSlipped(ENUM_SLIP_CHECK_DIRECTION direction) const
{
    const Axis& axis = m_axes[static_cast<int>(direction)];
    return axis.enabled && axis.slipped;
}

void LayerTouchSlipChecker::onExit()
{
    // The end of a touch that is under way will not be heard.
    m_trackedTouch = kNoTouch;
    engine::Layer::onExit();
}

bool LayerTouchSlipChecker::onTouchBegan(const engine::Touch& touch)
{
    // While one finger is tracked, another cannot restart the measurement.
    if (m_trackedTouch != kNoTouch && m_trackedTouch != touch.id)
        return true;

    m_trackedTouch = touch.id;
    for (Axis& axis : m_axes) {
        if (axis.enabled) {
            axis.slipped = false;
            axis.start = touch.location.*axis.coordinate;
        }
    }
    return true;
}

void LayerTouchSlipChecker::onTouchMoved(const engine::Touch& touch)
{
    if (touch.id != m_trackedTouch)
        return;
    for (Axis& axis : m_axes) {
        if (axis.enabled && axis.isFarFromStart(touch))
            axis.slipped = true;
    }
}

void LayerTouchSlipChecker::onTouchEnded(const engine::Touch& touch)
{
    if (touch.id != m_trackedTouch)
        return;
    for (Axis& axis : m_axes) {
        // The end point overrides what the moves found, in either direction.
        if (axis.enabled)
            axis.slipped = axis.isFarFromStart(touch);
    }
    m_trackedTouch = kNoTouch;
}
