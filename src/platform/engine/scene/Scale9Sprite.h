#pragma once

#include "platform/engine/scene/Sprite.h"

#include <optional>

namespace engine {

// A picture whose borders keep their thickness while its middle stretches. The borders are the frame's own unless
// set here; with none it stretches whole. In a box too small for them they shrink in proportion.
class Scale9Sprite : public Sprite {
public:
    Scale9Sprite() = default;
    explicit Scale9Sprite(std::string_view path) : Sprite(path) {}
    Scale9Sprite(std::string_view path, Size size);

    // Keeps the size, once there is one.
    void setFrame(const SpriteFrame& frame) override;
    Insets getInsets() const { return insets_.value_or(getFrame().getInsets()); }
    void setInsets(std::optional<Insets> insets) { insets_ = insets; }

protected:
    Node* cloneSelf() const override { return make<Scale9Sprite>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    std::optional<Insets> insets_;
};

} // namespace engine
