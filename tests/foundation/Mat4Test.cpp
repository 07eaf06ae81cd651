#include "engine/foundation/Mat4.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vec3.h"
#include "engine/foundation/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using engine::Mat4;
using engine::Quaternion;
using engine::Vec3;
using engine::Vec4;

// Compares the sixteen floats bit for bit with memcmp, so "unchanged" below means exactly the same
// bits. A NaN element counts as equal to itself here, where == would not.
bool sameBytes(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// Checks each of the sixteen elements against its own tolerance and names the failing index, so a
// single mismatch shows where it is.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Translate, rotate about an oblique axis, scale: a typical node transform.
Mat4 nodeLikeTransform()
{
    // A default Mat4 is the identity (see the first test), so the scale matrix only needs its
    // diagonal set.
    Mat4 translate, rotate, scale;
    Mat4::createTranslation(10.0f, -20.0f, 3.0f, &translate);
    Mat4::createRotation(Quaternion(Vec3(1.0f, 2.0f, 3.0f), 0.7f), &rotate);
    scale.m[0] = 2.0f;
    scale.m[5] = 0.5f;
    scale.m[10] = 3.0f;
    // The result is translate × rotate × scale. A point is scaled, then rotated, then translated,
    // and the translation column stays (10, -20, 3), which the direction-versus-point test relies
    // on.
    Mat4 result = translate;
    result.multiply(rotate);
    result.multiply(scale);
    return result;
}

// Laplace expansion along the first row, in double precision.
double referenceDeterminant(const Mat4& mat)
{
    // Column-major access: row r, column c is m[c * 4 + r].
    auto at = [&](int r, int c) { return double(mat.m[c * 4 + r]); };
    double det = 0.0;
    // Cofactor expansion along row 0: each pass leaves out one column and builds the 3×3 minor
    // from rows 1 to 3 of the other three columns.
    for (int skip = 0; skip < 4; ++skip) {
        int cols[3], n = 0;
        for (int c = 0; c < 4; ++c) {
            if (c != skip) {
                cols[n++] = c;
            }
        }
        const double minor =
            at(1, cols[0]) * (at(2, cols[1]) * at(3, cols[2]) - at(2, cols[2]) * at(3, cols[1])) -
            at(1, cols[1]) * (at(2, cols[0]) * at(3, cols[2]) - at(2, cols[2]) * at(3, cols[0])) +
            at(1, cols[2]) * (at(2, cols[0]) * at(3, cols[1]) - at(2, cols[1]) * at(3, cols[0]));
        // The cofactor signs alternate +, −, +, − across row 0.
        det += (skip % 2 == 0 ? 1.0 : -1.0) * at(0, skip) * minor;
    }
    return det;
}

TEST(Mat4, DefaultIsIdentityAndIdentityInvertsToItself)
{
    Mat4 m;
    EXPECT_TRUE(sameBytes(m, Mat4::IDENTITY));
    EXPECT_TRUE(m.inverse());
    EXPECT_TRUE(sameBytes(m, Mat4::IDENTITY));
    EXPECT_FLOAT_EQ(m.determinant(), 1.0f);
}

TEST(Mat4, InverseTimesMatrixIsIdentity)
{
    Mat4 perspective;
    Mat4::createPerspective(60.0f, 1.5f, 10.0f, 1000.0f, &perspective);
    // A permuted matrix with scales 2, 3 and 4 and translation (1, 2, 3). Only the w element lies
    // on the diagonal, so an inverse that needs nonzero pivots on the diagonal would fail on it.
    const float shuffled[16] = {0, 2, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 1, 2, 3, 1};
    const Mat4 cases[] = {nodeLikeTransform(), perspective, Mat4(shuffled)};
    for (const Mat4& original : cases) {
        // The tolerance is relative: 1e-4 of the reference's magnitude, so large and small
        // determinants are held to the same precision.
        EXPECT_NEAR(original.determinant(), referenceDeterminant(original),
                    1e-4 * std::fabs(referenceDeterminant(original)));
        Mat4 inverted;
        ASSERT_TRUE(original.getInversed(&inverted));
        Mat4 product;
        Mat4::multiply(original, inverted, &product);
        expectMatrixNear(product, Mat4::IDENTITY, 1e-5f);
        Mat4 inPlace = original;
        ASSERT_TRUE(inPlace.inverse());
        // The in-place inverse and getInversed must give identical bits, not just close values.
        EXPECT_TRUE(sameBytes(inPlace, inverted));
    }
}

TEST(Mat4, SingularMatrixIsReportedAndLeftUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float zeroRow[16], zeroScale[16], repeated[16], withNan[16];
    for (int i = 0; i < 16; ++i) {
        // zeroRow starts as 1..16, and row 1 is then zeroed in every column. repeated takes (i ×
        // 7) % 5 and then copies row 0 into row 3.
        zeroRow[i] = float(i + 1);
        repeated[i] = float((i * 7) % 5);
        withNan[i] = Mat4::IDENTITY.m[i];
    }
    for (int c = 0; c < 4; ++c) {
        zeroRow[c * 4 + 1] = 0.0f;
        repeated[c * 4 + 3] = repeated[c * 4];  // two equal rows
    }
    std::memcpy(zeroScale, nodeLikeTransform().m, sizeof(zeroScale));
    zeroScale[0] = zeroScale[1] = zeroScale[2] = 0.0f;  // a node scaled to 0 along x
    // The identity with a NaN on the diagonal must also be reported as not invertible.
    withNan[5] = nan;
    const float zeros[16] = {};
    const float* cases[] = {zeroRow, zeroScale, repeated, withNan, zeros};
    for (const float* elements : cases) {
        const Mat4 original(elements);
        Mat4 m = original;
        EXPECT_FALSE(m.inverse());
        EXPECT_TRUE(sameBytes(m, original));
        // The output starts as the identity. After a failure it must hold the original's bits, so
        // getInversed still writes the input through on failure.
        Mat4 copy = Mat4::IDENTITY;
        EXPECT_FALSE(original.getInversed(&copy));
        EXPECT_TRUE(sameBytes(copy, original));
    }
}

TEST(Mat4, PerspectiveRejectsDegenerateAnglesAndBuildsTheRest)
{
    // Field-of-view angles of 0, 180, 360 and −180 degrees are refused, and the output stays the
    // identity.
    const float rejected[] = {0.0f, 180.0f, 360.0f, -180.0f};
    for (float fov : rejected) {
        SCOPED_TRACE(fov);
        Mat4 m;
        Mat4::createPerspective(fov, 1.5f, 10.0f, 1000.0f, &m);
        EXPECT_TRUE(sameBytes(m, Mat4::IDENTITY));
    }
    Mat4 m;
    Mat4::createPerspective(60.0f, 1.5f, 10.0f, 1000.0f, &m);
    // m[5] is 1 / tan(30°) = √3. m[0] divides that by the aspect 1.5. m[10] = −(1000 + 10) / (1000
    // − 10), m[14] = −2 × 1000 × 10 / 990, and m[11] = −1 copies −z into w.
    EXPECT_NEAR(m.m[5], 1.7320508f, 1e-6f);
    EXPECT_NEAR(m.m[0], 1.7320508f / 1.5f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m[10], -1010.0f / 990.0f);
    EXPECT_EQ(m.m[11], -1.0f);
    EXPECT_FLOAT_EQ(m.m[14], -20000.0f / 990.0f);
    EXPECT_EQ(m.m[15], 0.0f);
    EXPECT_EQ(m.m[1], 0.0f);
}

TEST(Mat4, OrthographicMapsTheScreenCornersToClipCorners)
{
    Mat4 m;
    // x spans 0..480 and y spans 0..320 onto −1..1. z = 1024 maps to −1, so depth is negated:
    // z_clip = −z / 1024.
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &m);
    struct Case {
        Vec4 in, expected;
    };
    const Case cases[] = {{{0, 0, 0, 1}, {-1, -1, 0, 1}},
                          {{480, 320, 0, 1}, {1, 1, 0, 1}},
                          {{240, 160, 1024, 1}, {0, 0, -1, 1}}};
    for (const Case& c : cases) {
        Vec4 v = c.in;
        m.transformVector(&v);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(v.w, c.expected.w, 1e-6f);
    }
}

TEST(Mat4, TransformsDirectionsWithoutAndPointsWithTranslation)
{
    const Mat4 m = nodeLikeTransform();
    Vec3 direction, point, reference;
    // The Vec3 overload treats its input as a direction (w = 0). The difference from the w = 1
    // point is exactly the translation column (10, −20, 3).
    m.transformVector(Vec3(1, 2, 3), &direction);
    m.transformVector(1, 2, 3, 1, &point);
    EXPECT_NEAR(point.x - direction.x, 10.0f, 1e-5f);
    EXPECT_NEAR(point.y - direction.y, -20.0f, 1e-5f);
    EXPECT_NEAR(point.z - direction.z, 3.0f, 1e-5f);

    Vec4 four(1, 2, 3, 1), out;
    m.transformVector(four, &out);
    // The Vec4 form with w = 1 must match the four-float point form exactly.
    EXPECT_TRUE(out.x == point.x && out.y == point.y && out.z == point.z && out.w == 1.0f);
}

TEST(Mat4, MultiplyAndTransposeInPlace)
{
    const Mat4 a = nodeLikeTransform();
    Mat4 b;
    Mat4::createTranslation(1, 2, 3, &b);
    Mat4 expected;
    Mat4::multiply(a, b, &expected);
    Mat4 inPlace = a;
    inPlace.multiply(b);
    EXPECT_TRUE(sameBytes(inPlace, expected));
    Mat4 intoSecond = b;
    // The output aliases the second input and still gives the same bytes, so multiply must not
    // overwrite an input before it has finished reading it.
    Mat4::multiply(a, intoSecond, &intoSecond);
    EXPECT_TRUE(sameBytes(intoSecond, expected));

    Mat4 t = a;
    t.transpose();
    // Transposing swaps row 1 of column 0 (m[1]) with row 0 of column 1 (m[4]), and m[12] with
    // m[3].
    EXPECT_EQ(t.m[1], a.m[4]);
    EXPECT_EQ(t.m[12], a.m[3]);
    t.transpose();
    EXPECT_TRUE(sameBytes(t, a));
}

TEST(Mat4, DecomposeReportsMirroredScale)
{
    // Diagonal 2, 3, −4 with an x translation of 7. The negative determinant puts the mirror on
    // z's scale, and the rotation comes back as the identity, overwriting the prefilled
    // quaternion.
    Mat4 m;
    m.m[0] = 2.0f;
    m.m[5] = 3.0f;
    m.m[10] = -4.0f;
    m.m[12] = 7.0f;
    Vec3 scale, translation;
    Quaternion rotation(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(m.decompose(&scale, &rotation, &translation));
    EXPECT_TRUE(scale.x == 2.0f && scale.y == 3.0f && scale.z == -4.0f);
    EXPECT_TRUE(translation.x == 7.0f && translation.y == 0.0f && translation.z == 0.0f);
    EXPECT_TRUE(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f &&
                rotation.w == 1.0f);
}

TEST(Mat4, DecomposeWithAZeroAxisFailsAfterWritingScaleAndTranslation)
{
    Mat4 m = nodeLikeTransform();
    // Column 1, the y axis, is zeroed. decompose fails, but scale (x still 2, because rotation
    // keeps length; y 0) and translation are written first, and the rotation is left as given.
    m.m[4] = m.m[5] = m.m[6] = 0.0f;
    Vec3 scale(-1, -1, -1), translation;
    Quaternion rotation(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(scale.y, 0.0f);
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_EQ(translation.y, -20.0f);
    EXPECT_TRUE(rotation.x == 0.1f && rotation.w == 0.4f);
    // With no rotation asked for, the same zero axis is no failure.
    EXPECT_TRUE(m.decompose(&scale, nullptr, nullptr));
}

TEST(Mat4, LookAtPutsTheTargetOnTheNegativeZAxis)
{
    Mat4 view;
    // The eye at (3, 4, 10) already looks down −z toward (3, 4, 0), so the view is only a
    // translation by −eye. The up vector (0, 2, 0) need not have unit length.
    Mat4::createLookAt(Vec3(3, 4, 10), Vec3(3, 4, 0), Vec3(0, 2, 0), &view);
    expectMatrixNear(
        view,
        [] {
            Mat4 t;
            Mat4::createTranslation(-3, -4, -10, &t);
            return t;
        }(),
        1e-6f);

    // The eye is at (5, 5, 5) and the target at (1, 2, 3), so the distance is √(16 + 9 + 4) = √29
    // ≈ 5.385. The target must land at (0, 0, −√29).
    Mat4::createLookAt(5, 5, 5, 1, 2, 3, 0, 1, 0, &view);
    Vec3 target;
    view.transformVector(1, 2, 3, 1, &target);
    const float distance = std::sqrt(16.0f + 9.0f + 4.0f);
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    EXPECT_NEAR(target.z, -distance, 1e-5f);
}

TEST(Mat4, RowBasisAndPaddedVectorConversions)
{
    // Three basis rows padded with 99 and then an origin. In the result each row's elements land
    // at the same row index of columns 0 to 2, the padding becomes 0, the origin fills column 3,
    // and m[15] is 0, as expected shows.
    const float t[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    const float expected[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 10, 11, 12, 0};
    EXPECT_TRUE(sameBytes(engine::mat4FromRowBasisAndOrigin(t), Mat4(expected)));
    // Reads only the first three floats at t + 12 and skips the padding.
    const Vec3 v = engine::vec3FromPadded(t + 12);
    EXPECT_TRUE(v.x == 10 && v.y == 11 && v.z == 12);
}

}  // namespace
