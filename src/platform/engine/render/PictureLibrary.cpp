/*
 * Finds textures by path and delays their pixels until they are read. find() looks in its cache,
 * then in the atlas index, which is read once, and then among loose PNG files. Both kinds of
 * texture carry a function that produces the pixels: a loose file is decoded on each call, a piece
 * of an atlas is cut from a decoded sheet kept in atlases_. Those sheets are held to a byte budget
 * by dropping the least recently used, which are decoded again when needed.
 */
#include "platform/engine/render/PictureLibrary.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/Files.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr const char* kIndexFile = "atlas/index.txt";
// Index paths are relative to this folder of the resource root.
constexpr std::string_view kResourceFolder = "res/";
constexpr int kLargestSide = 16384;

Image decode(const std::string& file)
{
    std::optional<Image> image = Image::load(file);
    if (!image)
        reportBroken(file, 0, "the picture cannot be decoded");
    return std::move(image).value_or(Image());
}

// Takes only the size from the file's header; the pixels wait until they are drawn.
Texture* fromPngFile(std::string_view path, const std::string& file)
{
    // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes
    // each; width and height follow.
    constexpr int kWidthOffset = 16;
    constexpr int kHeightOffset = 20;
    // Zeroed, so a short or unreadable file fails the check below.
    char header[24] = {};
    std::ifstream(file, std::ios::binary).read(header, sizeof header);
    const auto numberAt = [&header](int offset) {
        std::uint32_t number = 0;
        // Most significant byte first: 0, 0, 1, 0 gives 256. The cast keeps bytes from 128 up from
        // turning negative.
        for (int i = 0; i < 4; ++i)
            number = number << 8 | std::uint8_t(header[offset + i]);
        return number <= kLargestSide ? int(number) : 0;
    };
    const int width = numberAt(kWidthOffset);
    const int height = numberAt(kHeightOffset);
    if (std::string_view(header + 1, 3) != "PNG" || width == 0 || height == 0) {
        reportBroken(file, 0, "not a PNG picture");
        return nullptr;
    }
    return make<Texture>(
        Texture::Description{.path = std::string(path), .width = width, .height = height, .readPixels = [=] {
                                 // Cropping gives the size promised above even if decoding fails:
                                 // an empty image becomes a transparent one.
                                 return decode(file).cropped(0, 0, width, height);
                             }});
}

std::string_view withoutPrefix(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::string_view indexPathOf(std::string_view path)
{
    // Either prefix may be absent: "res/ui/a.png" and "ui/a.png" both give "ui/a.png".
    return withoutPrefix(withoutPrefix(path, Files::resourceRoot()), kResourceFolder);
}

} // namespace

PictureLibrary& PictureLibrary::get()
{
    static auto* library = new PictureLibrary;
    return *library;
}

void PictureLibrary::reset()
{
    *this = {};
}

std::size_t PictureLibrary::decodedSheetBytes() const
{
    std::size_t bytes = 0;
    for (const auto& [name, sheet] : atlases_)
        bytes += sheet.pixels.pixels.size() * sizeof(Rgba);
    return bytes;
}

bool PictureLibrary::hasAtlases()
{
    readIndex();
    return !index_.empty();
}

Texture* PictureLibrary::find(std::string_view path)
{
    if (const auto known = textures_.find(path); known != textures_.end())
        return known->second;

    readIndex();
    Texture* texture = nullptr;
    if (const IndexEntry* entry = findInIndex(path))
        texture = fromAtlas(path, *entry);
    else if (const std::string file = Files::fullPath(path); !file.empty())
        texture = fromPngFile(path, file);
    // Failures are not remembered, so the next call looks again.
    if (texture)
        textures_.emplace(path, texture);
    return texture;
}

void PictureLibrary::readIndex()
{
    if (std::exchange(indexRead_, true))
        return;
    std::istringstream lines(Files::read(kIndexFile).value_or(""));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream fields(line);
        std::string path;
        IndexEntry entry;
        // The first two fields end at tabs and may hold spaces; the numbers after them are split
        // at any white space.
        std::getline(std::getline(fields, path, '\t'), entry.atlas, '\t');
        fields >> entry.x >> entry.y >> entry.width >> entry.height;
        fields >> entry.insets.left >> entry.insets.top >> entry.insets.right >> entry.insets.bottom;
        fields >> entry.pixelsPerPoint;
        if (fields && entry.width > 0 && entry.height > 0 && entry.pixelsPerPoint > 0)
            index_[path] = entry;
        else if (!line.empty())
            reportBroken(kIndexFile, number, "expected a path, an atlas, a rectangle, insets and a scale");
    }
}

const PictureLibrary::IndexEntry* PictureLibrary::findInIndex(std::string_view path) const
{
    // The path as given wins, then the first search folder under which the index knows it.
    auto found = index_.find(indexPathOf(path));
    for (const std::string& folder : Files::searchPaths()) {
        if (found == index_.end())
            found = index_.find(indexPathOf(folder + std::string(path)));
    }
    return found == index_.end() ? nullptr : &found->second;
}

Texture* PictureLibrary::fromAtlas(std::string_view path, const IndexEntry& entry)
{
    // Copies the entry, since the pixels are cut later, when reset() may have emptied index_.
    const auto cutOut = [this, entry] {
        return atlasPixels(entry.atlas).cropped(entry.x, entry.y, entry.width, entry.height);
    };
    return make<Texture>(
        Texture::Description{std::string(path), entry.width, entry.height, entry.pixelsPerPoint, entry.insets, cutOut});
}

const Image& PictureLibrary::atlasPixels(const std::string& atlas)
{
    const auto [place, isNew] = atlases_.try_emplace(atlas);
    Sheet& sheet = place->second;
    const bool wasDropped = !isNew && sheet.lastUse != 0 && sheet.pixels.pixels.empty();
    if (isNew || wasDropped) {
        // A bare name lies in the atlas folder: "ui.png" becomes "atlas/ui.png".
        const std::string file = Files::fullPath(atlas.find('/') == std::string::npos ? "atlas/" + atlas : atlas);
        if (file.empty())
            reportMissing("file", atlas);
        else
            sheet.pixels = decode(file);
    }
    // Only a sheet that was read comes back after being dropped; a broken one is not read again.
    sheet.lastUse = sheet.pixels.pixels.empty() ? 0 : ++uses_;
    dropSheetsOverBudget(atlas);
    return sheet.pixels;
}

void PictureLibrary::dropSheetsOverBudget(const std::string& inUse)
{
    // With a budget of 100 and sheets of 60, 30 and 40, the last in use, the total is 130; if the
    // 60 is oldest it goes, and 70 is within the budget.
    for (std::size_t bytes = decodedSheetBytes(); bytes > sheetBudget_;) {
        Sheet* oldest = nullptr;
        for (auto& [name, sheet] : atlases_) {
            if (name != inUse && !sheet.pixels.pixels.empty() && (!oldest || sheet.lastUse < oldest->lastUse))
                oldest = &sheet;
        }
        // The sheet in use may exceed the budget alone; it stays, because atlasPixels() returns a
        // reference to it.
        if (!oldest)
            return;
        bytes -= oldest->pixels.pixels.size() * sizeof(Rgba);
        // The entry and its use number stay, which tells atlasPixels() to decode the sheet again.
        oldest->pixels = Image();
    }
}

} // namespace engine
