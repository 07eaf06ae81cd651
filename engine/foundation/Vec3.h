#pragma once

namespace engine {

struct Vec3 {
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    float dot(const Vec3& other) const { return dot(*this, other); }
    static float dot(const Vec3& first, const Vec3& second);
    // dst = first - second.
    static void subtract(const Vec3& first, const Vec3& second, Vec3* dst);
    // dst = first x second; dst may be either input.
    static void cross(const Vec3& first, const Vec3& second, Vec3* dst);
    // Scales to unit length; a zero vector stays zero.
    void normalize();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace engine
