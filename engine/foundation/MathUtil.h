#pragma once

#include <cfloat>
#include <cmath>

namespace engine {

// The matrix kernels every matrix product, transform and transpose of the engine goes through.
// A matrix is 16 floats, column-major: element (row r, column c) is m[c * 4 + r]. Each kernel
// reads all its inputs before it writes, so an output may be one of the inputs.
class MathUtil {
public:
    // A length or determinant at or below this counts as zero.
    static constexpr float kTinyLength = 2e-37f;

    // dst = m * scalar, element by element.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 * m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // Writes three floats: the x, y, z of m * (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // Writes four floats: m * v.
    static void transformVec4(const float* m, const float* v, float* dst);
    static void crossVec3(const float* p, const float* q, float* dst);

    // The factor that scales a vector of the given squared length to unit length: 1 (an exact
    // no-op) when the squared length is exactly 1 or the length is below minLength, so a zero
    // vector stays zero.
    static float normalizeFactor(float lengthSquared, float minLength);

    // The fuzzy equality of points, sizes and rectangles: an absolute bound that does not grow
    // with magnitude.
    static bool nearlyEqual(float a, float b) { return std::fabs(a - b) < FLT_EPSILON; }
};

}  // namespace engine
