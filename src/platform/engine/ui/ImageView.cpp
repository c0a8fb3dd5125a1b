/*
 * Draws one picture and keeps the widget's size in step with it until setSize gives a size of its
 * own.
 */
#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

ImageView::ImageView(std::string_view path, PictureSource source)
{
    setPicture(path, source);
}

void ImageView::setPicture(std::string_view path, PictureSource source)
{
    picture_.load(path);
    source_ = source;
    // Goes past the override, which would record this as the widget's own size and stop following
    // the picture.
    if (usesPictureSize_)
        Widget::setSize(getPictureSize());
}

void ImageView::setUsesPictureSize(bool uses)
{
    usesPictureSize_ = uses;
    Widget::setSize(uses ? getPictureSize() : ownSize_.value_or(getSize()));
}

void ImageView::setSize(Size size)
{
    ownSize_ = size;
    setUsesPictureSize(false);
}

void ImageView::draw(Renderer& renderer, const DrawState& state)
{
    picture_.draw(renderer, getLocalBox(), state);
}

} // namespace engine::ui
