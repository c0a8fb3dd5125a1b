/*
 * Classifies points and boxes by their signed distance to a plane, and rescales the plane to a
 * unit normal.
 */
#include "framework/math/Plane.h"

#include <cmath>

namespace Math {

plane::Side plane::getSide(const float3& position) const
{
    const float distance = getDistance(position);
    if (distance < 0)
        return NegativeSide;
    return distance > 0 ? PositiveSide : NoSide;
}

plane::Side plane::getSide(const float3& center, const float3& halfSize) const
{
    const float distance = getDistance(center);
    // The farthest any corner gets from the centre along the normal: normal (0, 1, 0) and half
    // size (1, 2, 3) give 2. A box that just touches the plane counts as BothSides.
    const float reach = std::abs(a * halfSize.x) + std::abs(b * halfSize.y) + std::abs(c * halfSize.z);
    if (distance < -reach)
        return NegativeSide;
    return distance > reach ? PositiveSide : BothSides;
}

float plane::normalise()
{
    const float length = normal().length();
    // Dividing d as well keeps the same points on the plane; a shorter normal leaves it unchanged.
    if (length > kShortestDirection)
        setSide(a / length, b / length, c / length, d / length);
    return length;
}

} // namespace Math
