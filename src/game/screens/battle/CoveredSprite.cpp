#include "game/screens/battle/CoveredSprite.h"

#include "platform/engine/render/Image.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace {

// Half a pixel: enough for rounding, too little to show.
constexpr float kMarginPixels = 0.5f;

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
    if (!clearPart.size.isEmpty()) {
        holes.push_back({clearPart.minX() * box.size.width, clearPart.minY() * box.size.height,
                         clearPart.size.width * box.size.width, clearPart.size.height * box.size.height});
    }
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
    const engine::Transform toOwn = mirrored(getWorldTransform()).inverse() * cover.getWorldTransform();
    if (!isUpright(toOwn))
        return std::nullopt;
    const engine::Rect hidden = shrunk(toOwn.apply(engine::Rect{{}, cover.getSize()}), margin);
    if (hidden.size.isEmpty())
        return std::nullopt;
    return hidden;
}

engine::Rect findClearMiddle(const engine::SpriteFrame& frame)
{
    const engine::Image image = frame.readPixels();
    const int width = image.width;
    const int height = image.height;
    // Rows and columns of the box at `step`, from the top left; it grows in the picture's proportions, which is how
    // a round clearing holds the largest box.
    const int mostSteps = std::min(width, height) / 2;
    if (mostSteps == 0)
        return {};
    const auto span = [&](int step, int length) {
        return std::pair{length / 2 - step * length / (2 * mostSteps), length / 2 + step * length / (2 * mostSteps)};
    };
    const auto isClear = [&](int step) {
        const auto [top, bottom] = span(step, height);
        const auto [left, right] = span(step, width);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (image.at(x, y).a != 0)
                    return false;
            }
        }
        return true;
    };
    int steps = 0;
    while (steps < mostSteps && isClear(steps + 1))
        ++steps;
    // One pixel to spare on each side.
    auto [top, bottom] = span(steps, height);
    auto [left, right] = span(steps, width);
    ++top, ++left, --bottom, --right;
    if (right <= left || bottom <= top)
        return {};
    const float w = float(width);
    const float h = float(height);
    // uv runs up from the bottom.
    return {float(left) / w, float(height - bottom) / h, float(right - left) / w, float(bottom - top) / h};
}
