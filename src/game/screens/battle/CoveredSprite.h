#pragma once

#include "platform/engine/scene/Sprite.h"

#include <optional>
#include <vector>

// A large picture of the battle that leaves out the parts that opaque nodes drawn after it hide: the landscape lies
// under the map, and the map and the boss warning under the HUD's bars; a software GL pays for every pixel that it
// shades, seen or not.
//
// A cover counts while it is in the scene, shown and fully opaque, and upright to this picture; it must draw after
// this picture and fill its box with pixels that hide what lies beneath.
class CoveredSprite final : public engine::Sprite {
public:
    using engine::Sprite::Sprite;

    void addCover(engine::Node* cover) { covers.emplace_back(cover); }

protected:
    engine::Node* cloneSelf() const override { return engine::make<CoveredSprite>(*this); }
    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

private:
    // In this picture's own space, a little short of the cover's edges, so that no pixel on them is left bare.
    std::optional<engine::Rect> hiddenPart(const engine::Node& cover, float margin) const;

    std::vector<engine::Ref<engine::Node>> covers;
};
