/*
 * Defines the shared vector constants and the operations kept out of the header: length,
 * normalising, clamping by component and the product with a matrix.
 */
#include "framework/math/Vectors.h"

#include "framework/math/Matrix44.h"

#include <algorithm>
#include <cmath>

namespace Math {

// These are constant-initialised, so static initialisers in other source files can already use
// them.
const float3 float3::ZERO{0, 0, 0};
const float3 float3::UNIT_X{1, 0, 0};
const float3 float3::UNIT_Y{0, 1, 0};
const float3 float3::UNIT_Z{0, 0, 1};
const float3 float3::NEGATIVE_UNIT_X{-1, 0, 0};
const float3 float3::NEGATIVE_UNIT_Y{0, -1, 0};
const float3 float3::NEGATIVE_UNIT_Z{0, 0, -1};
const float3 float3::UNIT_SCALE{1, 1, 1};
const float4 float4::ZERO{0, 0, 0, 0};

float float3::length() const
{
    return std::sqrt(dot(*this));
}

float3 float3::normalised() const
{
    const float size = length();
    return size > kShortestDirection ? *this * (1 / size) : *this;
}

float4 float4::clamp(const float4& value, const float4& lower, const float4& upper)
{
    // The upper bound is applied last and wins if the bounds cross: 5 between 3 and 1 gives 1.
    const auto bounded = [&](float float4::*part) { return std::min(std::max(value.*part, lower.*part), upper.*part); };
    return {bounded(&float4::x), bounded(&float4::y), bounded(&float4::z), bounded(&float4::w)};
}

float4 float4::transform(const float4& value, const matrix44& matrix)
{
    const auto times = [&value](const float(&row)[4]) {
        return row[0] * value.x + row[1] * value.y + row[2] * value.z + row[3] * value.w;
    };
    // The fourth column is scaled by w, so a translation there moves a point but not a vector.
    return {times(matrix.m[0]), times(matrix.m[1]), times(matrix.m[2]), times(matrix.m[3])};
}

} // namespace Math
