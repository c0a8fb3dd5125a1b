// Math::matrix33: rotations as an axis and an angle, and as Euler angles.
#include "framework/math/Matrix33.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Math {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kVanishingSkew = 1e-4f;
enum Axis : int { X = 0, Y = 1, Z = 2 };

// The three axes in the order in which their rotations are multiplied.
struct EulerOrder {
    Axis i, j, k;

    matrix33 compose(float first, float second, float third) const
    {
        return about(i, first) * about(j, second) * about(k, third);
    }

    bool decompose(const matrix33& m, float& first, float& second, float& third) const
    {
        // An order that runs against x, y, z mirrors every sine.
        const float sign = j == (i + 1) % 3 ? 1.0f : -1.0f;
        second = std::asin(std::clamp(sign * m[i][k], -1.0f, 1.0f));
        if (std::abs(second) < kPi / 2) {
            first = std::atan2(-sign * m[j][k], m[k][k]);
            third = std::atan2(-sign * m[i][j], m[i][i]);
            return true;
        }
        // With no third rotation, only the first one moves the middle axis.
        first = std::atan2(sign * m[k][j], m[j][j]);
        third = 0;
        return false;
    }

    static matrix33 about(Axis axis, float angle)
    {
        matrix33 rotation;
        rotation.FromAxisAngle(matrix33::IDENTITY[axis], angle);
        return rotation;
    }
};

// A half turn is 2 * axis * axis' - I, so every column of it plus I lies along the axis; the longest is the surest.
float3 axisOfHalfTurn(const matrix33& m)
{
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (m[i][i] > m[largest][largest])
            largest = i;
    return (m + matrix33::IDENTITY).GetColumn(largest).normalised();
}

} // namespace

void matrix33::FromAxisAngle(const float3& unitAxis, float angle)
{
    const auto [x, y, z] = unitAxis;
    const matrix33 crossProduct{{{0, -z, y}, {z, 0, -x}, {-y, x, 0}}};
    matrix33 alongAxis;
    TensorProduct(unitAxis, unitAxis, alongAxis);
    *this = alongAxis + (IDENTITY - alongAxis) * std::cos(angle) + crossProduct * std::sin(angle);
}

void matrix33::ToAxisAngle(float3& axis, float& angle) const
{
    const matrix33& m = *this;
    angle = std::acos(std::clamp((m[0][0] + m[1][1] + m[2][2] - 1) / 2, -1.0f, 1.0f));
    const float3 skew{m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
    // Rounding can leave a half turn's angle just short of pi, but its skew part vanishes all the same.
    const bool halfTurn = angle >= kPi || (angle > kPi / 2 && skew.length() < kVanishingSkew);
    if (angle <= 0)
        axis = float3::UNIT_X;
    else
        axis = halfTurn ? axisOfHalfTurn(m) : skew.normalised();
}

void matrix33::FromEulerAnglesXYZ(float first, float second, float third)
{
    *this = EulerOrder{X, Y, Z}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesXYZ(float& first, float& second, float& third) const
{
    return EulerOrder{X, Y, Z}.decompose(*this, first, second, third);
}

void matrix33::FromEulerAnglesXZY(float first, float second, float third)
{
    *this = EulerOrder{X, Z, Y}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesXZY(float& first, float& second, float& third) const
{
    return EulerOrder{X, Z, Y}.decompose(*this, first, second, third);
}

void matrix33::FromEulerAnglesYXZ(float first, float second, float third)
{
    *this = EulerOrder{Y, X, Z}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesYXZ(float& first, float& second, float& third) const
{
    return EulerOrder{Y, X, Z}.decompose(*this, first, second, third);
}

void matrix33::FromEulerAnglesYZX(float first, float second, float third)
{
    *this = EulerOrder{Y, Z, X}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesYZX(float& first, float& second, float& third) const
{
    return EulerOrder{Y, Z, X}.decompose(*this, first, second, third);
}

void matrix33::FromEulerAnglesZXY(float first, float second, float third)
{
    *this = EulerOrder{Z, X, Y}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesZXY(float& first, float& second, float& third) const
{
    return EulerOrder{Z, X, Y}.decompose(*this, first, second, third);
}

void matrix33::FromEulerAnglesZYX(float first, float second, float third)
{
    *this = EulerOrder{Z, Y, X}.compose(first, second, third);
}

bool matrix33::ToEulerAnglesZYX(float& first, float& second, float& third) const
{
    return EulerOrder{Z, Y, X}.decompose(*this, first, second, third);
}

} // namespace Math
