#pragma once

// The framework's single-precision geometry. Rotations are right-handed and angles are in radians.
namespace Math {
struct float2;
struct float3;
struct float4;
struct point;
struct vector;
struct plane;
struct matrix33;
struct matrix44;
} // namespace Math
