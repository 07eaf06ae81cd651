/*
 * Builds rotation quaternions from an axis and angle or from a matrix, and rescales a quaternion
 * to unit length with one factor from MathUtil::normalizeFactor.
 */
#include "engine/foundation/Quaternion.h"

#include "engine/foundation/Mat4.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/Vec3.h"

#include <cmath>

namespace engine {

Quaternion::Quaternion(const Vec3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

Quaternion::Quaternion(const Mat4& m)
{
    m.getRotation(this);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst)
{
    // The rotation uses half the angle. A quarter turn of π/2 gives sin and cos of π/4, both about
    // 0.707, as the vector and scalar parts.
    const float halfAngle = angle * 0.5f;
    const float sinHalf = std::sin(halfAngle);
    Vec3 unit = axis;
    unit.normalize();
    *dst = Quaternion(unit.x * sinHalf, unit.y * sinHalf, unit.z * sinHalf, std::cos(halfAngle));
}

void Quaternion::normalize()
{
    const float factor =
        MathUtil::normalizeFactor(x * x + y * y + z * z + w * w, kMinNormalizeLength);
    // All four components share one factor, so only the length changes.
    x *= factor;
    y *= factor;
    z *= factor;
    w *= factor;
}

}  // namespace engine
