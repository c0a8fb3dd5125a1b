#pragma once

#include "platform/engine/ui/Picture.h"
#include "platform/engine/ui/Widget.h"

namespace engine::ui {

// A box that holds other nodes, with an optional fill and picture. Made in code it is anchored at its lower left, and
// once touchable it is a touch blocker. To clip, use setClipsToBounds.
class Layout : public Widget {
public:
    explicit Layout(Size size = {});

    // Transparent at first. It does not tint the children.
    Rgba getFill() const { return fill_; }
    void setFill(Rgba fill) { fill_ = fill; }
    Picture& background() { return background_; }
    // Fills and takes touches over the whole window, wherever it is and whatever its size.
    void setCoversWindow(bool covers) { coversWindow_ = covers; }

    void copyPropertiesFrom(const Widget& other) override;

protected:
    Node* cloneSelf() const override { return make<Layout>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;
    bool hitTest(Vec2 world) const override { return coversWindow_ || Widget::hitTest(world); }

private:
    Rgba fill_;
    Picture background_;
    bool coversWindow_ = false;
};

} // namespace engine::ui
