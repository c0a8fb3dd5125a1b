/*
 * Builds the basic 3 x 3 algebra from dot and cross products of whole rows. Work on columns goes
 * through Transpose, which FromAxes uses to turn rows into columns, and Inverse in turn relies on
 * FromAxes.
 */
#include "framework/math/Matrix33.h"

#include <cmath>

namespace Math {

const matrix33 matrix33::ZERO{};
const matrix33 matrix33::IDENTITY{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void matrix33::SetColumn(int column, const float3& value)
{
    for (int row = 0; row < 3; ++row)
        rows[row][column] = value[row];
}

void matrix33::FromAxes(const float3& xAxis, const float3& yAxis, const float3& zAxis)
{
    *this = matrix33{{xAxis, yAxis, zAxis}}.Transpose();
}

matrix33 matrix33::operator+(const matrix33& other) const
{
    return {{rows[0] + other[0], rows[1] + other[1], rows[2] + other[2]}};
}

matrix33 matrix33::operator*(const matrix33& other) const
{
    return {{rows[0] * other, rows[1] * other, rows[2] * other}};
}

matrix33 matrix33::operator*(float factor) const
{
    return {{rows[0] * factor, rows[1] * factor, rows[2] * factor}};
}

float3 matrix33::operator*(const float3& column) const
{
    return {rows[0].dot(column), rows[1].dot(column), rows[2].dot(column)};
}

matrix33 matrix33::Transpose() const
{
    return {{GetColumn(0), GetColumn(1), GetColumn(2)}};
}

float matrix33::Determinant() const
{
    return rows[0].dot(rows[1].cross(rows[2]));
}

bool matrix33::Inverse(matrix33& inverse, float tolerance) const
{
    const float determinant = Determinant();
    // Cross products of the rows are the columns of the adjugate. The determinant is read before
    // this write, which matters if the output is this same matrix.
    inverse.FromAxes(rows[1].cross(rows[2]), rows[2].cross(rows[0]), rows[0].cross(rows[1]));
    if (std::abs(determinant) <= tolerance)
        return false;
    inverse = inverse * (1 / determinant);
    return true;
}

matrix33 matrix33::Inverse(float tolerance) const
{
    matrix33 inverse;
    // The success flag is not passed on; a caller who must detect a singular matrix needs the
    // other overload.
    Inverse(inverse, tolerance);
    return inverse;
}

void matrix33::TensorProduct(const float3& u, const float3& v, matrix33& product)
{
    // Entry [i][j] is u[i] * v[j]: with u = (1, 2, 3) and v = (4, 5, 6), the middle row is (8, 10,
    // 12).
    product = {{v * u.x, v * u.y, v * u.z}};
}

} // namespace Math
