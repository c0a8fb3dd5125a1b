/*
 * Loads a sprite frame by its path and draws it into a box, tinted and perhaps mirrored, in one of
 * three ways: fitted whole, stretched, or sliced by its borders.
 */
#include "platform/engine/ui/Picture.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine::ui {

void Picture::load(std::string_view newPath)
{
    // Screens set the same picture again on every refresh.
    if (newPath == path && frame)
        return;
    frame = newPath.empty() ? SpriteFrame() : SpriteFrame::load(newPath);
    path = newPath;
}

void Picture::draw(Renderer& renderer, const Rect& box, const DrawState& state) const
{
    if (!frame || box.size.isEmpty())
        return;

    DrawState own{state.transform, state.tint * color};
    if (flippedX || flippedY) {
        // Mirroring maps x to twice the middle minus x, which keeps the box in place: in one from
        // 10 to 30, 10 becomes 40 - 10 = 30.
        const Vec2 far = box.center() * 2;
        own.transform =
            own.transform *
            Transform{flippedX ? -1.f : 1.f, 0, 0, flippedY ? -1.f : 1.f, flippedX ? far.x : 0, flippedY ? far.y : 0};
    }

    const Insets borders = insets.value_or(frame.getInsets());
    if (keepsAspect) {
        const Size natural = frame.getSize();
        // The smaller ratio wins: a 100 by 50 frame in a 200 by 200 box grows by 2, not 4.
        const Size fitted = natural * std::min(box.size.width / natural.width, box.size.height / natural.height);
        renderer.drawFrame(frame, {box.center() - fitted.center(), fitted}, own);
    } else if (borders == Insets{}) {
        renderer.drawFrame(frame, box, own);
    } else {
        renderer.drawSliced(frame, borders, box, own);
    }
}

} // namespace engine::ui
