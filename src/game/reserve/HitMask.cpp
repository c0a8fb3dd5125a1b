/*
 * Keeps a picture's pixels together with the ratio of pixels to points, and uses both to look up
 * the pixel under a point. load ends in setImage, so either of them has to succeed before
 * isTransparent is asked.
 */
#include "game/reserve/HitMask.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/render/SpriteFrame.h"

bool HitMask::load(const std::string& path)
{
    const engine::SpriteFrame frame = engine::SpriteFrame::find(path);
    engine::Image image;
    if (frame)
        image = frame.readPixels();
    // The image stays empty both when the frame is not found and when its pixels cannot be read,
    // so one test covers both.
    if (image.pixels.empty()) {
        engine::stopApplication("the hit mask " + path + " cannot be read");
        return false;
    }
    setImage(std::move(image), frame.getSize());
    return true;
}

void HitMask::setImage(engine::Image image, engine::Size pointSize)
{
    m_image = std::move(image);
    // A picture 200 pixels wide shown 100 points wide gives 2; a size of zero falls back to 1
    // instead of dividing by it.
    m_density = {pointSize.width > 0 ? float(m_image.width) / pointSize.width : 1.f,
                 pointSize.height > 0 ? float(m_image.height) / pointSize.height : 1.f};
    m_loaded = true;
}

bool HitMask::isTransparent(engine::Vec2 point) const
{
    if (!m_loaded || m_image.width <= 0 || m_image.height <= 0) {
        engine::stopApplication("a transparency test without a hit mask");
        return false;
    }
    const float x = point.x * m_density.x;
    const float y = point.y * m_density.y;
    // The remainders keep the sign of the dividend, so a point left of or below the picture gives a negative index.
    const int column = int(x) % m_image.width;
    // Points count up from the bottom but rows down from the top: with a height of 100, y 30 is
    // row 70.
    const int row = int(float(m_image.height) - y) % m_image.height;
    const int index = int(float(m_image.width) * float(row) + float(column));
    if (index < 0 || index >= int(m_image.pixels.size())) {
        engine::stopApplication("a transparency test outside the hit mask");
        return false;
    }
    const engine::Rgba pixel = m_image.pixels[std::size_t(index)];
    return pixel.r == 0 && pixel.g == 0 && pixel.b == 0 && pixel.a == 0;
}
