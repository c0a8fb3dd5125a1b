/*
 * Ties callbacks to the timeline and to child widgets; each play method registers its callback
 * before it starts playing, and still plays when there is no timeline, but then the callback is
 * dropped.
 */
#include "game/shell/LayerAnimation.h"

#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Widget.h"

void LayerAnimation::PlayEx(const std::string& animation, bool loop)
{
    // Passes a copy, so the callback stays set for later calls.
    if (engine::Timeline* timeline = GetActionTimeline(); timeline && m_endCallback)
        timeline->setOnAnimationEnd(animation, m_endCallback);
    Play(animation, loop);
}

void LayerAnimation::PlayAndCallEndFrameCallback(Callback callback)
{
    if (engine::Timeline* timeline = GetActionTimeline())
        timeline->setOnLastFrame(std::move(callback));
    Play(false);
}

void LayerAnimation::PlayAndCallEndFrameCallback(const std::string& animation, Callback callback)
{
    if (engine::Timeline* timeline = GetActionTimeline())
        timeline->setOnAnimationEnd(animation, std::move(callback));
    Play(animation);
}

void LayerAnimation::ClickControlCallback(std::string_view childName, Callback callback)
{
    // Without a widget of that name, the callback is dropped.
    if (auto* widget = find<engine::ui::Widget>(childName))
        widget->setOnClick([callback = std::move(callback)](engine::ui::Widget*) { callback(); });
}
