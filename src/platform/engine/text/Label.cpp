/*
 * Lays a text out when its content or measurements change, and draws it from the stored positions.
 * The setters that affect layout rebuild it, put the letter sprites back in place and resize the
 * node; those for colour, outline and shadow just store values that the next draw reads. Drawing
 * makes up to three passes, with glyphs fitted to the screen's pixels when the label is at rest
 * and stretched ones otherwise. The letter sprites have no picture of their own here: their
 * transform, colour and visibility are applied to the glyphs.
 */
#include "platform/engine/text/Label.h"

#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/text/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

constexpr float kLargestGlyphPixels = 256;

// Whether a label is upright and at a round scale, as one at rest is. Such a label gets glyphs drawn for the very
// pixels they cover; one in the middle of an animation stretches glyphs from a few fixed sizes.
bool isAtRest(const Transform& transform)
{
    // A scale of 1.05 gives 21 and passes; 1.03 gives 20.6 and does not. The tolerance absorbs
    // float error in scales such as 0.35.
    const float twentieths = transform.a * 20;
    return transform.b == 0 && transform.c == 0 && transform.a > 0 && transform.a == transform.d &&
           std::abs(twentieths - std::round(twentieths)) < 0.001f;
}

// The next half power of two at or above a magnification.
float stepAbove(float magnification)
{
    // A magnification of 1.2 goes up to 1.41. The 0.01 keeps a value a hair above a step, such as
    // 1.003, on that step instead of jumping to the next.
    return std::exp2(std::ceil(2 * std::log2(std::max(magnification, 0.5f)) - 0.01f) / 2);
}

void drawOnPixels(Renderer& renderer, const Font::Glyph& glyph, Font::Rendition rendition, Vec2 pen, Rgba color)
{
    const Vec2 exact = renderer.toPixels(pen);
    // Rounding to thirds comes before the split into pixel and phase, so that it can carry: 10.6
    // becomes 32 thirds, pixel 10 and phase 2, while 10.9 becomes 33, pixel 11 and phase 0.
    const float phases = std::round(exact.x * Font::kPhases);
    const Vec2 pixel{std::floor(phases / Font::kPhases), std::round(exact.y)};
    rendition.phase = int(phases - pixel.x * Font::kPhases);

    const Font::Bitmap& bitmap = glyph.font->bitmapOf(glyph, rendition);
    const Vec2 from = renderer.fromPixels(pixel + bitmap.offset);
    const Vec2 to = renderer.fromPixels(pixel + bitmap.offset + bitmap.frame.getSize().toVec2());
    // The pen already went through the label's transform, so the frame is drawn with a default
    // one.
    renderer.drawFrame(bitmap.frame, {from, {to.x - from.x, to.y - from.y}}, {{}, color});
}

// The point a letter's sprite is placed on. Placing and drawing must both use it, or a letter
// would jump once it had a sprite.
Vec2 middleOf(const TextLayout::Letter& letter, float fontSize)
{
    return letter.pen + Vec2{letter.glyph.advance / 2, TextLayout::kMiddleAboveBaseline} * fontSize;
}

// The letter that holds a UTF-16 index, or else the next.
const TextLayout::Letter* letterFrom(const TextLayout& layout, int index)
{
    // The search relies on letters being stored in rising order of index, as the layout numbers
    // them. Past the last letter it gives null, for which the caret falls back to the end pen.
    const auto found =
        std::ranges::lower_bound(layout.letters.begin(), layout.letters.end(), index, {}, &TextLayout::Letter::index);
    return found == layout.letters.end() ? nullptr : &*found;
}

} // namespace

Label::Label(std::string_view text, TextStyle style)
    : text_(text), style_(std::move(style)), layout_(std::make_unique<TextLayout>())
{
    setAnchor(kAnchorCenter);
    layOut();
}

Label::Label(std::string_view text, std::string_view font, float fontSize)
    : Label(text, {.font = std::string(font), .size = fontSize})
{
}

// The letter sprites are left out because they are children of the other label; the copy makes its
// own when asked.
Label::Label(const Label& other)
    : Node(other), text_(other.text_), style_(other.style_), box_(other.box_), typed_(other.typed_),
      layout_(std::make_unique<TextLayout>(*other.layout_)), letterColors_(other.letterColors_)
{
}

// Defined here because the unique_ptr needs the complete TextLayout to delete it.
Label::~Label() = default;

void Label::setText(std::string_view text)
{
    if (text == text_)
        return;
    text_ = text;
    // Must come before the layout, which would otherwise place the old text's sprites on the new
    // letters.
    dropLetters();
    layOut();
}

void Label::setTyped(bool typed)
{
    typed_ = typed;
    layOut();
}

void Label::setStyle(const TextStyle& style)
{
    style_ = style;
    layOut();
}

void Label::setFont(std::string_view font)
{
    style_.font = font;
    layOut();
}

void Label::setFontSize(float size)
{
    style_.size = size;
    layOut();
}

void Label::setOutline(Rgba color, float width)
{
    style_.outlineColor = color;
    style_.outlineWidth = width;
}

void Label::setShadow(Rgba color, Vec2 offset)
{
    style_.shadowColor = color;
    style_.shadowOffset = offset;
}

void Label::setAlignment(HAlign horizontal, VAlign vertical)
{
    style_.hAlign = horizontal;
    style_.vAlign = vertical;
    layOut();
}

void Label::setOverflow(Overflow overflow)
{
    style_.overflow = overflow;
    layOut();
}

void Label::setBox(Size box)
{
    box_ = box;
    layOut();
}

Size Label::getTextSize() const
{
    return layout_->textSize;
}
float Label::getFittedFontSize() const
{
    return layout_->fontSize;
}
int Label::getLineCount() const
{
    return layout_->lineCount;
}
int Label::getLetterCount() const
{
    return layout_->letterCount;
}

Vec2 Label::getCaretPosition(int letter) const
{
    const TextLayout::Letter* next = letterFrom(*layout_, letter);
    return (next ? next->pen : layout_->endPen) + Vec2{0, TextLayout::kMiddleAboveBaseline * layout_->fontSize};
}

void Label::setLetterColor(int first, int count, Rgb color)
{
    // A negative start uses up part of the count: first -2 and count 5 colour letters 0 to 2.
    // Comparing the difference avoids the overflow that first + count could have with a huge
    // count.
    for (int letter = std::max(first, 0); letter - first < count && letter < getLetterCount(); ++letter)
        letterColors_[letter] = color;
}

Sprite* Label::getLetter(int letter)
{
    if (letter < 0 || letter >= getLetterCount())
        return nullptr;
    Sprite*& handle = letters_[letter];
    if (!handle) {
        handle = make<Sprite>();
        addPart(handle);
        placeLetter(letter, *handle);
    }
    return handle;
}

void Label::placeLetter(int letter, Sprite& handle) const
{
    if (const TextLayout::Letter* laidOut = letterFrom(*layout_, letter))
        handle.setPosition(middleOf(*laidOut, layout_->fontSize));
}

void Label::dropLetters()
{
    letterColors_.clear();
    // The map is emptied before the sprites are removed, so it holds no pointer to a removed one.
    for (const auto& [letter, handle] : std::exchange(letters_, {}))
        removeChild(handle);
}

void Label::layOut()
{
    layout_->build(text_, style_, box_, typed_);
    // Only the position is reset, so a new layout undoes a sprite's move but keeps its scale,
    // colour and visibility.
    for (const auto& [letter, handle] : letters_)
        placeLetter(letter, *handle);
    // The base method is named outright, because this class's setSize calls setBox, which would
    // lay out again without end.
    Node::setSize(layout_->boxSize);
}

void Label::draw(Renderer& renderer, const DrawState& state)
{
    // Letters may hang out of the box, so the view test allows the text's size plus one font size
    // on every side. A text of 100 by 20 at size 16, in a box of its own size, is tested as 332 by
    // 92.
    const Size reach = layout_->textSize + Size{style_.size, style_.size};
    const Rect surroundings{-reach.toVec2(), getSize() + reach * 2};
    if (text_.empty() || state.tint.a == 0 || !renderer.isInView(state.transform.apply(surroundings)))
        return;
    // Each pass covers the whole text, so that no outline lies over a neighbouring letter.
    if (style_.shadowColor.a > 0)
        drawPass(renderer, state, Pass::Shadow);
    if (style_.outlineWidth > 0)
        drawPass(renderer, state, Pass::Outline);
    drawPass(renderer, state, Pass::Fill);
}

Rgba Label::colorOf(int letter, Pass pass) const
{
    // Shadow and outline are multiplied by the text's alpha, so fading the text colour fades them
    // along.
    if (pass != Pass::Fill)
        return (pass == Pass::Shadow ? style_.shadowColor : style_.outlineColor) * Rgba(colors::kWhite, style_.color.a);
    const auto own = letterColors_.find(letter);
    return own == letterColors_.end() ? style_.color : Rgba(own->second, style_.color.a);
}

void Label::drawPass(Renderer& renderer, const DrawState& state, Pass pass) const
{
    const float fontSize = layout_->fontSize;
    // A text shrunk from size 40 to 20 halves its outline and shadow offset too.
    const float shrink = fontSize / style_.size;
    const float exactDensity = state.transform.a * renderer.getPixelsPerPoint();
    const bool onPixels = isAtRest(state.transform) && fontSize * exactDensity <= kLargestGlyphPixels;
    // Fixed steps let an animated scale reuse cached bitmaps instead of rasterizing new ones each
    // frame. The cap keeps glyphs to 256 pixels; at font size 40 that is a density of 6.4.
    const float density = onPixels ? exactDensity
                                   : std::min(stepAbove(state.transform.magnification()) * renderer.getPixelsPerPoint(),
                                              kLargestGlyphPixels / fontSize);
    // The shadow is given the outline's width as well, so it falls from the outlined shape.
    const Font::Rendition rendition{fontSize * density,
                                    pass == Pass::Fill ? 0 : style_.outlineWidth * shrink * density};
    const Vec2 shift = pass == Pass::Shadow ? style_.shadowOffset * shrink : Vec2{};

    for (const TextLayout::Letter& letter : layout_->letters) {
        if (!letter.glyph.font || letter.character == ' ')
            continue;
        DrawState own{state.transform, state.tint * colorOf(letter.index, pass)};
        Vec2 pen = letter.pen + shift;
        if (const auto found = letters_.find(letter.index); found != letters_.end()) {
            const Sprite& handle = *found->second;
            if (!handle.isVisible())
                continue;
            own = {own.transform * handle.getTransform(), own.tint * Rgba(handle.getColor(), handle.getOpacity())};
            // Measured from the letter's middle, where the sprite stands, so that scaling or
            // turning the sprite pivots there.
            pen -= middleOf(letter, fontSize);
        }

        // The bitmap was sized for the label's own scale, so a letter whose sprite changes that
        // scale has to be stretched instead.
        if (onPixels && own.transform.a == state.transform.a && isAtRest(own.transform)) {
            drawOnPixels(renderer, letter.glyph, rendition, own.transform.apply(pen), own.tint);
        } else {
            const Font::Bitmap& bitmap = letter.glyph.font->bitmapOf(letter.glyph, rendition);
            // Offset and size are in bitmap pixels; dividing by the density brings them back to
            // the label's units.
            renderer.drawFrame(bitmap.frame, {pen + bitmap.offset / density, bitmap.frame.getSize() / density}, own);
        }
    }
}

} // namespace engine
