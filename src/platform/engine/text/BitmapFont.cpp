/*
 * Cuts a picture into letters and looks them up by character. get() keeps one font per path; on
 * first use read() parses the description line by line and hands the result to the constructor,
 * which fills the letter table. A font that failed to load is kept too, so its description is not
 * read or reported again.
 */
#include "platform/engine/text/BitmapFont.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/text/Utf8.h"

#include <sstream>

namespace engine {

BitmapFont::BitmapFont(const SpriteFrame& sheet, Size cell, std::string_view characters)
    : name_(sheet.getPath()), cell_(cell)
{
    // Leaves a font without letters, and keeps the divisions below from meeting a zero.
    if (!sheet || cell.width <= 0 || cell.height <= 0)
        return;
    // The small addition makes up for rounding: a quotient of 9.99999 still counts as 10 columns.
    // A partial cell at the edge is dropped, so 250 / 24 gives 10.
    const int columns = int(sheet.getSize().width / cell.width + 0.001f);
    const int rows = int(sheet.getSize().height / cell.height + 0.001f);
    const std::u32string wanted = decodeUtf8(characters);
    for (int i = 0; i < int(wanted.size()) && i < columns * rows; ++i) {
        // With 10 columns of 24 by 32 cells, character 13 is in column 3 of row 1, at (72, 32).
        const Vec2 corner{float(i % columns) * cell.width, float(i / columns) * cell.height};
        // A repeated character keeps its first cell, but the repeat still uses up a cell of the
        // sheet.
        letters_.try_emplace(wanted[i], sheet.cell({corner, cell}));
    }
}

const BitmapFont& BitmapFont::get(std::string_view path)
{
    // A map does not move its entries when it grows, so references handed out earlier stay valid.
    static std::map<std::string, BitmapFont, std::less<>> fonts;
    if (const auto known = fonts.find(path); known != fonts.end())
        return known->second;
    return fonts.emplace(std::string(path), read(path)).first->second;
}

BitmapFont BitmapFont::read(std::string_view path)
{
    const std::string file(path);
    const std::optional<std::string> text = Files::read(path);
    if (!text) {
        reportMissing("file", path);
        return {};
    }

    std::string picture;
    Size cell;
    std::string characters;
    std::istringstream lines(*text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Without a "#" find gives npos and the whole line is kept. A "#" can therefore not be one
        // of the font's letters, nor can a space, as >> stops there.
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string key;
        if (!(fields >> key))
            continue;
        bool good = true;
        if (key == "picture")
            good = bool(fields >> picture);
        else if (key == "cell")
            good = fields >> cell.width >> cell.height && cell.width > 0 && cell.height > 0;
        else if (key == "characters")
            good = bool(fields >> characters);
        else
            good = false;
        if (!good) {
            reportBroken(file, number, "expected picture PATH, cell WIDTH HEIGHT or characters LETTERS");
            return {};
        }
    }
    // A cell line with a bad height was refused above, so the width alone shows whether one was
    // given.
    if (picture.empty() || cell.width <= 0 || characters.empty()) {
        reportBroken(file, 0, "a font needs a picture, a cell size and its characters");
        return {};
    }

    BitmapFont font(SpriteFrame::load(picture), cell, characters);
    // The constructor named the font after its picture; reports should point to the description.
    font.name_ = file;
    return font;
}

const SpriteFrame* BitmapFont::findLetter(char32_t character) const
{
    const auto found = letters_.find(character);
    return found == letters_.end() ? nullptr : &found->second;
}

} // namespace engine
