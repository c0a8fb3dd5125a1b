/*
 * Draws a fill and then a picture over it, across its own box or the whole window.
 */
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
    // Any other kind of widget passes on only what Widget copies.
    if (const auto* layout = dynamic_cast<const Layout*>(&other)) {
        fill_ = layout->fill_;
        background_ = layout->background_;
        coversWindow_ = layout->coversWindow_;
    }
}

void Layout::draw(Renderer& renderer, const DrawState& state)
{
    if (fill_.a == 0 && !background_)
        return;
    const Rect box = coversWindow_ ? Rect({}, Engine::get().getSceneSize()) : getLocalBox();
    // Keeps the tint but drops the rest of the state, so the node's own placement does not shift
    // the window-sized box.
    const DrawState own = coversWindow_ ? DrawState{{}, state.tint} : state;
    if (fill_.a != 0)
        renderer.fillRect(box, fill_, own);
    background_.draw(renderer, box, own);
}

} // namespace engine::ui
