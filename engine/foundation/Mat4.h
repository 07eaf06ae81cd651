#pragma once

namespace engine {

struct Quaternion;
struct Vec3;
struct Vec4;

// A 4 by 4 float matrix, column-major: element (row r, column c) is m[c * 4 + r]; an affine
// transform keeps its translation in m[12], m[13], m[14]. All arithmetic goes through the
// kernels in MathUtil.
class Mat4 {
public:
    static const Mat4 IDENTITY;

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Copies 16 floats as stored (column-major).
    explicit Mat4(const float* sixteen);

    // A view matrix looking from eye at target; up need not be unit length.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // fieldOfView in degrees. A half angle that is a multiple of pi/2 (0 or 180 degrees, ...)
    // is rejected and dst is left unwritten.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    // Splits an affine matrix into scale, rotation and translation; each output may be null.
    // False (rotation unwritten) when rotation is asked for and an axis has zero length.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    float determinant() const;
    bool getRotation(Quaternion* rotation) const;

    // Inverts in place. A singular matrix returns false and stays as it was.
    bool inverse();
    // dst = the inverse. A singular matrix returns false and dst gets an unchanged copy, so a
    // caller that converts points through it can report "no hit" instead of using it.
    bool getInversed(Mat4* dst) const;

    // this = this * mat.
    void multiply(const Mat4& mat);
    // dst = m1 * m2; dst may be either input.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);

    // dst = the x, y, z of this * (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // A direction (w = 0): the translation is not applied.
    void transformVector(const Vec3& v, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;

    void transpose();

    float m[16];
};

// A Vec3 from the first three of four floats.
Vec3 vec3FromPadded(const float* v);
// A matrix from a 3 by 3 rotation basis given as three rows of four floats (the fourth of each
// ignored) followed by an origin of four floats (the fourth ignored). Elements 3, 7, 11 and 15
// of the result are 0.
Mat4 mat4FromRowBasisAndOrigin(const float* t);

}  // namespace engine
