#pragma once

#include "engine/foundation/Rect.h"

namespace engine {

// A 2D affine transform: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    float tx = 0.0f, ty = 0.0f;
};

// The bounding rectangle of the rectangle's four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The transform that applies t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// The inverse transform. A singular transform is not detected: its inverse is not finite.
AffineTransform AffineTransformInvert(const AffineTransform& t);
// The 2D part of a column-major 4 by 4 matrix (16 floats); the z row and column are dropped.
void affineTransformFromMat4(const float* m, AffineTransform* out);

}  // namespace engine
