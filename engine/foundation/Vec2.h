#pragma once

namespace engine {

// A 2D point or vector, in points.
struct Vec2 {
    // Anchor points, as fractions of a node's content size.
    static const Vec2 ANCHOR_BOTTOM_LEFT;    // (0, 0)
    static const Vec2 ANCHOR_TOP_LEFT;       // (0, 1)
    static const Vec2 ANCHOR_MIDDLE_LEFT;    // (0, 0.5)
    static const Vec2 ANCHOR_MIDDLE;         // (0.5, 0.5)
    static const Vec2 ANCHOR_MIDDLE_TOP;     // (0.5, 1)
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;  // (0.5, 0)

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    float length() const;
    // Scales to unit length; a zero vector stays zero.
    void normalize();
    // True when both components differ by less than FLT_EPSILON (absolute, not relative).
    bool equals(const Vec2& other) const;

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& v) { return *this = *this + v; }
    Vec2& operator-=(const Vec2& v) { return *this = *this - v; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    Vec2& operator/=(float s) { return *this = *this / s; }

    float x = 0.0f;
    float y = 0.0f;
};

constexpr Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.0f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.0f};

}  // namespace engine
