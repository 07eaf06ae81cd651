/*
 * Compares, hit-tests and overlaps rectangles using the edge getters from Rect.h.
 */
#include "engine/foundation/Rect.h"

namespace engine {

bool Rect::equals(const Rect& other) const
{
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& other) const
{
    // This rejects only a rectangle lying wholly past the other on one axis, so (0,0,10,10) and
    // (10,0,5,5) intersect.
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() ||
             other.getMinY() > getMaxY() || getMinY() > other.getMaxY());
}

}  // namespace engine
