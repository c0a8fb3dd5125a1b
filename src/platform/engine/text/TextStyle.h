#pragma once

#include "platform/engine/scene/Color.h"
#include "platform/engine/scene/Geometry.h"

#include <string>

namespace engine {

// Whatever a font lacks is taken from the body font, which has all of Hangul.
inline constexpr const char* kTitleFont = "fonts/title.ttf";
inline constexpr const char* kBodyFont = "fonts/body.ttf";

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// What a label does with a text that is too large for its box.
enum class Overflow {
    Wrap,       // breaks lines at the box's width and runs over its height
    Shrink,     // breaks lines between words, and makes the type smaller until all fits
    ShrinkLine, // breaks only at line feeds, and makes the type smaller until all fits
    Visible,    // breaks only at line feeds and runs over
};

// How a text is set. Lengths are design points.
struct TextStyle {
    std::string font = kBodyFont;
    float size = 24;
    Rgba color = colors::kWhite;
    // The outline lies outside the letters and does not count in the label's size.
    float outlineWidth = 0;
    Rgba outlineColor = colors::kBlack;
    // No shadow while its colour is transparent.
    Vec2 shadowOffset{0, -2};
    Rgba shadowColor{};
    // The distance between baselines, in font sizes.
    float lineHeight = 1.25f;
    float letterSpacing = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    Overflow overflow = Overflow::Wrap;

    bool operator==(const TextStyle&) const = default;
};

} // namespace engine
