#pragma once

#include "platform/engine/render/SpriteFrame.h"

#include <string>
#include <string_view>
#include <unordered_map>

struct FT_FaceRec_;

namespace engine {

// A font file. It measures in font sizes (ems), so a text is laid out alike at every resolution, and it draws glyphs
// at whatever pixel size the screen calls for. Fonts are loaded once and live as long as the process.
class Font {
public:
    struct Glyph {
        Font* font = nullptr; // null when nothing is drawn
        unsigned index = 0;
        float advance = 0;
        // Borrowed from the body font, and thickened to stand beside a heavier one.
        bool thickened = false;
        // No font has the character, and a box stands in its place.
        bool missing = false;
    };

    // How a glyph is to be drawn, in pixels.
    struct Rendition {
        float size = 0;
        float outline = 0;
        // Which of kPhases places within a pixel the pen is at.
        int phase = 0;
    };
    static constexpr int kPhases = 3;

    // White pixels, one to a point, and where their bottom-left corner lies from the pen.
    struct Bitmap {
        SpriteFrame frame;
        Vec2 offset;
    };

    // A font that cannot be loaded is reported, and has no glyphs of its own.
    static Font& get(std::string_view path);

    // Whether this font or the body font has a glyph for the character.
    bool canDraw(char32_t character) const;
    // Control characters and the marks that only steer joining or presentation, which take up no room.
    static bool isInvisible(char32_t character);
    // A character that no font has becomes a box, which no reader takes for a letter of the text.
    Glyph findGlyph(char32_t character);
    static float kerning(const Glyph& left, const Glyph& right);
    // Valid until the next call.
    const Bitmap& bitmapOf(const Glyph& glyph, const Rendition& rendition);

private:
    explicit Font(std::string_view path);
    unsigned indexOf(char32_t character) const;
    Glyph lookUp(char32_t character);
    Bitmap rasterize(const Glyph& glyph, const Rendition& rendition) const;

    FT_FaceRec_* face_ = nullptr;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, Bitmap> bitmaps_;
};

} // namespace engine
