#pragma once

#include "platform/engine/ui/Picture.h"
#include "platform/engine/ui/Widget.h"

namespace engine::ui {

// How a picture was asked for. A path finds the same picture either way; the kind is only remembered.
enum class PictureSource : int { File = 0, Frame = 1 };

// A widget that shows one picture. It has the size of each picture it is given until it gets a size of its own.
class ImageView : public Widget {
public:
    explicit ImageView(std::string_view path = {}, PictureSource source = PictureSource::File);

    void setPicture(std::string_view path, PictureSource source = PictureSource::File);
    const std::string& getPicture() const { return picture_.path; }
    PictureSource getPictureSource() const { return source_; }
    Size getPictureSize() const { return picture_.frame.getSize(); }
    // Flips, borders and the picture's own tint.
    Picture& look() { return picture_; }

    bool usesPictureSize() const { return usesPictureSize_; }
    // Switched off, it returns to the size it was last given, if any.
    void setUsesPictureSize(bool uses);
    void setSize(Size size) override;

protected:
    Node* cloneSelf() const override { return make<ImageView>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    Picture picture_;
    PictureSource source_ = PictureSource::File;
    std::optional<Size> ownSize_;
    bool usesPictureSize_ = true;
};

} // namespace engine::ui
