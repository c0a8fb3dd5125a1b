/*
 * Lays a text out in equal cells and draws it as a row of sprite frames for each line. The
 * constructors and both setters end in the same layout pass, which rebuilds the letters, the line
 * count and the node's size together. Drawing then walks the stored letters and takes only the
 * cell size from the font, so a change to the text or font must go through that pass to show.
 */
#include "platform/engine/text/BitmapLabel.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/text/Utf8.h"

#include <algorithm>

namespace engine {

BitmapLabel::BitmapLabel(std::string_view text, const BitmapFont& font) : text_(text), font_(font)
{
    setAnchor(kAnchorCenter);
    layOut();
}

BitmapLabel::BitmapLabel(std::string_view text, std::string_view fontPath)
    : BitmapLabel(text, BitmapFont::get(fontPath))
{
}

void BitmapLabel::setText(std::string_view text)
{
    if (text == text_)
        return;
    text_ = text;
    layOut();
}

void BitmapLabel::setFont(const BitmapFont& font)
{
    font_ = font;
    layOut();
}

void BitmapLabel::layOut()
{
    // Lines are placed top down first, then lifted so that the last one stands on the bottom edge.
    const Size cell = font_.getCell();
    letters_.clear();
    lineCount_ = text_.empty() ? 0 : 1;
    float width = 0;
    float pen = 0;
    for (const char32_t character : decodeUtf8(text_)) {
        if (character == '\n') {
            ++lineCount_;
            pen = 0;
            continue;
        }
        if (const SpriteFrame* frame = font_.findLetter(character)) {
            // With cells 20 high and two lines, the first line's corners get -20 and the second's
            // -40; the lift by the full height of 40 turns these into 20 and 0.
            letters_.push_back({*frame, {pen, -float(lineCount_) * cell.height}});
        } else if (character != ' ') {
            const std::string& font = font_.getName();
            reportMissing("glyph", encodeUtf8({&character, 1}) + (font.empty() ? "" : " in " + font));
            continue;
        }
        pen += cell.width;
        width = std::max(width, pen);
    }
    const float height = float(lineCount_) * cell.height;
    for (Letter& letter : letters_)
        letter.corner.y += height;
    setSize({width, height});
}

void BitmapLabel::draw(Renderer& renderer, const DrawState& state)
{
    if (state.tint.a == 0)
        return;
    const Size cell = font_.getCell();
    for (const Letter& letter : letters_)
        renderer.drawFrame(letter.frame, {letter.corner, cell}, state);
}

} // namespace engine
