#pragma once

#include "platform/engine/render/Texture.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

// Finds pictures by path and keeps them. The atlas index is asked first, for the path itself and for the path under
// each search folder; then a loose PNG file is looked for.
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
    const Image& atlasPixels(const std::string& atlas);

    bool indexRead_ = false;
    std::map<std::string, IndexEntry, std::less<>> index_;
    std::map<std::string, Ref<Texture>, std::less<>> textures_;
    std::map<std::string, Image> atlases_;
};

} // namespace engine
