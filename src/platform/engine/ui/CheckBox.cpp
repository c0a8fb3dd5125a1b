/*
 * Draws a box picture and, while selected, a mark stretched over the same area.
 */
#include "platform/engine/ui/CheckBox.h"

namespace engine::ui {

CheckBox::CheckBox(std::string_view box, std::string_view mark) : ImageView(box)
{
    mark_.load(mark);
    setTouchEnabled(true);
    setPressMotion(true);
}

void CheckBox::draw(Renderer& renderer, const DrawState& state)
{
    ImageView::draw(renderer, state);
    mark_.keepsAspect = look().keepsAspect;
    if (selected_)
        mark_.draw(renderer, getLocalBox(), state);
}

void CheckBox::onTouch(TouchPhase phase, const Touch&)
{
    if (phase != TouchPhase::Ended)
        return;
    // The state changes before the callback, so isSelected already gives the new value there.
    // Calling a copy lets the callback replace itself through setOnEvent.
    selected_ = !selected_;
    if (const Callback callback = onEvent_)
        callback(this, selected_ ? Event::Selected : Event::Unselected);
}

} // namespace engine::ui
