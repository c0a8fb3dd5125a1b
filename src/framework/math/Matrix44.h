#pragma once

#include "framework/math/Vectors.h"

namespace Math {

// A 4 x 4 matrix, stored row by row, that acts on column vectors: the translation is the fourth column.
struct matrix44 {
    float m[4][4] = {};

    static const matrix44 IDENTITY;

    bool operator==(const matrix44&) const = default;
    matrix44 operator*(const matrix44& other) const;

    matrix44 adjoint() const;
    float determinant() const;
    // Does not test for a singular matrix.
    matrix44 inverse() const;
    // For a matrix whose last row is (0, 0, 0, 1).
    matrix44 inverseAffine() const;

    // The plane that holds the transformed points of the given one.
    static plane transform(const plane& source, const matrix44& matrix);
};

} // namespace Math
