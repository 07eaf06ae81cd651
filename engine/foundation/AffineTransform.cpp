/*
 * Free functions on 2D affine transforms. They map a rectangle to its transformed bounding box,
 * compose and invert transforms, and take the 2D part of a 4 by 4 matrix. Each returns a new value
 * and keeps no state.
 */
#include "engine/foundation/AffineTransform.h"

#include <algorithm>

namespace engine {

namespace {

// Corners are mapped in double precision and rounded to float once per coordinate, so a
// bounding box does not pick up the rounding of the intermediate products.
Vec2 applyToPoint(const AffineTransform& t, float x, float y)
{
    const double px = double(t.a) * x + double(t.c) * y + double(t.tx);
    const double py = double(t.b) * x + double(t.d) * y + double(t.ty);
    return Vec2(static_cast<float>(px), static_cast<float>(py));
}

}  // namespace

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float minX = rect.getMinX(), maxX = rect.getMaxX();
    const float minY = rect.getMinY(), maxY = rect.getMaxY();
    const Vec2 corners[4] = {applyToPoint(t, minX, minY), applyToPoint(t, maxX, minY),
                             applyToPoint(t, minX, maxY), applyToPoint(t, maxX, maxY)};
    // low and high start at the first corner, so a rect of zero size yields a zero-size box at its
    // mapped point.
    Vec2 low = corners[0], high = corners[0];
    for (const Vec2& p : corners) {
        low = Vec2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = Vec2(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // Translating by (1, 0) and then scaling by 2 gives tx = 1*2 + 0 + 0 = 2.
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    // Reciprocal of the determinant: a=2, d=4, b=c=0 gives 0.125, and an inverse with a=0.5 and
    // d=0.25.
    const float det = 1.0f / (t.a * t.d - t.b * t.c);
    return {t.d * det,
            -t.b * det,
            -t.c * det,
            t.a * det,
            det * (t.c * t.ty - t.d * t.tx),
            det * (t.b * t.tx - t.a * t.ty)};
}

// In column-major order, indices 0 and 1 are the first column's x and y, 4 and 5 the second
// column's, and 12 and 13 the translation.
void affineTransformFromMat4(const float* m, AffineTransform* out)
{
    *out = {m[0], m[1], m[4], m[5], m[12], m[13]};
}

}  // namespace engine
