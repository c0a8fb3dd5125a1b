#pragma once

#include "framework/math/Vectors.h"

namespace Math {

// The points p with a * p.x + b * p.y + c * p.z + d = 0. The normal (a, b, c) points to the positive side.
struct plane {
    enum Side : int { NoSide = 0, PositiveSide = 1, NegativeSide = 2, BothSides = 3 };

    float a = 0, b = 0, c = 0, d = 0;

    plane() = default;
    plane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
    plane(const float3& normal, float constant) : plane(normal.x, normal.y, normal.z, -constant) {}
    plane(const float3& normal, const float3& onPlane) : plane(normal, normal.dot(onPlane)) {}
    // Seen from the positive side, the points run counter-clockwise.
    plane(const float3& p0, const float3& p1, const float3& p2) : plane((p1 - p0).cross(p2 - p0).normalised(), p0) {}

    void redefine(const float3& normal, const float3& onPlane) { *this = plane(normal, onPlane); }
    void redefine(const float3& p0, const float3& p1, const float3& p2) { *this = plane(p0, p1, p2); }
    void setSide(float newA, float newB, float newC, float newD) { *this = plane(newA, newB, newC, newD); }

    float3 normal() const { return {a, b, c}; }
    // Signed, and in lengths of the normal.
    float getDistance(const float3& position) const { return normal().dot(position) + d; }
    Side getSide(const float3& position) const;
    // The side of a whole box.
    Side getSide(const float3& center, const float3& halfSize) const;
    // The part of the vector that lies along the plane, given a unit normal.
    float3 projectVector(const float3& value) const { return value - normal() * normal().dot(value); }
    // Answers the length that the normal had.
    float normalise();
};

} // namespace Math
