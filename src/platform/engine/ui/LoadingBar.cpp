/*
 * Draws a share of a picture, either by cutting the frame at the edge of the fill or, where it has
 * borders, by slicing the whole frame into the narrower box.
 */
#include "platform/engine/ui/LoadingBar.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine::ui {

LoadingBar::LoadingBar(std::string_view path, float percent) : ImageView(path)
{
    setPercent(percent);
}

void LoadingBar::setPercent(float percent)
{
    // Written so that the NaN of 0 / 0 shows an empty bar.
    percent_ = percent > 0 ? std::min(percent, 100.f) : 0;
}

void LoadingBar::draw(Renderer& renderer, const DrawState& state)
{
    const Picture& picture = look();
    if (!picture || percent_ == 0)
        return;
    const float share = percent_ / 100;
    // At 25 percent from the right, share is 0.25 and start 0.75, so a bar 200 wide is filled from
    // 150 to 200.
    const float start = fromRight_ ? 1 - share : 0;
    const Rect filled(start * getSize().width, 0, share * getSize().width, getSize().height);
    if (picture.insets.value_or(picture.frame.getInsets()) == Insets{})
        renderer.drawFrame(picture.frame, {start, 0, share, 1}, filled, {state.transform, state.tint * picture.color});
    else
        picture.draw(renderer, filled, state);
}

} // namespace engine::ui
