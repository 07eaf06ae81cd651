/*
 * Tests MathUtil's raw float-array kernels against plain double-precision loops, using random
 * values in −4..4 from fixed seeds so every run sees the same numbers. Most cases make the output
 * alias one or both inputs. The reference is always computed before the kernel runs, because the
 * kernel may overwrite the input it reads. Arrays are column-major: row r, column c is at [c * 4 +
 * r].
 */
#include "engine/foundation/MathUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using engine::MathUtil;

// Plain textbook definitions in double precision, to check the kernels against.
void referenceProduct(const float* a, const float* b, float* out)
{
    // out(r, c) = Σₖ a(r, k) × b(k, c), accumulated in double and rounded to float once.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += double(a[k * 4 + r]) * b[c * 4 + k];
            }
            out[c * 4 + r] = float(sum);
        }
    }
}

// out_r = Σₖ m(r, k) × v_k, the product of the matrix and a column vector.
void referenceTransform(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 4; ++r) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            sum += double(m[k * 4 + r]) * v[k];
        }
        out[r] = float(sum);
    }
}

void fillRandom(std::mt19937& rng, float* values, int count)
{
    std::uniform_real_distribution<float> dist(-4.0f, 4.0f);
    for (int i = 0; i < count; ++i) {
        values[i] = dist(rng);
    }
}

void expectNear(const float* actual, const float* expected, int count)
{
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "element " << i;
    }
}

// The output is a separate array, either input, or the one array used as both inputs and output.
enum class Alias { None, IntoFirst, IntoSecond, SameInputsAndOutput };
const Alias kAliases[] = {Alias::None, Alias::IntoFirst, Alias::IntoSecond,
                          Alias::SameInputsAndOutput};

TEST(MathUtil, MatrixProductMatchesReferenceWhateverTheOutputAliases)
{
    std::mt19937 rng(7);
    for (Alias alias : kAliases) {
        SCOPED_TRACE(int(alias));
        float a[16], b[16], dst[16], expected[16];
        fillRandom(rng, a, 16);
        fillRandom(rng, b, 16);
        float* first = a;
        // SameInputsAndOutput squares a into itself: a × a written to a.
        float* second = alias == Alias::SameInputsAndOutput ? a : b;
        float* out = alias == Alias::IntoFirst             ? a
                     : alias == Alias::IntoSecond          ? b
                     : alias == Alias::SameInputsAndOutput ? a
                                                           : dst;
        referenceProduct(first, second, expected);
        MathUtil::multiplyMatrix(first, second, out);
        expectNear(out, expected, 16);
    }
}

TEST(MathUtil, ScalarProductAndTransposeWorkInPlace)
{
    std::mt19937 rng(11);
    float m[16], original[16];
    fillRandom(rng, m, 16);
    std::memcpy(original, m, sizeof(m));

    // Transposes into its own array, so each pair must be swapped, not copied over in one
    // direction.
    MathUtil::transposeMatrix(m, m);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(m[r * 4 + c], original[c * 4 + r]);
        }
    }
    float back[16];
    MathUtil::transposeMatrix(m, back);
    EXPECT_EQ(std::memcmp(back, original, sizeof(back)), 0);

    // Multiplying by −2 is exact in float for these values, so EXPECT_EQ can compare against back
    // × −2, and back holds the original untransposed values.
    MathUtil::multiplyMatrix(original, -2.0f, original);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(original[i], back[i] * -2.0f);
    }
}

TEST(MathUtil, TransformIntoItsOwnVectorMatchesReference)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 4; ++round) {
        float m[16], v[4], expected[4];
        fillRandom(rng, m, 16);
        fillRandom(rng, v, 4);
        referenceTransform(m, v, expected);

        float three[3];
        // The five-float form writes only three outputs, the first three rows of the product.
        MathUtil::transformVec4(m, v[0], v[1], v[2], v[3], three);
        expectNear(three, expected, 3);

        // Transforms the 4-vector into itself, so all four inputs must be read before any is
        // written.
        MathUtil::transformVec4(m, v, v);
        expectNear(v, expected, 4);
    }
}

TEST(MathUtil, CrossProductIntoEitherInput)
{
    const float p[3] = {1.0f, 2.0f, 3.0f};
    const float q[3] = {-4.0f, 0.5f, 2.0f};
    // p × q = (p_y q_z − p_z q_y, p_z q_x − p_x q_z, p_x q_y − p_y q_x) = (2.5, −14, 8.5).
    const float expected[3] = {2.0f * 2.0f - 3.0f * 0.5f, 3.0f * -4.0f - 1.0f * 2.0f,
                               1.0f * 0.5f - 2.0f * -4.0f};
    float into[3][3];
    for (auto& v : into) {
        std::memcpy(v, p, sizeof(p));
    }
    // The output aliases the first input.
    MathUtil::crossVec3(into[0], q, into[0]);
    float q2[3];
    std::memcpy(q2, q, sizeof(q));
    // The output aliases the second input, using a writable copy because q is const.
    MathUtil::crossVec3(p, q2, q2);
    MathUtil::crossVec3(p, q, into[2]);
    expectNear(into[0], expected, 3);
    expectNear(q2, expected, 3);
    expectNear(into[2], expected, 3);
}

}  // namespace
