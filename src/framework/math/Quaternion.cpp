/*
 * Converts rotations between quaternions, matrices, axes and angles, and interpolates between
 * them. FromAxes goes through a matrix to FromRotationMatrix, while ToRotationMatrix and ToAxes
 * rotate the three unit axes by the quaternion's own product with a vector. These formulas expect
 * unit length and do not check it; normalise restores it. Angles are in radians, except for the
 * tolerance of equals.
 */
#include "framework/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Math {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

quat fromParts(float w, const float3& v)
{
    return {w, v.x, v.y, v.z};
}

// Rounding can push a cosine past 1.
float angleOfCosine(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

} // namespace

const quat quat::IDENTITY{1, 0, 0, 0};
const quat quat::ZERO{0, 0, 0, 0};

void quat::FromRotationMatrix(const matrix33& m)
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        // For a rotation the trace is 4w² - 1, so root is 2w. The identity has trace 3, which
        // gives root 2, w = 1 and a zero vector part.
        const float root = std::sqrt(trace + 1);
        *this = fromParts(root / 2, float3{m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]} * (0.5f / root));
        return;
    }

    // w is small, so the largest of the other components is the one to divide by.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k follow i in cyclic order, which keeps the sign of m[k][j] - m[j][k] right for w,
    // whichever axis was chosen.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // This root is twice component i. A half turn about x has the diagonal 1, -1, -1: the trace is
    // -1, i is 0, root is 2, and the result is x = 1 with w = 0.
    const float root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1);
    const float scale = 0.5f / root;
    float3 v;
    v[i] = root / 2;
    v[j] = (m[j][i] + m[i][j]) * scale;
    v[k] = (m[k][i] + m[i][k]) * scale;
    *this = fromParts((m[k][j] - m[j][k]) * scale, v);
}

void quat::ToRotationMatrix(matrix33& rotation) const
{
    rotation.FromAxes(xAxis(), yAxis(), zAxis());
}

void quat::FromAngleAxis(float angle, const float3& unitAxis)
{
    *this = fromParts(std::cos(angle / 2), unitAxis * std::sin(angle / 2));
}

void quat::ToAngleAxis(float& angle, float3& axis) const
{
    const float length = vectorPart().length();
    // Without a vector part there is no axis to recover, so the answer is no turn about UNIT_X,
    // even for w = -1.
    angle = length > 0 ? 2 * angleOfCosine(w) : 0;
    axis = length > 0 ? vectorPart() * (1 / length) : float3::UNIT_X;
}

void quat::FromAxes(const float3& alongX, const float3& alongY, const float3& alongZ)
{
    matrix33 rotation;
    rotation.FromAxes(alongX, alongY, alongZ);
    FromRotationMatrix(rotation);
}

void quat::ToAxes(float3& alongX, float3& alongY, float3& alongZ) const
{
    alongX = xAxis();
    alongY = yAxis();
    alongZ = zAxis();
}

quat quat::operator*(const quat& other) const
{
    const float3 u = vectorPart();
    const float3 v = other.vectorPart();
    // The right-hand factor acts first: for unit p and q, (p * q) * v is p * (q * v).
    return fromParts(w * other.w - u.dot(v), v * w + u * other.w + u.cross(v));
}

float3 quat::operator*(const float3& value) const
{
    const float3 across = vectorPart().cross(value);
    // Rotates without building a matrix. For a quarter turn about z (w = z = 0.707) and UNIT_X,
    // across is (0, 0.707, 0), the middle term adds (0, 1, 0) and the last (-1, 0, 0), which
    // leaves UNIT_Y.
    return value + across * (2 * w) + vectorPart().cross(across) * 2;
}

float quat::normalise()
{
    // Measured before the scaling, so the caller learns the old value. Zero stays zero.
    const float norm = Norm();
    if (norm > 0)
        *this = *this * (1 / std::sqrt(norm));
    return norm;
}

quat quat::Inverse() const
{
    return Norm() > 0 ? UnitInverse() * (1 / Norm()) : ZERO;
}

// The length of the vector part is half the angle of the turn: (0, 0, 0, pi/4) becomes the quarter
// turn about z, with w and z about 0.707.
quat quat::Exp() const
{
    const float angle = vectorPart().length();
    const float sine = std::sin(angle);
    return fromParts(std::cos(angle), vectorPart() * (std::abs(sine) < ms_fEpsilon ? 1 : sine / angle));
}

quat quat::Log() const
{
    const float angle = angleOfCosine(w);
    const float sine = std::sin(angle);
    return fromParts(0, vectorPart() * (std::abs(sine) < ms_fEpsilon ? 1 : angle / sine));
}

bool quat::equals(const quat& other, float toleranceDegrees) const
{
    // q and -q are the same rotation.
    const float angle = angleOfCosine(Dot(other));
    // The angle between two quaternions is half the turn between their rotations. Rotations 10
    // degrees apart measure 5 here, so they pass with a tolerance of 6 and fail with one of 4.
    return std::min(angle, kPi - angle) <= toleranceDegrees * kPi / 180;
}

float quat::getRoll(bool reprojectAxis) const
{
    return std::atan2(2 * (x * y + w * z), reprojectAxis ? 1 - 2 * (y * y + z * z) : w * w + x * x - y * y - z * z);
}

float quat::getPitch(bool reprojectAxis) const
{
    return std::atan2(2 * (y * z + w * x), reprojectAxis ? 1 - 2 * (x * x + z * z) : w * w - x * x - y * y + z * z);
}

float quat::getYaw(bool reprojectAxis) const
{
    if (reprojectAxis)
        return std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    // Without reprojection the yaw comes from an arcsine, so it stays within a quarter turn either
    // way. The clamp keeps rounding from producing a NaN.
    return std::asin(std::clamp(-2 * (x * z - w * y), -1.0f, 1.0f));
}

quat quat::Slerp(float t, const quat& p, const quat& q, bool shortestPath)
{
    const quat target = shortestPath && p.Dot(q) < 0 ? -q : q;
    const float cosine = p.Dot(target);
    // Near a cosine of 1 or -1 the sine below nears zero and cannot be divided by. The sign of
    // target is already settled, so nlerp is not asked for the shortest path again.
    if (std::abs(cosine) >= 1 - ms_fEpsilon)
        return nlerp(t, p, target);
    const float sine = std::sqrt(1 - cosine * cosine);
    const float angle = std::atan2(sine, cosine);
    return p * (std::sin((1 - t) * angle) / sine) + target * (std::sin(t * angle) / sine);
}

quat quat::SlerpExtraSpins(float t, const quat& p, const quat& q, int spins)
{
    const float angle = angleOfCosine(p.Dot(q));
    if (angle < ms_fEpsilon)
        return p;
    const float sine = std::sin(angle);
    // Each spin adds half a turn between the quaternions, which is a full turn of the rotated
    // object. At t = 1 an odd count ends on -q, the same rotation as q.
    const float phase = kPi * static_cast<float>(spins) * t;
    return p * (std::sin(angle * (1 - t) - phase) / sine) + q * (std::sin(angle * t + phase) / sine);
}

quat quat::nlerp(float t, const quat& p, const quat& q, bool shortestPath)
{
    const quat target = shortestPath && p.Dot(q) < 0 ? -q : q;
    // A straight line between the two is shorter than unit length in the middle, hence the
    // normalising. The turn does not run at an even speed, as it does in Slerp.
    quat blend = p + (target - p) * t;
    blend.normalise();
    return blend;
}

quat quat::Squad(float t, const quat& p, const quat& a, const quat& b, const quat& q, bool shortestPath)
{
    // The outer weight is 0 at both ends and 0.5 at t = 0.5, so the curve starts at p, ends at q
    // and is only drawn towards a and b between them.
    return Slerp(2 * t * (1 - t), Slerp(t, p, q, shortestPath), Slerp(t, a, b));
}

void quat::Intermediate(const quat& q0, const quat& q1, const quat& q2, quat& a, quat& b)
{
    // A quarter of the difference between the step into q1 and the step out of it. When both steps
    // are equal it is zero, and a and b are q1 itself.
    const quat bend = ((q0.UnitInverse() * q1).Log() - (q1.UnitInverse() * q2).Log()) * 0.25f;
    a = q1 * bend.Exp();
    b = q1 * (-bend).Exp();
}

} // namespace Math
