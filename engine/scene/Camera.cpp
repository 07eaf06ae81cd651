/*
 * Builds the camera's projection from the director's projection mode and window size, and derives
 * its view by inverting its own world transform. The view is recomputed only when the node
 * transform generation moves, and the view-projection product only when a dirty flag says the view
 * or projection changed. A render pass calls apply, clearBackground and restore in that order:
 * restore puts back the viewport that apply saved. setScene keeps the scene's camera list in step
 * with tree membership through onEnter and onExit, and isScreenPointInRect casts a ray with
 * unprojectGL.
 */
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/Director.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/Vec4.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLApi.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {


// The perspective projection's field of view in degrees and near plane in points.
constexpr float kFieldOfView = 60.0f;
constexpr float kPerspectiveNear = 10.0f;
// The orthographic projection's depth range in points.
constexpr float kOrthographicNear = -1024.0f;
constexpr float kOrthographicFar = 1024.0f;

}  // namespace

Camera* Camera::create()
{
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr) {
        return nullptr;
    }
    camera->initDefault();
    camera->autorelease();
    // depth_ starts at -1, so setting 0 is a real change; scene_ is still null here, so no scene
    // order is marked.
    camera->setDepth(0);
    return camera;
}

Camera::Camera() = default;

Camera::~Camera()
{
    if (clearBrush_ != nullptr) {
        clearBrush_->release();
    }
}

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    switch (director->getProjection()) {
        case Director::Projection::_3D: {
            const float zEye = director->getZEye();
            fieldOfView_ = kFieldOfView;
            // A zero height gives an aspect of 0, and the next check then leaves projection_ as it
            // was.
            aspectRatio_ = size.height > 0.0f ? size.width / size.height : 0.0f;
            nearPlane_ = kPerspectiveNear;
            // The far plane reaches half a window height beyond the screen plane: zEye 554 and
            // height 640 give 874.
            farPlane_ = zEye + size.height / 2.0f;
            if (size.width > 0.0f && size.height > 0.0f) {
                Mat4::createPerspective(fieldOfView_, aspectRatio_, nearPlane_, farPlane_,
                                        &projection_);
            }
            viewProjectionDirty_ = true;
            type_ = Type::PERSPECTIVE;
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zEye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case Director::Projection::_2D:
            zoomX_ = size.width;
            zoomY_ = size.height;
            nearPlane_ = kOrthographicNear;
            farPlane_ = kOrthographicFar;
            // Spans 0..width by 0..height, so with the camera at the origin world points map one
            // to one onto window points.
            Mat4::createOrthographicOffCenter(0.0f, zoomX_, 0.0f, zoomY_, nearPlane_, farPlane_,
                                              &projection_);
            viewProjectionDirty_ = true;
            type_ = Type::ORTHOGRAPHIC;
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        // CUSTOM leaves projection, type and placement untouched and still reports success.
        case Director::Projection::CUSTOM:
            break;
    }
    return true;
}

Camera* Camera::getDefaultCamera()
{
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    return scene != nullptr ? scene->getDefaultCamera() : nullptr;
}

void Camera::setDefaultViewport(float left, float bottom, float width, float height)
{
    GLView::setDefaultViewport(Rect(left, bottom, width, height));
}

const Rect& Camera::getDefaultViewport()
{
    return GLView::getDefaultViewport();
}

void Camera::setDepth(int8_t depth)
{
    if (depth_ != depth) {
        depth_ = depth;
        if (scene_ != nullptr) {
            scene_->setCameraOrderDirty();
        }
    }
}

int Camera::getRenderOrder() const
{
    // int8_t depths give orders from 32384 to 32639; depth 0 gives 32512, depth -1 gives 32511.
    return kScreenRenderOrderBase + depth_;
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    // The view matrix's rotation holds the camera's axes as rows; the camera's own rotation
    // is its transpose, with the axes as columns.
    Mat4 view;
    Mat4::createLookAt(getPosition3D(), target, up, &view);
    Mat4 rotation;
    // m is column-major (index column * 4 + row), so this copies the transpose of the view's upper
    // 3x3.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            rotation.m[column * 4 + row] = view.m[row * 4 + column];
        }
        // Clears the bottom row of each axis column so the quaternion sees a pure rotation.
        rotation.m[column * 4 + 3] = 0.0f;
    }
    Quaternion quat(rotation);
    quat.normalize();
    setRotationQuat(quat);
}

const Mat4& Camera::getViewMatrix() const
{
    // Culling asks for the view once per node: the walk up the tree is needed only when some
    // transform in it may have changed since the last answer.
    const uint64_t generation = getTransformGeneration();
    // viewGeneration_ starts at UINT64_MAX, so the first call always walks the tree.
    if (viewGeneration_ == generation) {
        return view_;
    }
    viewGeneration_ = generation;
    const Mat4 world = getNodeToWorldTransform();
    // Inverts only when the world transform really changed, and only then marks the
    // view-projection product stale.
    if (std::memcmp(world.m, viewInverse_.m, sizeof(world.m)) != 0) {
        viewProjectionDirty_ = true;
        viewInverse_ = world;
        world.getInversed(&view_);
    }
    return view_;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Called for its side effect: it refreshes view_ and may set viewProjectionDirty_.
    getViewMatrix();
    if (viewProjectionDirty_) {
        viewProjectionDirty_ = false;
        Mat4::multiply(projection_, view_, &viewProjection_);
    }
    return viewProjection_;
}

void Camera::setAdditionalProjection(const Mat4& mat)
{
    // Premultiplies, so repeated calls stack: each new matrix is applied after the earlier ones.
    Mat4::multiply(mat, projection_, &projection_);
    viewProjectionDirty_ = true;
    // Rebuilds the cached product at once rather than on the next read.
    getViewProjectionMatrix();
}

float Camera::getDepthInView(const Mat4& transform) const
{
    const Mat4& v = getViewMatrix();
    const float* t = transform.m;
    // Row 2 of the view times the transform's translation is the origin's view-space z; negating
    // it makes points in front of the camera positive.
    return -(v.m[2] * t[12] + v.m[6] * t[13] + v.m[10] * t[14] + v.m[14]);
}

Vec2 Camera::projectGL(const Vec3& worldPoint) const
{
    const Size& size = Director::getInstance()->getWinSize();
    Vec4 clip(worldPoint.x, worldPoint.y, worldPoint.z, 1.0f);
    getViewProjectionMatrix().transformVector(&clip);
    // Clip to window: x/w of -1 gives 0, 0 gives width / 2, and 1 gives width.
    return Vec2(size.width * (clip.x / clip.w + 1.0f) * 0.5f,
                size.height * (clip.y / clip.w + 1.0f) * 0.5f);
}

Vec3 Camera::unprojectGL(const Vec3& windowPoint) const
{
    const Size& size = Director::getInstance()->getWinSize();
    // Reverses projectGL: window x and y go back to -1..1, and depth 0..1 becomes -1..1.
    Vec4 p(2.0f * windowPoint.x / size.width - 1.0f, 2.0f * windowPoint.y / size.height - 1.0f,
           2.0f * windowPoint.z - 1.0f, 1.0f);
    Mat4 inverse;
    getViewProjectionMatrix().getInversed(&inverse);
    inverse.transformVector(&p);
    // With w at 0 the undivided coordinates are returned.
    if (p.w != 0.0f) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
    }
    return Vec3(p.x, p.y, p.z);
}

void Camera::setScene(Scene* scene)
{
    if (scene_ == scene) {
        return;
    }
    // Leaves the old scene's list first, so a camera sits in at most one scene's list.
    if (scene_ != nullptr) {
        std::vector<Camera*>& cameras = scene_->cameras_;
        auto found = std::find(cameras.begin(), cameras.end(), this);
        if (found != cameras.end()) {
            cameras.erase(found);
        }
    }
    scene_ = scene;
    if (scene_ != nullptr) {
        std::vector<Camera*>& cameras = scene_->cameras_;
        // Marks camera order dirty only when the camera was actually added.
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene_->setCameraOrderDirty();
        }
    }
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    assignRetained(clearBrush_, brush);
}

void Camera::clearBackground()
{
    if (clearBrush_ != nullptr) {
        clearBrush_->drawBackground(this);
    }
}

void Camera::apply()
{
    // Copies Node's transform flag for the pass that follows.
    viewProjectionUpdated_ = transformUpdated_;
    gl().getIntegerv(GL_VIEWPORT, savedViewport_);
    const Rect& viewport = GLView::getDefaultViewport();
    gl().viewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
                  static_cast<GLsizei>(viewport.size.width),
                  static_cast<GLsizei>(viewport.size.height));
}

void Camera::restore()
{
    gl().viewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}

void Camera::onEnter()
{
    // Only a camera with no scene yet adopts the one it entered.
    if (scene_ == nullptr) {
        Scene* scene = getScene();
        if (scene != nullptr) {
            setScene(scene);
        }
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    viewProjectionUpdated_ = transformUpdated_;
    Node::visit(renderer, parentTransform, parentFlags);
}

// ---- screen hit test

bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec3* hitPoint)
{
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // Unprojects at two depths to get two points on the ray through the screen point.
    Vec3 nearPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, -1.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, 1.0f));
    // Moves the ray into node space, where the rectangle lies in the z = 0 plane.
    worldToLocal.transformVector(nearPoint.x, nearPoint.y, nearPoint.z, 1.0f, &nearPoint);
    worldToLocal.transformVector(farPoint.x, farPoint.y, farPoint.z, 1.0f, &farPoint);
    Vec3 direction;
    Vec3::subtract(farPoint, nearPoint, &direction);

    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    const Vec3 c(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    Vec3 ab;
    Vec3 ac;
    Vec3::subtract(b, a, &ab);
    Vec3::subtract(c, a, &ac);
    Vec3 normal;
    // ab x ac is the plane's normal; for a w by h rectangle it is (0, 0, w * h).
    Vec3::cross(ab, ac, &normal);

    const float normalDotDirection = normal.dot(direction);
    // A ray parallel to the plane never meets it.
    if (normalDotDirection == 0.0f) {
        return false;
    }
    // Solves n.(near + t * dir) = n.a: with near z 10 and far z -10, dir z is -20 and t = 0.5, so
    // p lands at z 0.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / normalDotDirection;
    const Vec3 p(nearPoint.x + t * direction.x, nearPoint.y + t * direction.y,
                 nearPoint.z + t * direction.z);
    // The meeting point is written even when it falls outside the rectangle.
    if (hitPoint != nullptr) {
        *hitPoint = p;
    }
    return rect.containsPoint(Vec2(p.x, p.y));
}

}  // namespace engine
