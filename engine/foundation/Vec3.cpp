/*
 * Dot, difference, cross product and normalization for 3D vectors; the cross product goes through
 * a MathUtil array helper, and normalization uses the dot product for the squared length.
 */
#include "engine/foundation/Vec3.h"

#include "engine/foundation/MathUtil.h"

namespace engine {

float Vec3::dot(const Vec3& first, const Vec3& second)
{
    return first.x * second.x + first.y * second.y + first.z * second.z;
}

void Vec3::subtract(const Vec3& first, const Vec3& second, Vec3* dst)
{
    *dst = Vec3(first.x - second.x, first.y - second.y, first.z - second.z);
}

void Vec3::cross(const Vec3& first, const Vec3& second, Vec3* dst)
{
    // Inputs are copied into local arrays and the result lands in out, so dst may alias either
    // input without corrupting the product.
    const float p[3] = {first.x, first.y, first.z};
    const float q[3] = {second.x, second.y, second.z};
    float out[3];
    MathUtil::crossVec3(p, q, out);
    *dst = Vec3(out[0], out[1], out[2]);
}

void Vec3::normalize()
{
    // Squared length comes from dot with itself.
    const float factor = MathUtil::normalizeFactor(dot(*this, *this), MathUtil::kTinyLength);
    x *= factor;
    y *= factor;
    z *= factor;
}

}  // namespace engine
