/*
 * Works out overlaps, unions and mapped boxes of rectangles, and the inverse and magnification of
 * a transform.
 */
#include "platform/engine/scene/Geometry.h"

#include <algorithm>

namespace engine {

Rect Rect::intersection(const Rect& other) const
{
    const float left = std::max(minX(), other.minX());
    const float bottom = std::max(minY(), other.minY());
    // A gap gives a negative side: x spans 0 to 2 and 5 to 8 give left 5 and width 2 - 5 = -3,
    // which counts as empty.
    const Size overlap{std::min(maxX(), other.maxX()) - left, std::min(maxY(), other.maxY()) - bottom};
    return {{left, bottom}, overlap.isEmpty() ? Size{} : overlap};
}

Rect Rect::united(const Rect& other) const
{
    // A rectangle of size zero still pulls the result out to its origin.
    const float left = std::min(minX(), other.minX());
    const float bottom = std::min(minY(), other.minY());
    return {left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom};
}

Rect Transform::apply(const Rect& rect) const
{
    const Size extent{std::abs(a * rect.size.width) + std::abs(c * rect.size.height),
                      std::abs(b * rect.size.width) + std::abs(d * rect.size.height)};
    // Each negative term moves the box's low corner away from the mapped origin: a = -1 and width
    // 10 shift it by -10.
    const Vec2 toCorner{std::min(a * rect.size.width, 0.0f) + std::min(c * rect.size.height, 0.0f),
                        std::min(b * rect.size.width, 0.0f) + std::min(d * rect.size.height, 0.0f)};
    return {apply(rect.origin) + toCorner, extent};
}

Transform Transform::inverse() const
{
    constexpr float kFarAway = -1e9f;
    const float det = a * d - b * c;
    if (det == 0)
        return {0, 0, 0, 0, kFarAway, kFarAway};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

float Transform::magnification() const
{
    return std::sqrt(std::max(a * a + b * b, c * c + d * d));
}

} // namespace engine
