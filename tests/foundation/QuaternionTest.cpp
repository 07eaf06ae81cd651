/*
 * Checks that quaternions survive a trip through a rotation matrix, turn vectors as expected,
 * build from an axis and angle without changing the caller's axis, and leave very short
 * quaternions alone when normalising. The round-trip test sends each axis-angle pair in a table
 * through Mat4::createRotation and back. It then sends the same pair through Mat4::decompose with
 * a scale and a translation added, so every case reaches both ways of getting a rotation out of a
 * matrix.
 */
#include "engine/foundation/Quaternion.h"

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using engine::Mat4;
using engine::Quaternion;
using engine::Vec3;

// As a float this is not exactly pi, so cos(kPi / 2) is not exactly zero, and the w check below
// compares against std::cos rather than 0.
constexpr float kPi = 3.14159265f;

struct AxisAngle {
    Vec3 axis;
    float angle;
};
// Angles near pi make the trace small, so each diagonal branch of the extraction is reached.
const AxisAngle kRotations[] = {
    {{0, 0, 1}, 0.0f},    {{0, 0, 1}, kPi / 2}, {{1, 2, 3}, 0.7f},  {{-3, 1, 0.5f}, 2.5f},
    {{1, 0, 0}, kPi},     {{0, 1, 0}, kPi},     {{0, 0, 1}, kPi},   {{1, 0.1f, 0}, 3.1f},
    {{0.1f, 1, 0}, 3.1f}, {{0, 0.1f, 1}, 3.1f}, {{1, 1, 1}, -1.0f},
};

TEST(Quaternion, AxisAngleSurvivesTheRoundTripThroughAMatrix)
{
    for (const AxisAngle& r : kRotations) {
        SCOPED_TRACE(testing::Message()
                     << r.axis.x << "," << r.axis.y << "," << r.axis.z << " @ " << r.angle);
        const Quaternion q(r.axis, r.angle);
        Mat4 rotation;
        Mat4::createRotation(q, &rotation);
        const Quaternion back(rotation);
        // q and -q are the same rotation.
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1 : 1;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);

        // With a scale and translation on top, decompose still finds the same rotation.
        Mat4 full;
        // Builds translation, then rotation, then a non-uniform scale, so decompose must separate
        // all three.
        Mat4::createTranslation(1, 2, 3, &full);
        full.multiply(rotation);
        Mat4 scale;
        // Indices 0, 5 and 10 are the diagonal of the 4x4 array.
        scale.m[0] = 2.0f;
        scale.m[5] = 3.0f;
        scale.m[10] = 0.5f;
        full.multiply(scale);
        Vec3 s, t;
        Quaternion fromFull;
        ASSERT_TRUE(full.decompose(&s, &fromFull, &t));
        EXPECT_NEAR(s.x, 2.0f, 1e-5f);
        EXPECT_NEAR(s.y, 3.0f, 1e-5f);
        EXPECT_NEAR(s.z, 0.5f, 1e-5f);
        // The absolute dot product near 1 accepts either sign, and the looser tolerance allows for
        // error left after the scale is divided out.
        EXPECT_NEAR(
            std::fabs(fromFull.x * q.x + fromFull.y * q.y + fromFull.z * q.z + fromFull.w * q.w),
            1.0f, 1e-4f);
    }
}

TEST(Quaternion, RotationMatrixTurnsVectors)
{
    Mat4 rotation;
    Mat4::createRotation(Quaternion(Vec3(0, 0, 1), kPi / 2), &rotation);
    Vec3 v;
    // A quarter turn about z carries the x axis onto the y axis.
    rotation.transformVector(Vec3(1, 0, 0), &v);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(Quaternion, AxisIsNormalisedOnACopy)
{
    const Vec3 axis(0, 0, 2);
    // The axis has length 2, so q.z coming out as 1 shows that the constructor normalised it.
    const Quaternion q(axis, kPi);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 1.0f);
    EXPECT_FLOAT_EQ(q.w, std::cos(kPi / 2));
    EXPECT_EQ(axis.z, 2.0f);

    Quaternion created;
    Quaternion::createFromAxisAngle(axis, kPi, &created);
    // Comparing bytes requires the static builder and the constructor to give identical bits, not
    // just close values.
    EXPECT_TRUE(std::memcmp(&created, &q, sizeof(q)) == 0);
}

struct QuaternionNormalizeCase {
    Quaternion in;
    Quaternion expected;
};
// The zero quaternion must come back as zero rather than being divided by its length. (1,1,1,1)
// has length 2, so each component halves. An already unit quaternion is unchanged.
const QuaternionNormalizeCase kQuaternionNormalizeCases[] = {
    {{0, 0, 0, 0.0000005f}, {0, 0, 0, 0.0000005f}},  // below 1e-6: unchanged
    {{0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 0, 0, 2}, {0, 0, 0, 1}},
    {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {{0, -1, 0, 0}, {0, -1, 0, 0}},
};

TEST(Quaternion, NormalizeHasItsOwnLowerBound)
{
    for (const QuaternionNormalizeCase& c : kQuaternionNormalizeCases) {
        SCOPED_TRACE(testing::Message()
                     << c.in.x << "," << c.in.y << "," << c.in.z << "," << c.in.w);
        Quaternion q = c.in;
        q.normalize();
        EXPECT_FLOAT_EQ(q.x, c.expected.x);
        EXPECT_FLOAT_EQ(q.y, c.expected.y);
        EXPECT_FLOAT_EQ(q.z, c.expected.z);
        EXPECT_FLOAT_EQ(q.w, c.expected.w);
    }
}

}  // namespace
