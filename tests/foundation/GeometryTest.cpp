/*
 * Exercises the geometry value types and their free functions: normalization of Vec2 and Vec3, the
 * fuzzy equals shared by points, sizes and rects, vector and size arithmetic, rect point
 * containment and intersection, and affine transforms applied to rects, concatenated, inverted and
 * read from a 4x4 matrix. Most tests loop over a constant table of cases, with SCOPED_TRACE naming
 * each row so that a failure points at the case that broke.
 */
#include "engine/foundation/AffineTransform.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::Vec3;

// Compares raw bit patterns, so 0.0f and -0.0f differ and only an identical result passes;
// memcpy-style comparison avoids reading a float through an integer pointer.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

struct NormalizeCase {
    Vec2 in;
    Vec2 expected;
};
// (3,4) has length 5, giving (0.6,0.8); 1e-38 squared is about 1e-76, far below the smallest
// float, so the squared length rounds to zero and the vector is left as it is rather than divided
// by zero.
const NormalizeCase kNormalizeCases[] = {
    {{0.0f, 0.0f}, {0.0f, 0.0f}},      // zero stays zero
    {{1e-38f, 0.0f}, {1e-38f, 0.0f}},  // squared length underflows: treated as zero
    {{3.0f, 4.0f}, {0.6f, 0.8f}},
    {{0.0f, -7.0f}, {0.0f, -1.0f}},
};

TEST(Vec2, NormalizeScalesToUnitLengthAndLeavesZeroAlone)
{
    for (const NormalizeCase& c : kNormalizeCases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
    }
    // A default-constructed Vec3 must come out of normalize as all zeros, not as NaN from a zero
    // length.
    Vec3 zero;
    zero.normalize();
    EXPECT_TRUE(zero.x == 0.0f && zero.y == 0.0f && zero.z == 0.0f);
}

TEST(Vec2, NormalizeOfExactUnitLengthIsBitForBitUnchanged)
{
    // The -0.0f makes the check also catch a result that loses the sign of zero.
    const Vec2 units[] = {{1.0f, 0.0f}, {-0.0f, -1.0f}};
    for (const Vec2& unit : units) {
        Vec2 v = unit;
        v.normalize();
        EXPECT_TRUE(sameBits(v.x, unit.x) && sameBits(v.y, unit.y));
    }
    Vec3 v3(0.0f, 0.0f, 1.0f);
    v3.normalize();
    EXPECT_TRUE(sameBits(v3.z, 1.0f));
}

// 0x1p-23f is FLT_EPSILON itself, so under the strict bound a difference of exactly that is
// unequal while half of it, 0x1p-24f, is equal; floats near 1000 are spaced about 6e-5 apart, so
// 1000.0001f differs by far more than the bound.
struct EqualsCase {
    float x1, y1, x2, y2;
    bool equal;
};
// The bound is an absolute, strict FLT_EPSILON that does not grow with magnitude.
const EqualsCase kEqualsCases[] = {
    {0.0f, 0.0f, 0.0f, 0.0f, true},       {0.0f, 0.0f, 0x1p-23f, 0.0f, false},
    {0.0f, 0.0f, 0x1p-24f, 0.0f, true},   {0.0f, 0.0f, 0.0f, -0x1p-24f, true},
    {0.0f, 0.0f, 0.0f, -0x1p-23f, false}, {1000.0f, 0.0f, 1000.0001f, 0.0f, false},
};

TEST(Geometry, FuzzyEqualityOfPointsSizesAndRects)
{
    for (const EqualsCase& c : kEqualsCases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " vs " << c.x2 << "," << c.y2);
        EXPECT_EQ(Vec2(c.x1, c.y1).equals(Vec2(c.x2, c.y2)), c.equal);
        EXPECT_EQ(Size(c.x1, c.y1).equals(Size(c.x2, c.y2)), c.equal);
        // Each row is applied to the rect's origin and then to its size, so both halves of the
        // rect comparison must use the same bound.
        EXPECT_EQ(Rect(c.x1, c.y1, 5, 5).equals(Rect(c.x2, c.y2, 5, 5)), c.equal);
        EXPECT_EQ(Rect(5, 5, c.x1, c.y1).equals(Rect(5, 5, c.x2, c.y2)), c.equal);
    }
}

TEST(Geometry, VectorAndSizeArithmetic)
{
    // (1,2) + (6,-8) = (7,-6); the expected (6.5,-6.5) requires ANCHOR_MIDDLE to be (0.5,0.5), and
    // after halving to (3.25,-3.25) the expected (3.25,-4.25) requires ANCHOR_TOP_LEFT to be
    // (0,1).
    Vec2 p = Vec2(1.0f, 2.0f) + Vec2(3.0f, -4.0f) * 2.0f - Vec2::ANCHOR_MIDDLE;
    EXPECT_TRUE(p.equals(Vec2(6.5f, -6.5f)));
    p /= 2.0f;
    p += -Vec2::ANCHOR_TOP_LEFT;
    EXPECT_TRUE(p.equals(Vec2(3.25f, -4.25f)));
    EXPECT_FLOAT_EQ(Vec2(3.0f, 4.0f).length(), 5.0f);

    // (10+2-4, 20+4-8) = (8,16), times 3 is (24,48), halved is (12,24).
    const Size size = (Size(10.0f, 20.0f) + Size(2.0f, 4.0f) - Size(4.0f, 8.0f)) * 3.0f / 2.0f;
    EXPECT_TRUE(size.equals(Size(12.0f, 24.0f)));
    // Size converts implicitly to Vec2, width becoming x and height y.
    const Vec2 asPoint = size;
    EXPECT_TRUE(asPoint.equals(Vec2(12.0f, 24.0f)));

    Vec3 diff;
    // (1,2,3) - (4,6,8) = (-3,-4,-5), whose dot product with (1,1,1) is -12.
    Vec3::subtract(Vec3(1, 2, 3), Vec3(4, 6, 8), &diff);
    EXPECT_FLOAT_EQ(diff.dot(Vec3(1, 1, 1)), -12.0f);
    Vec3 axis(1, 0, 0);
    // The output aliases the first input, so getting (0,0,1) requires cross to read both inputs
    // before it writes any component.
    Vec3::cross(axis, Vec3(0, 1, 0), &axis);
    EXPECT_TRUE(axis.x == 0.0f && axis.y == 0.0f && axis.z == 1.0f);
}

struct ContainsCase {
    Vec2 point;
    bool inside;
};
// The rect spans 0 to 10 on both axes; points on any edge or corner count as inside, and a point
// just past any edge does not.
const ContainsCase kContainsCases[] = {
    {{0, 0}, true},         {{10, 10}, true},      {{10, 0}, true},
    {{5, 10}, true},        {{5, 5}, true},        {{10.0001f, 5}, false},
    {{-0.0001f, 5}, false}, {{5, 10.001f}, false}, {{5, -0.001f}, false},
};

TEST(Rect, ContainsPointIncludesAllFourEdges)
{
    const Rect rect(0, 0, 10, 10);
    for (const ContainsCase& c : kContainsCases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(rect.containsPoint(c.point), c.inside);
    }
}

struct IntersectCase {
    Rect other;
    bool intersects;
};
const IntersectCase kIntersectCases[] = {
    {{10, 0, 5, 5}, true},      // shared edge on the right
    {{10, 10, 1, 1}, true},     // shared corner
    {{-5, -5, 5, 5}, true},     // shared corner, bottom left
    {{2, 2, 3, 3}, true},       // inside
    {{-5, -5, 20, 20}, true},   // around
    {{5, 5, 10, 10}, true},     // overlapping
    {{10.5f, 0, 1, 1}, false},  // right of
    {{-2, 0, 1.5f, 1}, false},  // left of
    {{0, 10.5f, 1, 1}, false},  // above
    {{0, -3, 1, 2.5f}, false},  // below
};

TEST(Rect, IntersectionCountsTouchingEdgesAndCorners)
{
    const Rect rect(0, 0, 10, 10);
    for (const IntersectCase& c : kIntersectCases) {
        SCOPED_TRACE(testing::Message() << c.other.origin.x << ", " << c.other.origin.y << ", "
                                        << c.other.size.width << ", " << c.other.size.height);
        EXPECT_EQ(rect.intersectsRect(c.other), c.intersects);
        // Both orders are checked, so the test also holds intersection to be symmetric.
        EXPECT_EQ(c.other.intersectsRect(rect), c.intersects);
    }
}

struct BoundsCase {
    const char* name;
    AffineTransform transform;
    Rect rect;
    Rect expected;
};
// A point maps to (a*x + c*y + tx, b*x + d*y + ty): the quarter turn sends (x,y) to (-y,x), so the
// corners of (0,0,2,1) land within x -1..0 and y 0..2; scale and move sends x 1..3 to 7..11 and y
// 1..3 to -8..-2.
const BoundsCase kBoundsCases[] = {
    {"identity", {1, 0, 0, 1, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"quarter turn", {0, 1, -1, 0, 0, 0}, {0, 0, 2, 1}, {-1, 0, 1, 2}},
    {"scale and move", {2, 0, 0, -3, 5, 1}, {1, 1, 2, 2}, {7, -8, 4, 6}},
    {"shear", {1, 0, 1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, 1}},
};

TEST(AffineTransform, BoundingRectOfTransformedCorners)
{
    for (const BoundsCase& c : kBoundsCases) {
        SCOPED_TRACE(c.name);
        const Rect bounds = engine::RectApplyAffineTransform(c.rect, c.transform);
        EXPECT_TRUE(bounds.equals(c.expected)) << bounds.origin.x << ", " << bounds.origin.y << ", "
                                               << bounds.size.width << ", " << bounds.size.height;
    }
}

TEST(AffineTransform, ConcatAppliesFirstThenSecondAndInvertUndoes)
{
    const AffineTransform translate{1, 0, 0, 1, 5, 0};
    const AffineTransform scale{2, 0, 0, 2, 0, 0};
    // Translation first, then scale: the origin goes to (5,0), then to (10,0).
    const AffineTransform both = engine::AffineTransformConcat(translate, scale);
    EXPECT_FLOAT_EQ(both.tx, 10.0f);  // the origin lands on (10, 0)
    EXPECT_FLOAT_EQ(both.ty, 0.0f);

    const AffineTransform t{0.5f, 1.5f, -2.0f, 3.0f, 7.0f, -1.0f};
    // A transform concatenated with its inverse must give the identity to within 1e-6 in every
    // field.
    const AffineTransform id = engine::AffineTransformConcat(t, engine::AffineTransformInvert(t));
    const float got[6] = {id.a, id.b, id.c, id.d, id.tx, id.ty};
    const float expected[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;
    }

    float m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = float(i);
    }
    AffineTransform fromMatrix;
    // Filling m[i] with i shows which entry each field is read from: a, b from m[0], m[1], c, d
    // from m[4], m[5] and the translation from m[12], m[13].
    engine::affineTransformFromMat4(m, &fromMatrix);
    EXPECT_TRUE(fromMatrix.a == 0 && fromMatrix.b == 1 && fromMatrix.c == 4 && fromMatrix.d == 5 &&
                fromMatrix.tx == 12 && fromMatrix.ty == 13);
}

}  // namespace
