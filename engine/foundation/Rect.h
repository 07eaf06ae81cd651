#pragma once

#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"

namespace engine {

// A rectangle from its minimum corner (origin) to origin + size. A negative width or height
// is kept as given; nothing here normalises it.
struct Rect {
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height)
    {
    }
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float width, float height)
    {
        origin = Vec2(x, y);
        size = Size(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // All four floats within FLT_EPSILON.
    bool equals(const Rect& other) const;
    // All four edges count as inside.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that only share an edge or a corner intersect.
    bool intersectsRect(const Rect& other) const;

    Vec2 origin;
    Size size;
};

}  // namespace engine
