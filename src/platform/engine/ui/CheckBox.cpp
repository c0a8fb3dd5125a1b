#include "platform/engine/ui/CheckBox.h"

namespace engine::ui {

CheckBox::CheckBox(std::string_view box, std::string_view mark) : ImageView(box)
{
    _mark.load(mark);
    setTouchEnabled(true);
    setPressMotion(true);
}

void CheckBox::draw(Renderer& renderer, const DrawState& state)
{
    ImageView::draw(renderer, state);
    _mark.keepsAspect = look().keepsAspect;
    if (_selected)
        _mark.draw(renderer, getLocalBox(), state);
}

void CheckBox::onTouch(TouchPhase phase, const Touch&)
{
    if (phase != TouchPhase::Ended)
        return;
    _selected = !_selected;
    if (const Callback callback = _onEvent)
        callback(this, _selected ? Event::Selected : Event::Unselected);
}

} // namespace engine::ui
