#pragma once

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/scene/Node.h"

namespace engine {

// A picture, anchored at its centre. Giving it a frame gives it that frame's size; setSize then stretches it.
class Sprite : public Node {
public:
    Sprite();
    explicit Sprite(std::string_view path);
    explicit Sprite(const SpriteFrame& frame);

    const SpriteFrame& getFrame() const { return frame_; }
    virtual void setFrame(const SpriteFrame& frame);
    void setPicture(std::string_view path) { setFrame(SpriteFrame::load(path)); }
    const std::string& getPicture() const { return frame_.getPath(); }

    // Mirrors the picture, not the children.
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }

protected:
    Node* cloneSelf() const override { return make<Sprite>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;
    // `transform` with the flips applied.
    Transform mirrored(const Transform& transform) const;

private:
    SpriteFrame frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
