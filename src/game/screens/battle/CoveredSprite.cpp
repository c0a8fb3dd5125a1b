/*
 * Draws the sprite's frame without the rectangles that its covers hide. The holes are worked out
 * afresh on each draw, so a cover that moves, fades or disappears is taken into account without
 * any notification.
 */
#include "game/screens/battle/CoveredSprite.h"

#include "platform/engine/render/Renderer.h"

namespace {

// Half a pixel: enough for rounding, too little to show.
constexpr float kMarginPixels = 0.5f;

// With both terms zero the transform just scales and moves, so a box stays an axis-aligned
// rectangle. A rotated cover yields no hole.
bool isUpright(const engine::Transform& transform)
{
    return transform.b == 0 && transform.c == 0;
}

engine::Rect shrunk(const engine::Rect& box, float margin)
{
    return {box.minX() + margin, box.minY() + margin, box.size.width - 2 * margin, box.size.height - 2 * margin};
}

} // namespace

void CoveredSprite::draw(engine::Renderer& renderer, const engine::DrawState& state)
{
    const engine::DrawState own{mirrored(state.transform), state.tint};
    const engine::Rect box{{}, getSize()};
    std::vector<engine::Rect> holes;
    // Converts the margin from pixels to this sprite's units: at 2 pixels per unit it is 0.25. A
    // scale of zero would divide by zero, so it gets no margin.
    const float pixelsPerUnit = renderer.getPixelsPerPoint() * own.transform.magnification();
    const float margin = pixelsPerUnit > 0 ? kMarginPixels / pixelsPerUnit : 0;
    for (const engine::Ref<engine::Node>& cover : covers) {
        if (const auto hidden = hiddenPart(*cover, margin))
            holes.push_back(*hidden);
    }
    renderer.drawFrameOutside(getFrame(), box, holes, own);
}

std::optional<engine::Rect> CoveredSprite::hiddenPart(const engine::Node& cover, float margin) const
{
    if (!cover.isRunning() || !cover.isVisibleInTree() || cover.getDisplayedTint().a < 255)
        return std::nullopt;
    // Uses the same mirroring as draw, or the holes of a flipped picture would lie on the wrong
    // side.
    const engine::Transform toOwn = mirrored(getWorldTransform()).inverse() * cover.getWorldTransform();
    if (!isUpright(toOwn))
        return std::nullopt;
    const engine::Rect hidden = shrunk(toOwn.apply(engine::Rect{{}, cover.getSize()}), margin);
    if (hidden.size.isEmpty())
        return std::nullopt;
    return hidden;
}
