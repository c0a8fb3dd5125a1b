#include "platform/engine/ui/ImageView.h"

namespace engine::ui {

ImageView::ImageView(std::string_view path, PictureSource source)
{
    setPicture(path, source);
}

void ImageView::setPicture(std::string_view path, PictureSource source)
{
    _picture.load(path);
    _source = source;
    if (_usesPictureSize)
        Widget::setSize(getPictureSize());
}

void ImageView::setUsesPictureSize(bool uses)
{
    _usesPictureSize = uses;
    Widget::setSize(uses ? getPictureSize() : _ownSize.value_or(getSize()));
}

void ImageView::setSize(Size size)
{
    _ownSize = size;
    setUsesPictureSize(false);
}

void ImageView::draw(Renderer& renderer, const DrawState& state)
{
    _picture.draw(renderer, getLocalBox(), state);
}

} // namespace engine::ui
