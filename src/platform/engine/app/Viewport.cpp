/*
 * Works out which pixels of a frame are drawn to and which part of the scene fills them, after the
 * policy has fixed the scene's size.
 */
#include "platform/engine/app/Viewport.h"

#include <algorithm>

namespace engine {

Size fitSceneSize(Size design, FitPolicy policy, Size frame)
{
    // 720 x 1280 on a 1080 x 2400 frame becomes 720 x 1600.
    if (policy == FitPolicy::FixedWidth)
        return {design.width, std::round(design.width * frame.height / frame.width)};
    if (policy == FitPolicy::FixedHeight)
        return {std::round(design.height * frame.width / frame.height), design.height};
    return design;
}

Viewport::Viewport(Size scene, FitPolicy policy, Size frame) : pixels({}, frame), visible({}, scene)
{
    const float across = frame.width / scene.width;
    const float upward = frame.height / scene.height;
    if (policy == FitPolicy::NoBorder) {
        // The larger scale fills the frame and cuts the scene: 720 x 1280 on 1080 x 2400 shows 576
        // x 1280.
        visible.size = frame / std::max(across, upward);
        visible.origin = (scene - visible.size).center();
    } else if (policy != FitPolicy::ExactFit) {
        // The smaller scale leaves bars: the same sizes draw 1080 x 1920 pixels, 240 above the
        // bottom.
        const Size shown = scene * std::min(across, upward);
        pixels.size = {std::round(shown.width), std::round(shown.height)};
        const Vec2 bars = (frame - pixels.size).center();
        pixels.origin = {std::floor(bars.x), std::floor(bars.y)};
    }
}

} // namespace engine
