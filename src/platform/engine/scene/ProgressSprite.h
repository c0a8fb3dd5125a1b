#pragma once

#include "platform/engine/scene/Sprite.h"

namespace engine {

// A picture of which only a percentage shows, as a bar or as a clock's sweep from twelve o'clock.
class ProgressSprite : public Sprite {
public:
    enum class Style { Radial, Bar };
    using Sprite::Sprite;

    Style getStyle() const { return style_; }
    void setStyle(Style style) { style_ = style; }
    // Clamped to 0..100; 0 at first.
    float getPercent() const { return percent_; }
    void setPercent(float percent);
    // The point, from (0, 0) to (1, 1), from which a bar grows and about which a sweep turns.
    void setMidpoint(Vec2 midpoint) { midpoint_ = midpoint; }
    // How much of each axis a bar's percentage governs: (1, 0) is a horizontal bar.
    void setBarRate(Vec2 rate) { barRate_ = rate; }
    void setCounterClockwise(bool counterClockwise) { counterClockwise_ = counterClockwise; }

protected:
    Node* cloneSelf() const override { return make<ProgressSprite>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    void drawBar(Renderer& renderer, const DrawState& state) const;
    void drawSweep(Renderer& renderer, const DrawState& state) const;

    Style style_ = Style::Radial;
    float percent_ = 0;
    Vec2 midpoint_ = kAnchorCenter;
    Vec2 barRate_{1, 0};
    bool counterClockwise_ = false;
};

} // namespace engine
