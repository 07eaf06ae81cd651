/*
 * A plain four-component vector whose only behavior is uniform in-place scaling of all components.
 */
#pragma once

namespace engine {

struct Vec4 {
    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void scale(float factor)
    {
        x *= factor;
        y *= factor;
        z *= factor;
        w *= factor;
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

}  // namespace engine
