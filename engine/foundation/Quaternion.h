#pragma once

namespace engine {

class Mat4;
struct Vec3;

// A rotation quaternion; w is the scalar part.
struct Quaternion {
    // Below this length normalize leaves a quaternion as it is.
    static constexpr float kMinNormalizeLength = 1e-6f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // The rotation by angle radians about the axis (normalised first; the argument is unchanged).
    Quaternion(const Vec3& axis, float angle);
    // The rotation part of the matrix, as Mat4::getRotation extracts it.
    explicit Quaternion(const Mat4& m);

    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    void normalize();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

}  // namespace engine
