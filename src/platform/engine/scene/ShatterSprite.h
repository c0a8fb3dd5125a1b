#pragma once

#include "platform/engine/scene/Sprite.h"

namespace engine {

// A picture that breaks into flying fragments; act::shatter drives it. The fragments ignore the sprite's opacity.
class ShatterSprite : public Sprite {
public:
    using Sprite::Sprite;

    // 0 is the whole picture; at 1 the last fragment is gone.
    void setProgress(float progress) { progress_ = progress; }
    float getProgress() const { return progress_; }

protected:
    Node* cloneSelf() const override { return make<ShatterSprite>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    float progress_ = 0;
};

} // namespace engine
