/*
 * Evaluates the quintic ease-out curve, finishing with one fused multiply-add.
 */
#include "engine/foundation/TweenFunction.h"

#include <cmath>

namespace engine {
namespace tweenfunc {

float quintEaseOut(float t)
{
    const float u = t - 1.0f;
    // Computes u^4 * u + 1 with a single rounding; for t = 0.5, u = -0.5 and the result is 1 -
    // 0.03125 = 0.96875.
    return std::fma(u * u * u * u, u, 1.0f);
}

}  // namespace tweenfunc
}  // namespace engine
