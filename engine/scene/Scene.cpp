#include "engine/scene/Scene.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"

#include <algorithm>
#include <new>

namespace engine {

Scene* Scene::create()
{
    auto* scene = new (std::nothrow) Scene();
    if (scene != nullptr && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene()
{
    defaultCamera_ = Camera::create();
    if (defaultCamera_ != nullptr) {
        addChild(defaultCamera_);
    }
    projectionListener_ = getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* /*event*/) {
            if (defaultCamera_ != nullptr) {
                defaultCamera_->initDefault();
            }
        });
    if (projectionListener_ != nullptr) {
        projectionListener_->retain();
    }
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    if (projectionListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(projectionListener_);
        projectionListener_->release();
    }
}

bool Scene::init()
{
    setContentSize(director_->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

void Scene::removeAllChildren()
{
    if (defaultCamera_ != nullptr) {
        defaultCamera_->retain();
    }
    removeAllChildrenWithCleanup(true);
    if (defaultCamera_ != nullptr) {
        addChild(defaultCamera_);
        defaultCamera_->release();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (cameraOrderDirty_) {
        std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        cameraOrderDirty_ = false;
    }
    return cameras_;
}

void Scene::stepPhysicsAndNavigation(float /*deltaTime*/) {}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    renderWithEyes(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::renderWithEyes(Renderer* renderer, const Mat4* /*eyeTransforms*/,
                           const Mat4* /*eyeProjections*/, unsigned int count)
{
    const Mat4& transform = getNodeToParentTransform();
    // A copy: a node may add or remove a camera while the scene is visited.
    const std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        for (unsigned int eye = 0; eye < count; ++eye) {
            director_->pushProjectionMatrix(eye);
            director_->loadProjectionMatrix(camera->getViewProjectionMatrix(), eye);
        }
        visit(renderer, transform, 0);
        renderer->render();
        for (unsigned int eye = 0; eye < count; ++eye) {
            director_->popProjectionMatrix(eye);
        }
    }
    Camera::setVisitingCamera(nullptr);
}

}  // namespace engine
