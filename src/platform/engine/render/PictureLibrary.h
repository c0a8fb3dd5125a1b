#pragma once

#include "platform/engine/render/Texture.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Finds pictures by path and keeps them. The atlas index is asked first, for the path itself and for the path under
// each search folder; then a loose PNG file is looked for.
//
// A picture's pixels are needed only while it goes to the GPU, so a decoded sheet is kept only while it is among the
// most recently used that fit the budget; one that falls out is decoded again if another of its pictures is drawn.
//
// The index has a line per frame, with tabs between the fields:
//     path    atlas file    x y width height (pixels)    left top right bottom (points)    pixels per point
class PictureLibrary {
public:
    static PictureLibrary& get();

    // Null when there is no such picture.
    Texture* find(std::string_view path);
    bool hasAtlases();
    // Forgets everything, for a test that changes the resource folder.
    void reset();
    // The most bytes of decoded sheets kept at once; the sheet in use is kept whatever its size.
    void setSheetBudget(std::size_t bytes) { sheetBudget_ = bytes; }
    std::size_t decodedSheetBytes() const;

private:
    struct IndexEntry {
        std::string atlas;
        int x = 0, y = 0, width = 0, height = 0;
        Insets insets;
        float pixelsPerPoint = 1;
    };

    void readIndex();
    const IndexEntry* findInIndex(std::string_view path) const;
    Texture* fromAtlas(std::string_view path, const IndexEntry& entry);
    struct Sheet {
        Image pixels;
        std::uint64_t lastUse = 0;
    };

    const Image& atlasPixels(const std::string& atlas);
    void dropSheetsOverBudget(const std::string& inUse);

    // A battle's sheets, about ten of 4 MB, fit whole, so that the page's emptying in a battle decodes nothing again.
    static constexpr std::size_t kDefaultSheetBudget = std::size_t(48) << 20;

    bool indexRead_ = false;
    std::map<std::string, IndexEntry, std::less<>> index_;
    std::map<std::string, Ref<Texture>, std::less<>> textures_;
    // A sheet that could not be read stays here with no pixels, so that it is reported once.
    std::map<std::string, Sheet> atlases_;
    std::uint64_t uses_ = 0;
    std::size_t sheetBudget_ = kDefaultSheetBudget;
};

} // namespace engine
