#include "platform/engine/ui/Layout.h"

#include "platform/engine/app/Engine.h"
#include "platform/engine/render/Renderer.h"

namespace engine::ui {

Layout::Layout(Size size)
{
    setAnchor({});
    setSize(size);
}

void Layout::copyPropertiesFrom(const Widget& other)
{
    Widget::copyPropertiesFrom(other);
    if (const auto* layout = dynamic_cast<const Layout*>(&other)) {
        _fill = layout->_fill;
        _background = layout->_background;
        _coversWindow = layout->_coversWindow;
    }
}

void Layout::draw(Renderer& renderer, const DrawState& state)
{
    if (_fill.a == 0 && !_background)
        return;
    const Rect box = _coversWindow ? Rect({}, Engine::get().getSceneSize()) : getLocalBox();
    const DrawState own = _coversWindow ? DrawState{{}, state.tint} : state;
    if (_fill.a != 0)
        renderer.fillRect(box, _fill, own);
    _background.draw(renderer, box, own);
}

} // namespace engine::ui
