/*
 * Times the engine's 4x4 matrix work: multiplying in place and into a separate array, transforming
 * a quad's corners and one vector in place, and inverting. Every case starts from the same sample
 * transform. The Mat4 wrapper methods are timed beside the raw MathUtil kernels, which take the
 * matrices' m float arrays directly.
 */
#include "engine/foundation/Mat4.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vec3.h"
#include "engine/foundation/Vec4.h"

#include <benchmark/benchmark.h>

namespace {

using engine::Mat4;

// A rotation whose elements 12 and 13 are then set to 10 and -20, so the matrix is more than a
// pure rotation.
Mat4 sampleTransform()
{
    Mat4 m;
    Mat4::createRotation(engine::Quaternion(engine::Vec3(1, 2, 3), 0.7f), &m);
    m.m[12] = 10.0f;
    m.m[13] = -20.0f;
    return m;
}

// this = this * m, as a node's world transform is built each frame.
void BM_Mat4MultiplyInPlace(benchmark::State& state)
{
    // The product is never reset, so each iteration multiplies the previous result again and its
    // values drift over the run.
    Mat4 product;
    const Mat4 factor = sampleTransform();
    for (auto _ : state) {
        product.multiply(factor);
        benchmark::DoNotOptimize(product.m);
    }
}
BENCHMARK(BM_Mat4MultiplyInPlace);

// The same product computed on raw arrays, with the result written to dst rather than over an
// input.
void BM_MatrixKernelSeparateOutput(benchmark::State& state)
{
    const Mat4 a = sampleTransform();
    const Mat4 b = sampleTransform();
    float dst[16];
    for (auto _ : state) {
        engine::MathUtil::multiplyMatrix(a.m, b.m, dst);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_MatrixKernelSeparateOutput);

// The four corners of a quad, as a sprite transforms its vertices.
void BM_Mat4TransformQuadCorners(benchmark::State& state)
{
    const Mat4 m = sampleTransform();
    // Each corner has w = 1 and z = 0, and together they span a 100 x 50 quad.
    engine::Vec4 corners[4] = {{0, 0, 0, 1}, {100, 0, 0, 1}, {0, 50, 0, 1}, {100, 50, 0, 1}};
    for (auto _ : state) {
        for (engine::Vec4& corner : corners) {
            engine::Vec4 out;
            m.transformVector(corner, &out);
            benchmark::DoNotOptimize(out);
        }
    }
}
BENCHMARK(BM_Mat4TransformQuadCorners);

// Input and output are the same array, so each iteration transforms the previous iteration's
// result.
void BM_TransformKernelInPlace(benchmark::State& state)
{
    const Mat4 m = sampleTransform();
    float v[4] = {1, 2, 3, 1};
    for (auto _ : state) {
        engine::MathUtil::transformVec4(m.m, v, v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_TransformKernelInPlace);

void BM_Mat4Inverse(benchmark::State& state)
{
    const Mat4 m = sampleTransform();
    Mat4 inverse;
    for (auto _ : state) {
        // The return value of getInversed is kept as well as the inverse it writes.
        benchmark::DoNotOptimize(m.getInversed(&inverse));
        benchmark::DoNotOptimize(inverse.m);
    }
}
BENCHMARK(BM_Mat4Inverse);

}  // namespace
