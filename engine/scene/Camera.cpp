#include "engine/scene/Camera.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Vec3.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

Camera* gVisitingCamera = nullptr;  // weak: set only while a camera pass runs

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
    camera->setDepth(0);
    return camera;
}

Camera::Camera() = default;

Camera::~Camera() = default;

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_3D: {
        const float zEye = director->getZEye();
        if (size.width > 0.0f && size.height > 0.0f) {
            Mat4::createPerspective(kFieldOfView, size.width / size.height, kPerspectiveNear,
                                    zEye + size.height / 2.0f, &projection_);
        }
        Mat4::createLookAt(Vec3(size.width / 2.0f, size.height / 2.0f, zEye),
                           Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f),
                           Vec3(0.0f, 1.0f, 0.0f), &view_);
        type_ = Type::PERSPECTIVE;
        viewProjectionDirty_ = true;
        break;
    }
    case Director::Projection::_2D:
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, kOrthographicNear,
                                          kOrthographicFar, &projection_);
        view_ = Mat4::IDENTITY;
        type_ = Type::ORTHOGRAPHIC;
        viewProjectionDirty_ = true;
        break;
    case Director::Projection::CUSTOM:
        break;
    }
    return true;
}

Camera* Camera::getVisitingCamera()
{
    return gVisitingCamera;
}

void Camera::setVisitingCamera(Camera* camera)
{
    gVisitingCamera = camera;
}

Camera* Camera::getDefaultCamera()
{
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    return scene != nullptr ? scene->getDefaultCamera() : nullptr;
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
    return kScreenRenderOrderBase + depth_;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    if (viewProjectionDirty_) {
        Mat4::multiply(projection_, view_, &viewProjection_);
        viewProjectionDirty_ = false;
    }
    return viewProjection_;
}

void Camera::setScene(Scene* scene)
{
    if (scene_ == scene) {
        return;
    }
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
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            scene_->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter()
{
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

}  // namespace engine
