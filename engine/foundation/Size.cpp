/*
 * Two sizes are equal when both width and height are nearly equal.
 */
#include "engine/foundation/Size.h"

#include "engine/foundation/MathUtil.h"

namespace engine {

bool Size::equals(const Size& other) const
{
    return MathUtil::nearlyEqual(width, other.width) && MathUtil::nearlyEqual(height, other.height);
}

}  // namespace engine
