#pragma once

#include "engine/foundation/Vec2.h"

namespace engine {

// An extent in points.
struct Size {
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float factor) const { return {width * factor, height * factor}; }
    // Division by 0 is not guarded; it follows float arithmetic.
    constexpr Size operator/(float factor) const { return {width / factor, height / factor}; }

    // Where a position is expected, a size stands for the point (width, height).
    constexpr operator Vec2() const { return {width, height}; }

    // True when both components differ by less than FLT_EPSILON (absolute, not relative).
    bool equals(const Size& other) const;

    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace engine
