#pragma once

#include "framework/math/Matrix33.h"

namespace Math {

// A quaternion, w first. Those of unit length stand for rotations.
struct quat {
    float w = 1, x = 0, y = 0, z = 0;

    static const quat IDENTITY, ZERO;
    static constexpr float ms_fEpsilon = 1e-3f;

    void FromRotationMatrix(const matrix33& rotation);
    void ToRotationMatrix(matrix33& rotation) const;
    void FromAngleAxis(float angle, const float3& unitAxis);
    void ToAngleAxis(float& angle, float3& axis) const;
    // The axes are the columns of the rotation matrix.
    void FromAxes(const float3 axes[3]) { FromAxes(axes[0], axes[1], axes[2]); }
    void FromAxes(const float3& alongX, const float3& alongY, const float3& alongZ);
    void ToAxes(float3 axes[3]) const { ToAxes(axes[0], axes[1], axes[2]); }
    void ToAxes(float3& alongX, float3& alongY, float3& alongZ) const;
    float3 xAxis() const { return *this * float3::UNIT_X; }
    float3 yAxis() const { return *this * float3::UNIT_Y; }
    float3 zAxis() const { return *this * float3::UNIT_Z; }

    bool operator==(const quat&) const = default;
    quat operator+(const quat& other) const { return {w + other.w, x + other.x, y + other.y, z + other.z}; }
    quat operator-(const quat& other) const { return *this + -other; }
    quat operator-() const { return {-w, -x, -y, -z}; }
    quat operator*(float factor) const { return {w * factor, x * factor, y * factor, z * factor}; }
    friend quat operator*(float factor, const quat& value) { return value * factor; }
    quat operator*(const quat& other) const;
    // The vector, rotated.
    float3 operator*(const float3& value) const;

    float3 vectorPart() const { return {x, y, z}; }
    float Dot(const quat& other) const { return w * other.w + x * other.x + y * other.y + z * other.z; }
    // The squared length, which normalise answers too.
    float Norm() const { return Dot(*this); }
    float normalise();
    // Zero has none, and answers zero.
    quat Inverse() const;
    quat UnitInverse() const { return {w, -x, -y, -z}; }
    // Exp takes a quaternion with w = 0, Log one of unit length.
    quat Exp() const;
    quat Log() const;
    bool equals(const quat& other, float toleranceDegrees) const;

    // The turn about z, x and y. With reprojection it is the angle of the local axis as projected into its plane.
    float getRoll(bool reprojectAxis = true) const;
    float getPitch(bool reprojectAxis = true) const;
    float getYaw(bool reprojectAxis = true) const;

    // Interpolations from p (t = 0) to q (t = 1).
    static quat Slerp(float t, const quat& p, const quat& q, bool shortestPath = false);
    static quat SlerpExtraSpins(float t, const quat& p, const quat& q, int spins);
    static quat nlerp(float t, const quat& p, const quat& q, bool shortestPath = false);
    // A smooth curve from p to q with the control points a and b, such as Intermediate gives for q1.
    static quat Squad(float t, const quat& p, const quat& a, const quat& b, const quat& q, bool shortestPath = false);
    static void Intermediate(const quat& q0, const quat& q1, const quat& q2, quat& a, quat& b);
};

} // namespace Math
