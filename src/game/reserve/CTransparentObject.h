#pragma once

#include "game/reserve/ImageResource.h"

#include <memory>

// An invisible stand-in for one value of a description: a rectangle, a point, or a colour with or without alpha,
// written as the first group of its detail text, "(10,20,30,40)". The description's sub-type says which; asking for
// another kind stops the application.
class CTransparentObject {
public:
    enum ValueKind : int { RECT = 0, POINT = 1, COLOR_RGB = 2, COLOR_RGBA = 3 };

    virtual ~CTransparentObject() = default;

    void init(const ImageResource& resource);

    engine::Rect getRect() const;
    engine::Vec2 getVec2() const;
    float getVec2X() const { return getVec2().x; }
    float getVec2Y() const { return getVec2().y; }
    engine::Size getSize();
    engine::Rgb getColor3B() const;
    engine::Rgba getColor4B() const;

private:
    void parseDetailInfo();
    bool isKind(ValueKind kind) const;

    std::unique_ptr<ImageResource> m_resource;
    engine::Rect m_rect;
    engine::Vec2 m_point;
    engine::Size m_size;
    engine::Rgb m_color3{0, 0, 0};
    engine::Rgba m_color4{0, 0, 0, 0};
};
