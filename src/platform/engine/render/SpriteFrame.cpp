/*
 * Builds frames, each a reference to a texture plus a rectangle of it in points, and answers
 * questions about them from the texture's description. Lookups by path go through PictureLibrary,
 * and load only adds a report to what find gives. A null texture makes the empty frame, so the
 * code here checks for one before it reads a description.
 */
#include "platform/engine/render/SpriteFrame.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/render/PictureLibrary.h"

namespace engine {

SpriteFrame::SpriteFrame(Texture* texture) : texture_(texture), rect_({}, texture ? texture->getSize() : Size{}) {}

SpriteFrame SpriteFrame::load(std::string_view path)
{
    SpriteFrame frame = find(path);
    if (!frame && !path.empty())
        reportMissing("frame", path);
    return frame;
}

SpriteFrame SpriteFrame::find(std::string_view path)
{
    return SpriteFrame(path.empty() ? nullptr : PictureLibrary::get().find(path));
}

bool SpriteFrame::loadSheet(std::string_view sheetName)
{
    const bool present = PictureLibrary::get().hasAtlases();
    if (!present)
        reportMissing("file", sheetName);
    return present;
}

SpriteFrame SpriteFrame::fromPixels(Image image)
{
    if (image.pixels.empty())
        return {};
    // The fields are initialised in the order written, so width and height are read before the
    // lambda takes the image away.
    return SpriteFrame(make<Texture>(Texture::Description{.width = image.width,
                                                          .height = image.height,
                                                          .readPixels = [image = std::move(image)] { return image; },
                                                          .shared = false}));
}

SpriteFrame SpriteFrame::white()
{
    // Made on the first call and never deleted, so no GL call is made for it while statics are
    // torn down.
    static const auto* frame = new SpriteFrame(make<Texture>(
        Texture::Description{.width = 1, .height = 1, .readPixels = [] { return Image(1, 1, colors::kWhite); }}));
    return *frame;
}

const std::string& SpriteFrame::getPath() const
{
    static const std::string kNone;
    return texture_ ? texture_->describe().path : kNone;
}

Insets SpriteFrame::getInsets() const
{
    return texture_ ? texture_->describe().insets : Insets{};
}

SpriteFrame SpriteFrame::cell(const Rect& rect) const
{
    SpriteFrame cell = *this;
    // Origins add up, so a cell can be cut from a cell: (10, 0) within a frame at (100, 20) lies
    // at (110, 20). The size is not clamped to this frame.
    cell.rect_ = {rect_.origin + rect.origin, rect.size};
    return cell;
}

Image SpriteFrame::readPixels() const
{
    if (!texture_)
        return {};
    const float scale = texture_->describe().pixelsPerPoint;
    const Image source = texture_->describe().readPixels();
    Image image(int(rect_.size.width), int(rect_.size.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Vec2 at = (rect_.origin + Vec2(float(x), float(y)) + kAnchorCenter) * scale;
            // A cell may reach past the picture; points out there keep the pixel that the new
            // image started with.
            if (at.x >= 0 && at.y >= 0 && at.x < float(source.width) && at.y < float(source.height))
                image.at(x, y) = source.at(int(at.x), int(at.y));
        }
    }
    return image;
}

} // namespace engine
