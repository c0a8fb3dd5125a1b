/*
 * Checks the math types mostly through identities: a matrix is split and rebuilt, a rotation is
 * converted and converted back, a plane and its points go through the same transform, and the
 * results must agree within a small tolerance. The helpers supply rotations, a distance between
 * matrices and a repeatable set of degenerate matrices that the first three tests loop over.
 */
#include "framework/math/BoundingBox.h"
#include "framework/math/Line.h"
#include "framework/math/Matrix44.h"
#include "framework/math/Plane.h"
#include "framework/math/Quaternion.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>

using namespace Math;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTolerance = 2e-3f;

float distance(const matrix33& a, const matrix33& b)
{
    return (a[0] - b[0]).length() + (a[1] - b[1]).length() + (a[2] - b[2]).length();
}

matrix33 rotationAbout(const float3& axis, float angle)
{
    matrix33 rotation;
    rotation.FromAxisAngle(axis.normalised(), angle);
    return rotation;
}

quat turnAboutZ(float angle)
{
    quat turn;
    turn.FromAngleAxis(angle, float3::UNIT_Z);
    return turn;
}

// Small whole entries, so that many are singular, have zero columns or repeat an eigenvalue.
std::vector<matrix33> awkwardMatrices()
{
    std::mt19937 random(1);
    std::vector<matrix33> matrices(3000);
    for (matrix33& matrix : matrices)
        for (float3& row : matrix.rows)
            for (int column = 0; column < 3; ++column)
                row[column] = static_cast<float>(random() % 3) - 1;
    matrices.push_back(matrix33::ZERO);
    matrices.push_back(matrix33::IDENTITY);
    return matrices;
}

} // namespace

TEST(Matrix33, SingularValuesRebuildTheMatrix)
{
    for (const matrix33& matrix : awkwardMatrices()) {
        matrix33 left, right, rebuilt;
        float3 values;
        matrix.SingularValueDecomposition(left, values, right);
        rebuilt.SingularValueComposition(left, values, right);
        ASSERT_LT(distance(rebuilt, matrix), kTolerance);
        // For orthogonal factors both products are the identity. A zero singular value wipes its
        // vectors out of the rebuilt matrix, so the check above would miss a bad one there.
        ASSERT_LT(distance(left * left.Transpose(), right * right.Transpose()), kTolerance);
        ASSERT_GE(std::min({values.x, values.y, values.z}), 0);
        ASSERT_NEAR(matrix.SpectralNorm(), std::max({values.x, values.y, values.z}), kTolerance);
    }
}

TEST(Matrix33, EigenvectorsOfASymmetricMatrixAreRightHanded)
{
    for (const matrix33& half : awkwardMatrices()) {
        const matrix33 matrix = half + half.Transpose();
        float values[3];
        float3 vectors[3];
        matrix.EigenSolveSymmetric(values, vectors);
        for (int i = 0; i < 3; ++i)
            ASSERT_LT((matrix * vectors[i] - vectors[i] * values[i]).length(), kTolerance);
        // The triple product of a right-handed orthonormal set is 1. It would be -1 for a mirrored
        // set and 0 if a repeated eigenvalue yielded the same vector twice.
        ASSERT_NEAR(vectors[0].cross(vectors[1]).dot(vectors[2]), 1, kTolerance);
    }
}

TEST(Matrix33, InvertsAndSplitsIntoRotationScaleAndShear)
{
    for (const matrix33& matrix : awkwardMatrices()) {
        matrix33 inverse;
        // Comparing with zero exactly works because the entries are -1, 0 or 1: the determinant is
        // a small whole number, which float holds without rounding.
        ASSERT_EQ(matrix.Inverse(inverse), matrix.Determinant() != 0);
        if (matrix.Determinant() == 0)
            continue;
        ASSERT_LT(distance(matrix * inverse, matrix33::IDENTITY), kTolerance);

        matrix33 rotation, rebuilt;
        float3 scales, shears;
        matrix.QDUDecomposition(rotation, scales, shears);
        rebuilt.SingularValueComposition(rotation, scales, {{{1, shears.x, shears.y}, {0, 1, shears.z}, {0, 0, 1}}});
        ASSERT_LT(distance(rebuilt, matrix), kTolerance);
        // The shear factor has determinant 1, so with a rotation of determinant 1 a mirroring
        // matrix must carry its negative sign in the scales.
        ASSERT_NEAR(rotation.Determinant(), 1, kTolerance);
    }
}

TEST(Matrix33, EulerAnglesRoundTripInEveryOrderEvenInGimbalLock)
{
    using M = matrix33;
    const std::pair<void (M::*)(float, float, float), bool (M::*)(float&, float&, float&) const> orders[] = {
        {&M::FromEulerAnglesXYZ, &M::ToEulerAnglesXYZ}, {&M::FromEulerAnglesXZY, &M::ToEulerAnglesXZY},
        {&M::FromEulerAnglesYXZ, &M::ToEulerAnglesYXZ}, {&M::FromEulerAnglesYZX, &M::ToEulerAnglesYZX},
        {&M::FromEulerAnglesZXY, &M::ToEulerAnglesZXY}, {&M::FromEulerAnglesZYX, &M::ToEulerAnglesZYX}};
    for (const auto& [from, to] : orders) {
        // At plus or minus a quarter turn the first and third axes line up, and many angle triples
        // describe the same rotation. That is why the conversion reports false there and matrices,
        // not angles, are compared.
        for (const float middle : {0.4f, kPi / 2, -kPi / 2}) {
            M original, rebuilt;
            (original.*from)(0.7f, middle, -0.2f);
            float3 angles;
            EXPECT_EQ((original.*to)(angles.x, angles.y, angles.z), middle == 0.4f);
            (rebuilt.*from)(angles.x, angles.y, angles.z);
            EXPECT_LT(distance(rebuilt, original), kTolerance);
        }
    }
    M turn;
    // A round trip would also pass with both directions mirrored, so this fixes the sense: a
    // quarter turn about Z takes X to Y.
    turn.FromEulerAnglesZXY(kPi / 2, 0, 0);
    EXPECT_LT((turn * float3::UNIT_X - float3::UNIT_Y).length(), kTolerance);
}

TEST(Rotations, MatrixAxisAngleAndQuaternionAgree)
{
    for (const float3& axis : {float3{3, 1, 2}, float3{-1, 3, 0}, float3{1, -2, 3}}) {
        for (const float angle : {0.0f, 0.5f, 2.9f, kPi}) {
            const matrix33 rotation = rotationAbout(axis, angle);
            float3 foundAxis;
            float foundAngle = 0;
            rotation.ToAxisAngle(foundAxis, foundAngle);
            EXPECT_LT(distance(rotationAbout(foundAxis, foundAngle), rotation), kTolerance);

            quat direct, converted;
            direct.FromAngleAxis(angle, axis.normalised());
            converted.FromRotationMatrix(rotation);
            EXPECT_TRUE(converted.equals(direct, 0.1f));
            matrix33 twice;
            (direct * direct).ToRotationMatrix(twice);
            EXPECT_LT(distance(twice, rotation * rotation), kTolerance);
        }
    }
}

TEST(Quaternion, Interpolates)
{
    const quat from = turnAboutZ(0.2f);
    const quat to = turnAboutZ(1.0f);
    // -to is the same rotation as to, but on the far side; with the shortest path asked for, the
    // roll is 0.2 + 0.25 * 0.8 = 0.4.
    EXPECT_NEAR(quat::Slerp(0.25f, from, -to, true).getRoll(), 0.4f, kTolerance);
    EXPECT_TRUE(quat::Slerp(0.3f, to, to).equals(to, 0.1f));
    EXPECT_NEAR(quat::SlerpExtraSpins(0.25f, from, to, 1).getRoll(), 0.4f + kPi / 2, kTolerance);
    EXPECT_TRUE(to.Log().Exp().equals(to, 0.1f));
    EXPECT_EQ(quat::ZERO.Inverse(), quat::ZERO);

    // An even turn needs no bending, so its curve is the plain interpolation.
    quat a, b;
    quat::Intermediate(from, turnAboutZ(0.6f), to, a, b);
    EXPECT_NEAR(a.getRoll(), 0.6f, kTolerance);
    EXPECT_NEAR(quat::Squad(0.5f, from, a, b, to).getRoll(), 0.6f, kTolerance);
}

TEST(Matrix44, InvertsAndCarriesPlanesAlongWithTheirPoints)
{
    const matrix44 matrix{{{0, -2, 0, 5}, {1, 0, 1, -3}, {0, 0, 4, 1}, {0, 0, 0, 1}}};
    // 8 is a power of two, so the inverse has exact float entries and the comparisons below need
    // no tolerance.
    EXPECT_EQ(matrix.determinant(), 8);
    EXPECT_EQ(matrix * matrix.inverse(), matrix44::IDENTITY);
    EXPECT_EQ(matrix.inverseAffine(), matrix.inverse());

    const float3 corners[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const plane moved = matrix44::transform(plane(corners[0], corners[1], corners[2]), matrix);
    for (const float3& corner : corners)
        EXPECT_NEAR(moved.getDistance(float4::transform(point(corner), matrix).xyz()), 0, kTolerance);
    // The edges from the first corner cross to (6, 3, 2), which points away from the origin, so
    // the origin starts on the negative side and must stay there.
    EXPECT_EQ(moved.getSide(float4::transform(point(), matrix).xyz()), plane::NegativeSide);
}

TEST(Shapes, LinesBoxesAndPlanesMeet)
{
    // The second member is a direction, not an end point: x = 3 lies at 5 - 1 * 2, behind the
    // start, so the line runs both ways.
    const line alongX{{5, 0, 0}, {2, 0, 0}};
    point here, there;
    ASSERT_TRUE(alongX.intersect({{3, 7, 1}, {0, 1, 0}}, here, there));
    EXPECT_LT((here.xyz() - float3{3, 0, 0}).length() + (there.xyz() - float3{3, 0, 1}).length(), kTolerance);
    EXPECT_FALSE(alongX.intersect({{0, 1, 0}, {-1, 0, 0}}, here, there));

    EXPECT_EQ((bbox{{1, 2, 3}, {4, 5, 6}}.corner_point(-1)), point(4, 2, 6));
    const plane floor(float3::UNIT_Y, 2.0f);
    EXPECT_EQ(floor.getSide({9, 2, 9}), plane::NoSide);
    // The second argument is half the box's size: 2.5 - 1 = 1.5 lies below the floor at 2, while
    // 3.5 - 1 = 2.5 lies above it.
    EXPECT_EQ(floor.getSide({0, 2.5f, 0}, float3::UNIT_SCALE), plane::BothSides);
    EXPECT_EQ(floor.getSide({0, 3.5f, 0}, float3::UNIT_SCALE), plane::PositiveSide);
}
