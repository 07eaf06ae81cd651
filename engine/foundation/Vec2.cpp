/*
 * Length, normalization and approximate equality for 2D vectors, with the scaling factor and the
 * tolerance test delegated to MathUtil helpers.
 */
#include "engine/foundation/Vec2.h"

#include "engine/foundation/MathUtil.h"

#include <cmath>

namespace engine {

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

void Vec2::normalize()
{
    // The factor is computed from the squared length; a zero vector stays zero, as the header
    // states.
    const float factor = MathUtil::normalizeFactor(x * x + y * y, MathUtil::kTinyLength);
    x *= factor;
    y *= factor;
}

bool Vec2::equals(const Vec2& other) const
{
    // Each component is tested on its own; both must pass.
    return MathUtil::nearlyEqual(x, other.x) && MathUtil::nearlyEqual(y, other.y);
}

}  // namespace engine
