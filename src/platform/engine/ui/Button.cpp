/*
 * Draws the normal picture through ImageView while the button is at rest. Otherwise it draws
 * either the frame loaded for the pressed or disabled face or a darkened normal picture, and
 * disabled wins over pressed.
 */
#include "platform/engine/ui/Button.h"

namespace engine::ui {
namespace {

constexpr Rgba kPressedShade{215, 215, 225};
constexpr Rgba kDisabledShade{130, 130, 145};

} // namespace

Button::Button(std::string_view normal, std::string_view pressed, std::string_view disabled) : ImageView(normal)
{
    pressed_.load(pressed);
    disabled_.load(disabled);
    setTouchEnabled(true);
    setPressMotion(true);
}

void Button::draw(Renderer& renderer, const DrawState& state)
{
    const bool disabled = !isEnabled() || !isBright();
    if (!disabled && !isHighlighted()) {
        ImageView::draw(renderer, state);
        return;
    }
    // A copy, so the normal picture's flips and tint carry over to the other faces while the
    // stored picture stays unchanged.
    Picture face = look();
    if (const Picture& own = disabled ? disabled_ : pressed_)
        face.frame = own.frame;
    else
        face.color = face.color * (disabled ? kDisabledShade : kPressedShade);
    face.draw(renderer, getLocalBox(), state);
}

} // namespace engine::ui
