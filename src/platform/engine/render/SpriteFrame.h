#pragma once

#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <string>
#include <string_view>

namespace engine {

class Texture;
struct Image;

// A picture, or a rectangle of one: a small value that sprites show. It is measured in design points, whatever the
// resolution of its pixels. An empty frame draws nothing.
class SpriteFrame {
public:
    SpriteFrame() = default;
    explicit SpriteFrame(Texture* texture);

    // The picture at `path`: an atlas frame or a loose file, directly or under a search root. One that is missing is
    // reported once and gives an empty frame.
    static SpriteFrame load(std::string_view path);
    // Like load, but reports nothing.
    static SpriteFrame find(std::string_view path);
    static bool exists(std::string_view path) { return bool(find(path)); }
    // Every atlas frame is known from the start, so this only checks that there are atlases.
    static bool loadSheet(std::string_view sheetName);
    static SpriteFrame fromPixels(Image image);
    // One white point, to stretch and tint.
    static SpriteFrame white();

    explicit operator bool() const { return texture_ != nullptr; }
    Texture* getTexture() const { return texture_; }
    // The path it was loaded by.
    const std::string& getPath() const;
    Size getSize() const { return rect_.size; }
    // Within the whole picture, from its top-left corner.
    const Rect& getRect() const { return rect_; }
    // The scale-9 borders that the picture was made with; zeros when it has none.
    Insets getInsets() const;
    // A rectangle of this frame, from its top-left corner: a cell of an animation sheet.
    SpriteFrame cell(const Rect& rect) const;
    // One pixel per design point.
    Image readPixels() const;

private:
    Ref<Texture> texture_;
    Rect rect_;
};

} // namespace engine
