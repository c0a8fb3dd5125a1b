#pragma once

#include "platform/engine/text/Font.h"
#include "platform/engine/text/TextStyle.h"

#include <vector>

namespace engine {

// A text broken into lines and placed in its box, measured in points from the box's bottom-left corner.
struct TextLayout {
    // Capitals, digits and Hangul all have their middle about this many font sizes above the baseline.
    static constexpr float kMiddleAboveBaseline = 0.35f;

    struct Letter {
        char32_t character;
        int index; // in UTF-16 units
        Font::Glyph glyph;
        float step; // to the next letter, in font sizes
        Vec2 pen;   // on the baseline
    };

    std::vector<Letter> letters;
    int letterCount = 0;
    int lineCount = 0;
    float fontSize = 0;
    Size textSize;
    Size boxSize;
    Vec2 endPen; // after the last letter

    // Along an axis where `box` is 0 it takes the text's own extent. A letter that no font has is reported as missing
    // content, unless a player typed the text.
    void build(std::string_view text, const TextStyle& style, Size box, bool typed = false);
};

} // namespace engine
