#pragma once

#include "framework/math/Vectors.h"

namespace Math {

// A 3 x 3 matrix, stored row by row, that acts on column vectors. matrix[row][column] is an entry.
struct matrix33 {
    float3 rows[3];

    static const matrix33 ZERO, IDENTITY;
    static constexpr float EPSILON = 1e-6f;
    static constexpr float ms_fSvdEpsilon = 1e-4f;
    static constexpr int ms_iSvdMaxIterations = 32;

    float3& operator[](int row) { return rows[row]; }
    const float3& operator[](int row) const { return rows[row]; }
    float3 GetColumn(int column) const { return {rows[0][column], rows[1][column], rows[2][column]}; }
    void SetColumn(int column, const float3& value);
    // The axes become the columns.
    void FromAxes(const float3& xAxis, const float3& yAxis, const float3& zAxis);

    bool operator==(const matrix33&) const = default;
    matrix33 operator+(const matrix33& other) const;
    matrix33 operator-(const matrix33& other) const { return *this + -other; }
    matrix33 operator-() const { return *this * -1.0f; }
    matrix33 operator*(const matrix33& other) const;
    matrix33 operator*(float factor) const;
    float3 operator*(const float3& column) const;
    friend matrix33 operator*(float factor, const matrix33& matrix) { return matrix * factor; }
    friend float3 operator*(const float3& row, const matrix33& matrix) { return matrix.Transpose() * row; }

    matrix33 Transpose() const;
    float Determinant() const;
    // When the determinant is within the tolerance of zero, the result is the adjugate (and the answer false).
    bool Inverse(matrix33& inverse, float tolerance = EPSILON) const;
    matrix33 Inverse(float tolerance = EPSILON) const;
    static void TensorProduct(const float3& u, const float3& v, matrix33& product);

    // --- Rotations
    void FromAxisAngle(const float3& unitAxis, float angle);
    void ToAxisAngle(float3& axis, float& angle) const;
    // XYZ is Rx(first) * Ry(second) * Rz(third).
    void FromEulerAnglesXYZ(float first, float second, float third);
    void FromEulerAnglesXZY(float first, float second, float third);
    void FromEulerAnglesYXZ(float first, float second, float third);
    void FromEulerAnglesYZX(float first, float second, float third);
    void FromEulerAnglesZXY(float first, float second, float third);
    void FromEulerAnglesZYX(float first, float second, float third);
    // False in gimbal lock, where the angles are not unique and the third is given as 0.
    bool ToEulerAnglesXYZ(float& first, float& second, float& third) const;
    bool ToEulerAnglesXZY(float& first, float& second, float& third) const;
    bool ToEulerAnglesYXZ(float& first, float& second, float& third) const;
    bool ToEulerAnglesYZX(float& first, float& second, float& third) const;
    bool ToEulerAnglesZXY(float& first, float& second, float& third) const;
    bool ToEulerAnglesZYX(float& first, float& second, float& third) const;

    // --- Decompositions
    // Makes the columns orthogonal unit vectors, the first keeping its direction.
    void Orthonormalize();
    // Into a rotation, the three scales and the shears xy, xz and yz.
    void QDUDecomposition(matrix33& rotation, float3& scales, float3& shears) const;

    // This matrix is left * diag(values) * right, with orthogonal factors and values that are not negative.
    void SingularValueDecomposition(matrix33& left, float3& values, matrix33& right) const;
    void SingularValueComposition(const matrix33& left, const float3& values, const matrix33& right);
    // Its steps. Each changes `a` so that left * a * right is still the matrix being decomposed.
    static void Bidiagonalize(matrix33& a, matrix33& left, matrix33& right);
    static void GolubKahanStep(matrix33& a, matrix33& left, matrix33& right);

    // The most that the matrix stretches any vector.
    float SpectralNorm() const;
    // Of x^3 + c[2] x^2 + c[1] x + c[0], whose roots are all real.
    static float MaxCubicRoot(const float coefficients[3]);

    // The eigenvectors form a right-handed system.
    void EigenSolveSymmetric(float eigenvalues[3], float3 eigenvectors[3]) const;
    // Its steps, which turn this matrix into the accumulated transform. QLAlgorithm is false if it does not converge.
    void Tridiagonal(float diagonal[3], float subDiagonal[3]);
    bool QLAlgorithm(float diagonal[3], float subDiagonal[3]);
};

} // namespace Math
