/*
 * Implements the float kernels behind the matrix and vector types: matrix products and transposes,
 * matrix-vector transforms, a cross product and a normalising factor. Kernels that combine several
 * elements build the result in locals and copy it out at the end, which lets dst be one of the
 * inputs.
 */
#include "engine/foundation/MathUtil.h"

#include <cmath>
#include <cstring>

namespace engine {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst)
{
    for (int i = 0; i < 16; ++i) {
        dst[i] = m[i] * scalar;
    }
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst)
{
    float product[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Element (r, c) of the product is row r of m1, read with stride 4 across its columns,
            // dotted with column c of m2.
            product[c * 4 + r] = m1[r] * m2[c * 4] + m1[4 + r] * m2[c * 4 + 1] +
                                 m1[8 + r] * m2[c * 4 + 2] + m1[12 + r] * m2[c * 4 + 3];
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transposeMatrix(const float* m, float* dst)
{
    float transposed[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            transposed[r * 4 + c] = m[c * 4 + r];
        }
    }
    std::memcpy(dst, transposed, sizeof(transposed));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst)
{
    float out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
    }
    std::memcpy(dst, out, sizeof(out));
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst)
{
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    float out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
    }
    std::memcpy(dst, out, sizeof(out));
}

void MathUtil::crossVec3(const float* p, const float* q, float* dst)
{
    const float x = p[1] * q[2] - p[2] * q[1];
    const float y = p[2] * q[0] - p[0] * q[2];
    const float z = p[0] * q[1] - p[1] * q[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

float MathUtil::normalizeFactor(float lengthSquared, float minLength)
{
    // An exact 1 returns without a square root, so a unit vector is left unchanged bit for bit;
    // otherwise a squared length of 4 gives length 2 and factor 0.5.
    if (lengthSquared == 1.0f) {
        return 1.0f;
    }
    const float length = std::sqrt(lengthSquared);
    if (length < minLength) {
        return 1.0f;
    }
    return 1.0f / length;
}

}  // namespace engine
