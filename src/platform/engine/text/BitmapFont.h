#pragma once

#include "platform/engine/render/SpriteFrame.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

// Letters cut from a picture of them: a sheet of equal cells, read row by row from its top-left corner, the n-th
// cell holding the n-th character of `characters`. The letters are parts of the sheet's own picture, so they batch
// with the sprites of its atlas.
//
// A font may also be described in a small text file, a setting to a line ("#" starts a comment):
//     picture   in_game/image/score_digits.png
//     cell      24 32
//     characters 0123456789+-x%
class BitmapFont {
public:
    BitmapFont() = default;
    BitmapFont(const SpriteFrame& sheet, Size cell, std::string_view characters);

    // The font a description file gives, read once. A missing or broken description is reported and gives a font
    // without letters.
    static const BitmapFont& get(std::string_view path);

    // What names the font in reports: its description or its picture.
    const std::string& getName() const { return name_; }
    Size getCell() const { return cell_; }
    // Null for a character that the sheet lacks.
    const SpriteFrame* findLetter(char32_t character) const;

private:
    static BitmapFont read(std::string_view path);

    std::string name_;
    Size cell_;
    std::map<char32_t, SpriteFrame> letters_;
};

} // namespace engine
