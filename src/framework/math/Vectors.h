/*
 * Supplies vector value types of two, three and four floats, with their simple arithmetic inline.
 * The float types are aggregates, filled by a braced list in field order. point and vector add
 * only constructors to float4, fixing w at 1 or 0 for float4::transform.
 */
#pragma once

#include "framework/math/Forward.h"

namespace Math {

// A vector shorter than this has no direction to speak of.
constexpr float kShortestDirection = 1e-8f;

struct float2 {
    float x = 0, y = 0;

    bool operator==(const float2&) const = default;
    float2 operator+(const float2& other) const { return {x + other.x, y + other.y}; }
};

struct float3 {
    float x = 0, y = 0, z = 0;

    static const float3 ZERO, UNIT_X, UNIT_Y, UNIT_Z, NEGATIVE_UNIT_X, NEGATIVE_UNIT_Y, NEGATIVE_UNIT_Z, UNIT_SCALE;

    // There is no range check: an index other than 0 or 1 means z.
    float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    // Compares exactly, without a tolerance, and a NaN component makes a vector unequal even to
    // itself.
    bool operator==(const float3&) const = default;
    float3 operator+(const float3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    float3 operator-(const float3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    float3 operator-() const { return {-x, -y, -z}; }
    float3 operator*(float factor) const { return {x * factor, y * factor, z * factor}; }

    float dot(const float3& other) const { return x * other.x + y * other.y + z * other.z; }
    // The order of the operands sets the sign: UNIT_X cross UNIT_Y is UNIT_Z, and the reverse is
    // its negative.
    float3 cross(const float3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    float length() const;
    // A vector too short to have a direction comes back as it is.
    float3 normalised() const;
};

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;

    static const float4 ZERO;

    bool operator==(const float4&) const = default;
    // Drops w without dividing by it.
    float3 xyz() const { return {x, y, z}; }

    static float4 clamp(const float4& value, const float4& lower, const float4& upper);
    // The matrix times the column vector.
    static float4 transform(const float4& value, const matrix44& matrix);
};

// A position.
struct point : float4 {
    // A lone float converts implicitly, so 2 becomes (2, 0, 0, 1), whereas a float3 has to be
    // converted explicitly.
    point(float x = 0, float y = 0, float z = 0) : float4{x, y, z, 1} {}
    explicit point(const float3& position) : point(position.x, position.y, position.z) {}
};

// A direction.
struct vector : float4 {
    vector(float x = 0, float y = 0, float z = 0) : float4{x, y, z, 0} {}
};

} // namespace Math
