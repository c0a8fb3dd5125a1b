#pragma once

#include "platform/engine/scene/Node.h"

namespace engine {

// A box filled with one colour, or a gradient from top to bottom. The fill does not tint the children.
class ColorRect : public Node {
public:
    explicit ColorRect(Rgba fill = colors::kWhite, Size size = {});

    Rgba getFill() const { return top_; }
    void setFill(Rgba fill) { setGradient(fill, fill); }
    void setGradient(Rgba top, Rgba bottom);

protected:
    Node* cloneSelf() const override { return make<ColorRect>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    Rgba top_;
    Rgba bottom_;
};

} // namespace engine
