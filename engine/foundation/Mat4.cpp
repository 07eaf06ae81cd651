/*
 * Builds and transforms 4 by 4 column-major matrices. The create functions write view, projection,
 * rotation and translation matrices into a caller's matrix, and decompose splits an affine matrix
 * back into scale, rotation and translation. The determinant and the inverse share one set of
 * twelve 2 by 2 minors. Products, transforms and transposes go through the MathUtil kernels, which
 * read before they write, so the in-place operations here may pass one matrix or vector as both
 * input and output.
 */
#include "engine/foundation/Mat4.h"

#include "engine/foundation/MathUtil.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vec3.h"
#include "engine/foundation/Vec4.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
// A perspective half angle this close to a multiple of pi/2 has no usable tangent.
constexpr float kPerspectiveAngleTolerance = 1e-6f;
// Below this trace the rotation is read from the largest diagonal element instead.
constexpr float kTraceTolerance = 1e-6f;

// The twelve 2 by 2 minors of the upper (a) and lower (b) halves, shared by the determinant and
// the inverse.
struct Minors {
    float a[6];
    float b[6];
    float determinant() const
    {
        // Laplace expansion over complementary minors of columns 0-1 (a) and columns 2-3 (b); for
        // the identity only a[0] and b[5] are 1, so the result is 1.
        return a[0] * b[5] - a[1] * b[4] + a[2] * b[3] + a[3] * b[2] - a[4] * b[1] + a[5] * b[0];
    }
};

Minors minorsOf(const float* m)
{
    // Each entry is the 2 by 2 determinant of a pair of rows from columns 0 and 1 (a) or columns 2
    // and 3 (b), in the row-pair order (0,1), (0,2), (0,3), (1,2), (1,3), (2,3).
    return {{m[0] * m[5] - m[1] * m[4], m[0] * m[6] - m[2] * m[4], m[0] * m[7] - m[3] * m[4],
             m[1] * m[6] - m[2] * m[5], m[1] * m[7] - m[3] * m[5], m[2] * m[7] - m[3] * m[6]},
            {m[8] * m[13] - m[9] * m[12], m[8] * m[14] - m[10] * m[12],
             m[8] * m[15] - m[11] * m[12], m[9] * m[14] - m[10] * m[13],
             m[9] * m[15] - m[11] * m[13], m[10] * m[15] - m[11] * m[14]}};
}

}  // namespace

const Mat4 Mat4::IDENTITY;

Mat4::Mat4(const float* sixteen)
{
    std::memcpy(m, sixteen, sizeof(m));
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    Vec3 upAxis = up;
    upAxis.normalize();
    Vec3 zaxis;
    // The z axis points from target back to eye, so the camera looks down its negative z; eye
    // (0,0,5), target at the origin and up (0,1,0) give z (0,0,1), x (1,0,0), y (0,1,0) and a
    // translation of (0,0,-5).
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upAxis, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    // y is rebuilt from z and x, so the three axes are perpendicular even when up was not
    // perpendicular to the view direction.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // clang-format off
    const float lookAt[16] = {xaxis.x, yaxis.x, zaxis.x, 0.0f,
                              xaxis.y, yaxis.y, zaxis.y, 0.0f,
                              xaxis.z, yaxis.z, zaxis.z, 0.0f,
                              -Vec3::dot(xaxis, eye), -Vec3::dot(yaxis, eye),
                              -Vec3::dot(zaxis, eye), 1.0f};
    // clang-format on
    *dst = Mat4(lookAt);
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst)
{
    const float theta = fieldOfView * kDegreesToRadians * 0.5f;
    // fmod of a zero angle is zero, so a fieldOfView of 0 is refused here before 1/tan(0) is
    // taken.
    if (std::fabs(std::fmod(theta, kHalfPi)) < kPerspectiveAngleTolerance) {
        return;
    }
    // For 90 degrees theta is pi/4 and the divisor is 1, so m[5] is 1 and m[0] is 1/aspectRatio.
    const float divisor = 1.0f / std::tan(theta);
    const float depth = zFar - zNear;
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * divisor;
    dst->m[5] = divisor;
    dst->m[10] = -(zNear + zFar) / depth;
    // Row 3, column 2: the output w becomes -z, which drives the perspective divide.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear / depth;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    // Maps left..right onto -1..1: with left 0 and right 800, m[0] is 1/400 and m[12] is -1, so x
    // 0 lands on -1 and x 800 on 1.
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    // Assumes a unit quaternion, which lets the diagonal be 1 - yy - zz; for 90 degrees about z,
    // (0, 0, 0.7071, 0.7071), zz and wz are 1, so column 0 becomes (0, 1, 0).
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    // clang-format off
    const float rotation[16] = {1.0f - yy - zz, xy + wz,        xz - wy,        0.0f,
                                xy - wz,        1.0f - xx - zz, yz + wx,        0.0f,
                                xz + wy,        yz - wx,        1.0f - xx - yy, 0.0f,
                                0.0f,           0.0f,           0.0f,           1.0f};
    // clang-format on
    *dst = Mat4(rotation);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    // Starting from the identity leaves the basis unit and element 15 at 1; only the translation
    // column changes.
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    // Translation and then scale are written before any check, so both hold values even when the
    // call returns false.
    if (translation != nullptr) {
        *translation = Vec3(m[12], m[13], m[14]);
    }
    if (scale == nullptr && rotation == nullptr) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = std::sqrt(Vec3::dot(xaxis, xaxis));
    const float scaleY = std::sqrt(Vec3::dot(yaxis, yaxis));
    float scaleZ = std::sqrt(Vec3::dot(zaxis, zaxis));
    // A negative determinant means the basis is mirrored; the sign is put on the z scale alone, so
    // dividing by it leaves a proper rotation.
    if (determinant() < 0.0f) {
        scaleZ = -scaleZ;
    }
    if (scale != nullptr) {
        *scale = Vec3(scaleX, scaleY, scaleZ);
    }
    if (rotation == nullptr) {
        return true;
    }
    if (scaleX < MathUtil::kTinyLength || scaleY < MathUtil::kTinyLength ||
        std::fabs(scaleZ) < MathUtil::kTinyLength) {
        return false;
    }

    const auto divide = [](Vec3& v, float s) { v = Vec3(v.x / s, v.y / s, v.z / s); };
    divide(xaxis, scaleX);
    divide(yaxis, scaleY);
    divide(zaxis, scaleZ);

    Quaternion& q = *rotation;
    // trace equals 4w squared for a rotation; for the identity it is 4, s is 0.25, w is 1 and x,
    // y, z are 0.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > kTraceTolerance) {
        const float s = 0.5f / std::sqrt(trace);
        q.w = 0.25f / s;
        q.x = (yaxis.z - zaxis.y) * s;
        q.y = (zaxis.x - xaxis.z) * s;
        q.z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        q.x = 0.25f / s;
        q.y = (yaxis.x + xaxis.y) * s;
        q.z = (zaxis.x + xaxis.z) * s;
        q.w = (yaxis.z - zaxis.y) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        q.x = (yaxis.x + xaxis.y) * s;
        q.y = 0.25f / s;
        q.z = (zaxis.y + yaxis.z) * s;
        q.w = (zaxis.x - xaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        q.x = (zaxis.x + xaxis.z) * s;
        q.y = (zaxis.y + yaxis.z) * s;
        q.z = 0.25f / s;
        q.w = (xaxis.y - yaxis.x) * s;
    }
    return true;
}

float Mat4::determinant() const
{
    return minorsOf(m).determinant();
}

bool Mat4::getRotation(Quaternion* rotation) const
{
    return decompose(nullptr, rotation, nullptr);
}

bool Mat4::inverse()
{
    const Minors minors = minorsOf(m);
    const float det = minors.determinant();
    // Written so that a NaN determinant also counts as singular.
    if (!(std::fabs(det) > MathUtil::kTinyLength)) {
        return false;
    }
    // The adjugate is built into a local array from the untouched m and only then scaled by 1/det
    // into m, so the matrix is never read half-written.
    const float* a = minors.a;
    const float* b = minors.b;
    // clang-format off
    const float adjugate[16] = {
        m[5] * b[5] - m[6] * b[4] + m[7] * b[3],    -m[1] * b[5] + m[2] * b[4] - m[3] * b[3],
        m[13] * a[5] - m[14] * a[4] + m[15] * a[3], -m[9] * a[5] + m[10] * a[4] - m[11] * a[3],
        -m[4] * b[5] + m[6] * b[2] - m[7] * b[1],   m[0] * b[5] - m[2] * b[2] + m[3] * b[1],
        -m[12] * a[5] + m[14] * a[2] - m[15] * a[1], m[8] * a[5] - m[10] * a[2] + m[11] * a[1],
        m[4] * b[4] - m[5] * b[2] + m[7] * b[0],    -m[0] * b[4] + m[1] * b[2] - m[3] * b[0],
        m[12] * a[4] - m[13] * a[2] + m[15] * a[0], -m[8] * a[4] + m[9] * a[2] - m[11] * a[0],
        -m[4] * b[3] + m[5] * b[1] - m[6] * b[0],   m[0] * b[3] - m[1] * b[1] + m[2] * b[0],
        -m[12] * a[3] + m[13] * a[1] - m[14] * a[0], m[8] * a[3] - m[9] * a[1] + m[10] * a[0]};
    // clang-format on
    MathUtil::multiplyMatrix(adjugate, 1.0f / det, m);
    return true;
}

bool Mat4::getInversed(Mat4* dst) const
{
    *dst = *this;
    return dst->inverse();
}

void Mat4::multiply(const Mat4& mat)
{
    // m is both input and output; the kernel keeps a local product, so this = this * mat comes out
    // right.
    MathUtil::multiplyMatrix(m, mat.m, m);
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    MathUtil::multiplyMatrix(m1.m, m2.m, dst->m);
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    float out[3];
    MathUtil::transformVec4(m, x, y, z, w, out);
    *dst = Vec3(out[0], out[1], out[2]);
}

void Mat4::transformVector(const Vec3& v, Vec3* dst) const
{
    transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformVector(Vec4* v) const
{
    // The same vector is passed as input and output; the overload below copies it into a local
    // array first.
    transformVector(*v, v);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    float vec[4] = {v.x, v.y, v.z, v.w};
    MathUtil::transformVec4(m, vec, vec);
    *dst = Vec4(vec[0], vec[1], vec[2], vec[3]);
}

void Mat4::transpose()
{
    MathUtil::transposeMatrix(m, m);
}

Vec3 vec3FromPadded(const float* v)
{
    return Vec3(v[0], v[1], v[2]);
}

Mat4 mat4FromRowBasisAndOrigin(const float* t)
{
    // Each basis row becomes a column of the result, so the basis is transposed, and the origin
    // lands in the translation slots m[12] to m[14].
    const float* row0 = t;
    const float* row1 = t + 4;
    const float* row2 = t + 8;
    const float* origin = t + 12;
    // clang-format off
    const float columns[16] = {row0[0],   row1[0],   row2[0],   0.0f,
                               row0[1],   row1[1],   row2[1],   0.0f,
                               row0[2],   row1[2],   row2[2],   0.0f,
                               origin[0], origin[1], origin[2], 0.0f};
    // clang-format on
    return Mat4(columns);
}

}  // namespace engine
