/*
 * Loads faces through FreeType, measures their glyphs in ems and turns them into textures on
 * demand. A character is looked up once for each font and cached: its own glyph, else the body
 * font's, else the box. The result names the font that owns it, and its bitmap must be asked of
 * that font, because a glyph index means nothing in another face. Measuring and rasterizing share
 * the face's single glyph slot, so whatever is loaded there has to be used before the next load.
 */
#include "platform/engine/text/Font.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/text/TextStyle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>

namespace engine {

namespace {

constexpr float kFixedOne = 64; // FreeType's 26.6 fixed point
constexpr float kThickening = 0.035f;
constexpr float kAdvanceWithoutFont = 0.5f;
// The title font's own space is so narrow that outlines close it, which runs Korean words together.
constexpr float kMinSpace = 0.28f;
constexpr std::size_t kMostBitmaps = 8192;
// Sizes and outlines are kept to this many steps a pixel.
constexpr float kSteps = 4;

FT_Library library()
{
    static const FT_Library instance = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return instance;
}

// What is drawn for a character that no font has.
constexpr char32_t kMissingMark = U'\u25A1';

// Grows a shape by `radius` pixels all round. Unlike stroking the contour, this leaves no holes in tight corners.
Image dilated(const Image& shape, float radius)
{
    const int reach = int(std::ceil(radius));
    const auto isSolid = [&](int x, int y) { return shape.at(x, y).a == 255; };
    Image grown = shape;
    // The border of reach + 1 pixels keeps the neighbour reads and the writes inside the image.
    // Callers must pad the shape by that much, since solid pixels in the border are not grown;
    // rasterize does so with its margin.
    for (int y = reach + 1; y < shape.height - reach - 1; ++y) {
        for (int x = reach + 1; x < shape.width - reach - 1; ++x) {
            const float coverage = float(shape.at(x, y).a) / 255;
            // A solid pixel with four solid neighbours can be skipped: for any point outside, one
            // of those neighbours is nearer and covers it more.
            const bool isInner =
                isSolid(x, y) && isSolid(x - 1, y) && isSolid(x + 1, y) && isSolid(x, y - 1) && isSolid(x, y + 1);
            if (coverage == 0 || isInner)
                continue;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    // With radius 2, a full pixel gives alpha 255 at distance 2 and 194 at
                    // distance 2.24, which smooths the rim. Discs overlap, so the strongest alpha
                    // is kept.
                    const float inside = radius + coverage - std::sqrt(float(dx * dx + dy * dy));
                    std::uint8_t& alpha = grown.at(x + dx, y + dy).a;
                    alpha = std::max(alpha, std::uint8_t(255 * std::clamp(inside, 0.0f, 1.0f)));
                }
            }
        }
    }
    return grown;
}

} // namespace

Font& Font::get(std::string_view path)
{
    // The map is not freed, and its nodes do not move when others are added, so the Font pointers
    // kept in glyphs stay valid. A font that failed to load is kept as well, so it is tried and
    // reported once.
    static auto* fonts = new std::map<std::string, Font, std::less<>>;
    auto found = fonts->find(path);
    if (found == fonts->end())
        found = fonts->emplace(path, Font(path)).first;
    return found->second;
}

Font::Font(std::string_view path)
{
    const std::string file = Files::fullPath(path);
    if (file.empty())
        reportMissing("file", path);
    else if (FT_New_Face(library(), file.c_str(), 0, &face_) != 0)
        reportBroken(file, 0, "not a font");
}

unsigned Font::indexOf(char32_t character) const
{
    if (!face_)
        return 0;
    const unsigned index = FT_Get_Char_Index(face_, character);
    // A font may map a character to a glyph that has no outline and so draws nothing, as a body font does with the
    // Hangul syllables past its common set: such a glyph counts as missing, except for the spaces, which draw nothing.
    const bool isSpace = character == ' ' || character == 0xA0 || (character >= 0x2000 && character <= 0x200A) ||
                         character == 0x202F || character == 0x205F || character == 0x3000;
    if (index == 0 || isSpace || isInvisible(character))
        return index;
    // Loading in font units needs no size set on the face, so this works before anything is
    // rasterized.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return 0;
    const FT_GlyphSlot glyph = face_->glyph;
    return glyph->format != FT_GLYPH_FORMAT_OUTLINE || glyph->outline.n_contours > 0 ? index : 0;
}

bool Font::isInvisible(char32_t c)
{
    return c < ' ' || c == 0x7F || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

bool Font::canDraw(char32_t character) const
{
    return indexOf(character) || get(kBodyFont).indexOf(character);
}

Font::Glyph Font::findGlyph(char32_t character)
{
    if (const auto known = glyphs_.find(character); known != glyphs_.end())
        return known->second;
    return glyphs_[character] = lookUp(character);
}

Font::Glyph Font::lookUp(char32_t character)
{
    if (character == '\t')
        return findGlyph(' ');
    if (isInvisible(character))
        return {};

    // When neither font has the character, the owner is the body font and its index is 0, which
    // leads to the box below.
    Font& owner = indexOf(character) ? *this : get(kBodyFont);
    if (!owner.face_)
        return {.advance = kAdvanceWithoutFont};
    const unsigned index = owner.indexOf(character);
    if (index == 0) {
        // Ends the recursion: if even the box has no glyph, the result has no font, so it takes
        // room but draws nothing.
        if (character == kMissingMark)
            return {.advance = kAdvanceWithoutFont, .missing = true};
        Glyph mark = findGlyph(kMissingMark);
        mark.missing = true;
        return mark;
    }

    FT_Fixed advance = 0;
    FT_Get_Advance(owner.face_, index, FT_LOAD_NO_SCALE, &advance);
    // In a face of 1000 units to the em, a letter 600 wide gets 0.6, while a space of 200 is
    // raised from 0.2 to 0.28.
    const float width = std::max(float(advance) / float(owner.face_->units_per_EM), character == ' ' ? kMinSpace : 0);
    // Borrowed glyphs are thickened only beside a font that did load; otherwise the whole text is
    // in body glyphs and needs no matching.
    return {&owner, index, width, face_ && &owner != this};
}

float Font::kerning(const Glyph& left, const Glyph& right)
{
    if (!left.font || left.font != right.font || !FT_HAS_KERNING(left.font->face_))
        return 0;
    FT_Vector shift{};
    FT_Get_Kerning(left.font->face_, left.index, right.index, FT_KERNING_UNSCALED, &shift);
    return float(shift.x) / float(left.font->face_->units_per_EM);
}

const Font::Bitmap& Font::bitmapOf(const Glyph& glyph, const Rendition& rendition)
{
    const auto size = std::uint16_t(std::lround(rendition.size * kSteps));
    const auto outline = std::uint16_t(std::lround(rendition.outline * kSteps));
    // The fields must not overlap: the glyph index starts at bit 40, the size fills bits 24 to 39,
    // the outline bits 8 to 23, the phase starts at bit 1 and the thickening is bit 0. A size of
    // 20.1 becomes 80 steps and is rasterized at exactly 20, so equal keys mean equal bitmaps.
    const std::uint64_t key = std::uint64_t(glyph.index) << 40 | std::uint64_t(size) << 24 |
                              std::uint64_t(outline) << 8 | std::uint64_t(rendition.phase) << 1 | glyph.thickened;
    if (const auto known = bitmaps_.find(key); known != bitmaps_.end())
        return known->second;
    if (bitmaps_.size() >= kMostBitmaps)
        bitmaps_.clear();
    return bitmaps_[key] = rasterize(glyph, {float(size) / kSteps, float(outline) / kSteps, rendition.phase});
}

Font::Bitmap Font::rasterize(const Glyph& glyph, const Rendition& rendition) const
{
    // A resolution of 0 stands for 72 dpi, where a point is a pixel, so the size can be given in
    // pixels.
    if (rendition.size < 1 || FT_Set_Char_Size(face_, 0, FT_F26Dot6(rendition.size * kFixedOne), 0, 0) != 0 ||
        FT_Load_Glyph(face_, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return {};
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Pos extra = glyph.thickened ? FT_Pos(rendition.size * kThickening * kFixedOne) : 0;
    if (extra > 0)
        FT_Outline_Embolden(&slot->outline, extra);
    // Emboldening grows the outline up and to the right, so half of it is taken back to keep the
    // glyph centred. Phase 1 moves it 21 of 64 units, a third of a pixel.
    FT_Outline_Translate(&slot->outline, FT_Pos(kFixedOne) * rendition.phase / kPhases - extra / 2, -extra / 2);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.width == 0)
        return {};

    const int width = int(slot->bitmap.width);
    const int height = int(slot->bitmap.rows);
    const int margin = int(std::ceil(rendition.outline)) + 1;
    // Clear pixels are white too, so that only alpha varies and smoothed edges pick up no dark
    // fringe.
    Image image(width + 2 * margin, height + 2 * margin, {colors::kWhite, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.at(x + margin, y + margin).a = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    if (rendition.outline > 0)
        image = dilated(image, rendition.outline);

    // The size is read before the image is moved into the callback, since these initializers run
    // in order.
    auto* texture = make<Texture>(Texture::Description{
        .width = image.width, .height = image.height, .readPixels = [image = std::move(image)] { return image; }});
    // FreeType gives the top edge above the baseline: a top of 15 and a height of 20 put the
    // bottom at -5, and a margin of 3 makes it -8.
    return {SpriteFrame(texture), {float(slot->bitmap_left - margin), float(slot->bitmap_top - height - margin)}};
}

} // namespace engine
