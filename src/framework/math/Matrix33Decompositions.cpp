// Math::matrix33: orthonormal bases, singular values and eigenvalues.
#include "framework/math/Matrix33.h"

#include <algorithm>
#include <cmath>

namespace Math {
namespace {

// The Householder reflection that lays the components of v from `axis` on along that axis.
matrix33 reflection(float3 v, int axis)
{
    for (int i = 0; i < axis; ++i)
        v[i] = 0;
    const float length = v.length();
    if (length == 0)
        return matrix33::IDENTITY;
    v = v * (1 / length);
    v[axis] += std::copysign(1.0f, v[axis]);
    matrix33 outer;
    matrix33::TensorProduct(v, v, outer);
    return matrix33::IDENTITY - outer * (2 / v.dot(v));
}

// The Givens rotation in the plane of two axes whose transpose turns the pair (keep, clear) onto the first of them.
matrix33 givens(int keepAxis, int clearAxis, float keep, float clear)
{
    matrix33 rotation = matrix33::IDENTITY;
    const float length = std::hypot(keep, clear);
    if (length > 0) {
        rotation[keepAxis][keepAxis] = rotation[clearAxis][clearAxis] = keep / length;
        rotation[clearAxis][keepAxis] = clear / length;
        rotation[keepAxis][clearAxis] = -clear / length;
    }
    return rotation;
}

// left * a * right, whose value stays while orthogonal transforms simplify a.
struct Factors {
    matrix33& a;
    matrix33& left;
    matrix33& right;

    void transformRows(const matrix33& q)
    {
        a = q.Transpose() * a;
        left = left * q;
    }
    void transformColumns(const matrix33& q)
    {
        a = a * q;
        right = q.Transpose() * right;
    }
    // Makes a[row][column] zero by mixing its row, or its column, with another.
    void clearWithRow(int row, int column, int otherRow)
    {
        transformRows(givens(otherRow, row, a[otherRow][column], a[row][column]));
    }
    void clearWithColumn(int row, int column, int otherColumn)
    {
        transformColumns(givens(otherColumn, column, a[row][otherColumn], a[row][column]));
    }

    // Diagonalises the 2 x 2 block that starts at a[i][i]: makes its columns orthogonal, then lays them on the axes.
    void finishBlock(int i)
    {
        const int j = i + 1;
        const float3 u = a.GetColumn(i);
        const float3 v = a.GetColumn(j);
        const float angle = std::atan2(2 * u.dot(v), u.dot(u) - v.dot(v)) / 2;
        transformColumns(givens(i, j, std::cos(angle), std::sin(angle)));
        clearWithRow(j, i, i);
    }
};

bool isNegligibleAboveDiagonal(const matrix33& a, int row)
{
    const int next = row + 1;
    return std::abs(a[row][next]) <= matrix33::ms_fSvdEpsilon * (std::abs(a[row][row]) + std::abs(a[next][next]));
}

// The eigenvalue of the symmetric matrix ((first, off), (off, second)) that is nearer to `second`.
float wilkinsonShift(float first, float off, float second)
{
    const float half = (first - second) / 2;
    return off == 0 ? second : second - off * off / (half + std::copysign(std::hypot(half, off), half));
}

// One implicitly shifted QL sweep over the rows first to last of a tridiagonal matrix.
void sweepQL(matrix33& t, matrix33& transform, int first, int last)
{
    const auto rotate = [&](const matrix33& q) {
        t = q.Transpose() * t * q;
        transform = transform * q;
    };
    const float shift = wilkinsonShift(t[first + 1][first + 1], t[first][first + 1], t[first][first]);
    rotate(givens(last, last - 1, t[last][last] - shift, t[last - 1][last]));
    if (last - first == 2)
        rotate(givens(1, 0, t[1][2], t[0][2]));
}

} // namespace

void matrix33::Orthonormalize()
{
    float3 axes[3];
    for (int column = 0; column < 3; ++column) {
        float3 axis = GetColumn(column);
        for (int earlier = 0; earlier < column; ++earlier)
            axis = axis - axes[earlier] * axes[earlier].dot(axis);
        axes[column] = axis.normalised();
    }
    FromAxes(axes[0], axes[1], axes[2]);
}

void matrix33::QDUDecomposition(matrix33& rotation, float3& scales, float3& shears) const
{
    matrix33 q = *this;
    q.Orthonormalize();
    if (q.Determinant() < 0)
        q = -q;
    const matrix33 r = q.Transpose() * *this;
    rotation = q;
    scales = {r[0][0], r[1][1], r[2][2]};
    shears = {r[0][1] / scales.x, r[0][2] / scales.x, r[1][2] / scales.y};
}

void matrix33::Bidiagonalize(matrix33& a, matrix33& left, matrix33& right)
{
    left = right = IDENTITY;
    Factors factors{a, left, right};
    factors.transformRows(reflection(a.GetColumn(0), 0));
    factors.transformColumns(reflection(a[0], 1));
    factors.transformRows(reflection(a.GetColumn(1), 1));
    a[0][2] = a[1][0] = a[2][0] = a[2][1] = 0;
}

void matrix33::GolubKahanStep(matrix33& a, matrix33& left, matrix33& right)
{
    Factors factors{a, left, right};

    // A shifted step makes no progress past a zero on the diagonal, but such a row can be emptied outright.
    for (int row = 0; row < 2; ++row) {
        if (std::abs(a[row][row]) > EPSILON * std::abs(a[row][row + 1]))
            continue;
        for (int column = row + 1; column < 3; ++column) {
            factors.clearWithRow(row, column, column);
            a[row][column] = 0;
        }
        return;
    }

    const matrix33 square = a.Transpose() * a;
    const float shift = wilkinsonShift(square[1][1], square[1][2], square[2][2]);
    factors.transformColumns(givens(0, 1, square[0][0] - shift, square[0][1]));
    // That rotation puts an entry outside the two diagonals, which is now chased off the matrix.
    factors.clearWithRow(1, 0, 0);
    factors.clearWithColumn(0, 2, 1);
    factors.clearWithRow(2, 1, 1);
    a[0][2] = a[1][0] = a[2][0] = a[2][1] = 0;
}

// Without convergence, the values are the diagonal as far as it got.
void matrix33::SingularValueDecomposition(matrix33& left, float3& values, matrix33& right) const
{
    matrix33 a = *this;
    Bidiagonalize(a, left, right);
    for (int step = 0; step < ms_iSvdMaxIterations; ++step) {
        const bool upperDone = isNegligibleAboveDiagonal(a, 0);
        const bool lowerDone = isNegligibleAboveDiagonal(a, 1);
        if (upperDone != lowerDone)
            Factors{a, left, right}.finishBlock(upperDone ? 1 : 0);
        if (upperDone || lowerDone)
            break;
        GolubKahanStep(a, left, right);
    }
    for (int i = 0; i < 3; ++i) {
        values[i] = std::abs(a[i][i]);
        if (a[i][i] < 0)
            right[i] = -right[i];
    }
}

void matrix33::SingularValueComposition(const matrix33& left, const float3& values, const matrix33& right)
{
    *this = left * matrix33{{right[0] * values.x, right[1] * values.y, right[2] * values.z}};
}

float matrix33::MaxCubicRoot(const float coefficients[3])
{
    constexpr int kMostNewtonSteps = 16;
    const float c0 = coefficients[0];
    const float c1 = coefficients[1];
    const float c2 = coefficients[2];
    const bool tripleRoot = c2 * c2 - 3 * c1 <= EPSILON;
    if (tripleRoot)
        return -c2 / 3;

    const auto cubic = [=](float x) { return c0 + x * (c1 + x * (c2 + x)); };
    const auto slope = [=](float x) { return c1 + x * (2 * c2 + 3 * x); };
    // Newton's method finds the largest root only from its right, where the cubic is positive, rising and convex.
    const bool oneIsPastTheRoots = cubic(1) >= 0 && slope(1) >= 0 && c2 + 3 > 0;
    float x = oneIsPastTheRoots ? 1 : std::max({std::abs(c2) + 1, std::abs(c1) + 1, std::abs(c0)});
    for (int step = 0; step < kMostNewtonSteps && std::abs(cubic(x)) > EPSILON; ++step)
        x -= cubic(x) / slope(x);
    return x;
}

float matrix33::SpectralNorm() const
{
    matrix33 p = Transpose() * *this;
    // No entry of such a product exceeds the largest on its diagonal.
    const float largest = std::max({p[0][0], p[1][1], p[2][2]});
    if (largest == 0)
        return 0;
    p = p * (1 / largest);

    const auto minor = [&p](int i, int j) { return p[i][i] * p[j][j] - p[i][j] * p[j][i]; };
    const float characteristic[3] = {-p.Determinant(), minor(0, 1) + minor(0, 2) + minor(1, 2),
                                     -(p[0][0] + p[1][1] + p[2][2])};
    return std::sqrt(largest * MaxCubicRoot(characteristic));
}

void matrix33::Tridiagonal(float diagonal[3], float subDiagonal[3])
{
    const matrix33 transform = std::abs(rows[0][2]) < EPSILON ? IDENTITY : reflection(rows[0], 1);
    const matrix33 t = transform * *this * transform;
    for (int i = 0; i < 3; ++i) {
        diagonal[i] = t[i][i];
        subDiagonal[i] = i < 2 ? t[i][i + 1] : 0;
    }
    *this = transform;
}

bool matrix33::QLAlgorithm(float diagonal[3], float subDiagonal[3])
{
    constexpr int kMostSweeps = 32;
    matrix33 t{{{diagonal[0], subDiagonal[0], 0},
                {subDiagonal[0], diagonal[1], subDiagonal[1]},
                {0, subDiagonal[1], diagonal[2]}}};
    const auto isCoupled = [&t](int i) {
        return i < 2 && std::abs(t[i][i + 1]) > EPSILON * (std::abs(t[i][i]) + std::abs(t[i + 1][i + 1]));
    };

    bool converged = true;
    for (int first = 0; first < 2 && converged; ++first) {
        for (int sweep = 0; sweep < kMostSweeps && isCoupled(first); ++sweep) {
            sweepQL(t, *this, first, isCoupled(first + 1) ? first + 2 : first + 1);
            // Rounding must not make it any less symmetric or tridiagonal.
            t[0][2] = t[2][0] = 0;
            t[1][0] = t[0][1];
            t[2][1] = t[1][2];
        }
        converged = !isCoupled(first);
    }
    for (int i = 0; i < 3; ++i) {
        diagonal[i] = t[i][i];
        subDiagonal[i] = i < 2 ? t[i][i + 1] : 0;
    }
    return converged;
}

void matrix33::EigenSolveSymmetric(float eigenvalues[3], float3 eigenvectors[3]) const
{
    matrix33 transform = *this;
    float subDiagonal[3];
    transform.Tridiagonal(eigenvalues, subDiagonal);
    transform.QLAlgorithm(eigenvalues, subDiagonal);
    for (int i = 0; i < 3; ++i)
        eigenvectors[i] = transform.GetColumn(i);
    if (transform.Determinant() < 0)
        eigenvectors[2] = -eigenvectors[2];
}

} // namespace Math
