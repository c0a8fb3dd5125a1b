/*
 * Multiplies and inverts 4 x 4 matrices and carries planes through them. The general inverse rests
 * on cofactors, each the signed determinant of a 3 x 3 remainder: determinant sums them along the
 * first row, and adjoint collects all sixteen. The affine inverse skips this and inverts only the
 * upper left 3 x 3 block.
 */
#include "framework/math/Matrix44.h"

#include "framework/math/Matrix33.h"
#include "framework/math/Plane.h"

namespace Math {
namespace {

// What is left without one row and one column.
matrix33 without(const matrix44& matrix, int row, int column)
{
    // Indices from the removed one on are shifted by one: without row 1, i = 0, 1, 2 reads rows 0,
    // 2 and 3.
    matrix33 rest;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rest[i][j] = matrix.m[i < row ? i : i + 1][j < column ? j : j + 1];
    return rest;
}

float cofactor(const matrix44& matrix, int row, int column)
{
    const float minor = without(matrix, row, column).Determinant();
    return (row + column) % 2 == 0 ? minor : -minor;
}

} // namespace

const matrix44 matrix44::IDENTITY{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

matrix44 matrix44::operator*(const matrix44& other) const
{
    // Starts at zero through the member initialiser, which the summing below depends on.
    matrix44 product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                product.m[row][column] += m[row][k] * other.m[k][column];
    return product;
}

matrix44 matrix44::adjoint() const
{
    matrix44 result;
    // Row and column are swapped on writing, since the adjoint is the transpose of the cofactor
    // matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[column][row] = cofactor(*this, row, column);
    return result;
}

float matrix44::determinant() const
{
    float sum = 0;
    for (int column = 0; column < 4; ++column)
        sum += m[0][column] * cofactor(*this, 0, column);
    return sum;
}

matrix44 matrix44::inverse() const
{
    const float scale = 1 / determinant();
    matrix44 result = adjoint();
    for (auto& row : result.m)
        for (float& value : row)
            value *= scale;
    return result;
}

matrix44 matrix44::inverseAffine() const
{
    // Zero tolerance keeps small scales invertible: a uniform scale of 0.001 has a determinant of
    // about 1e-9, which the default tolerance would reject.
    const matrix33 linear = without(*this, 3, 3).Inverse(0);
    // Undoing p' = L * p + t gives p = inverse(L) * p' - inverse(L) * t, so the translation has to
    // pass through the inverted block.
    const float3 translation = -(linear * float3{m[0][3], m[1][3], m[2][3]});
    matrix44 result = IDENTITY;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            result.m[row][column] = linear[row][column];
        result.m[row][3] = translation[row];
    }
    return result;
}

// A plane is a row vector, and is carried along by the inverse.
plane matrix44::transform(const plane& source, const matrix44& matrix)
{
    const matrix44 inverse = matrix.inverse();
    const auto times = [&](int column) {
        return source.a * inverse.m[0][column] + source.b * inverse.m[1][column] + source.c * inverse.m[2][column] +
               source.d * inverse.m[3][column];
    };
    return {times(0), times(1), times(2), times(3)};
}

} // namespace Math
