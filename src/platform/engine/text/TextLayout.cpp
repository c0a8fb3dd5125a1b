#include "platform/engine/text/TextLayout.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/text/Utf8.h"

#include <algorithm>

namespace engine {

namespace {

using Letters = std::vector<TextLayout::Letter>;

constexpr float kShrinkStep = 0.96f;
constexpr float kSmallestShare = 0.3f;
// A box made from a measured text must fit that text, rounding or not.
constexpr float kSlack = 1.0001f;

struct Line {
    std::size_t first;
    std::size_t end;
    float width; // in font sizes
};

struct Paragraphs {
    std::vector<Line> lines;
    float width = 0;
    bool splitsWord = false;
};

void shape(std::string_view text, const TextStyle& style, bool typed, TextLayout& layout)
{
    layout.letters.clear();
    layout.letterCount = 0;
    if (text.empty())
        return;
    Font& font = Font::get(style.font);
    const float spacing = style.size > 0 ? style.letterSpacing / style.size : 0;
    for (const char32_t character : decodeUtf8(text)) {
        const Font::Glyph glyph = font.findGlyph(character);
        if (glyph.missing && !typed && character != kInvalidCharacter)
            reportMissing("glyph", encodeUtf8({&character, 1}));
        if (!layout.letters.empty())
            layout.letters.back().step += Font::kerning(layout.letters.back().glyph, glyph) + spacing;
        layout.letters.push_back({character, layout.letterCount, glyph, glyph.advance, {}});
        layout.letterCount += character > 0xFFFF ? 2 : 1;
    }
}

// Fills each line with as many words as fit. A word longer than a line is split.
Paragraphs breakLines(const Letters& letters, float limit)
{
    Paragraphs result;
    std::size_t first = 0;
    const auto endLine = [&](std::size_t end, float width) {
        result.lines.push_back({first, end, width});
        result.width = std::max(result.width, width);
        first = end;
    };

    float width = 0;
    Line untilWord{}; // the line as it would be if it broke before the current word
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const TextLayout::Letter& letter = letters[i];
        if (letter.character == '\n') {
            endLine(i + 1, std::exchange(width, 0.0f));
        } else if (letter.character == ' ') {
            untilWord = {first, i + 1, untilWord.end == i && i > first ? untilWord.width : width};
            width += letter.step;
        } else if (i == first || width + letter.glyph.advance <= limit) {
            width += letter.step;
        } else {
            const bool hasWholeWords = untilWord.end > first;
            result.splitsWord |= !hasWholeWords;
            endLine(hasWholeWords ? untilWord.end : i, hasWholeWords ? untilWord.width : width);
            width = 0;
            i = first - 1;
        }
    }
    endLine(letters.size(), width);
    return result;
}

// Breaks the text, making `fontSize` smaller until it fits if the style allows that.
Paragraphs fit(const Letters& letters, const TextStyle& style, Size box, float& fontSize)
{
    const bool wraps = box.width > 0 && (style.overflow == Overflow::Wrap || style.overflow == Overflow::Shrink);
    const bool shrinks = style.overflow == Overflow::Shrink || style.overflow == Overflow::ShrinkLine;
    for (fontSize = style.size;; fontSize *= kShrinkStep) {
        Paragraphs text = breakLines(letters, wraps ? box.width * kSlack / fontSize : INFINITY);
        // The space above the first line and below the last may hang out of the box.
        const float height = (float(text.lines.size() - 1) * style.lineHeight + 1) * fontSize;
        const bool fits = !text.splitsWord && (box.width <= 0 || text.width * fontSize <= box.width * kSlack) &&
                          (box.height <= 0 || height <= box.height * kSlack);
        if (fits || !shrinks || fontSize <= style.size * kSmallestShare)
            return text;
    }
}

// How much of the spare room lies before the text.
template <class Align>
float shareBefore(Align align)
{
    return float(int(align)) / 2;
}

} // namespace

void TextLayout::build(std::string_view text, const TextStyle& style, Size box, bool typed)
{
    shape(text, style, typed, *this);
    const Paragraphs paragraphs = fit(letters, style, box, fontSize);
    const float lineHeight = style.lineHeight * fontSize;
    lineCount = letters.empty() ? 0 : int(paragraphs.lines.size());
    textSize = {paragraphs.width * fontSize, float(paragraphs.lines.size()) * lineHeight};
    boxSize = {box.width > 0 ? box.width : textSize.width, box.height > 0 ? box.height : textSize.height};

    const float top = boxSize.height - (boxSize.height - textSize.height) * shareBefore(style.vAlign);
    float baseline = top - lineHeight / 2 - kMiddleAboveBaseline * fontSize;
    for (const Line& line : paragraphs.lines) {
        endPen = {(boxSize.width - line.width * fontSize) * shareBefore(style.hAlign), baseline};
        for (std::size_t i = line.first; i < line.end; ++i) {
            letters[i].pen = endPen;
            endPen.x += letters[i].step * fontSize;
        }
        baseline -= lineHeight;
    }
}

} // namespace engine
