/*
 * Root node that owns a default camera, keeps it through removeAllChildren and reinitialises it on
 * projection changes through a retained listener. An optional 2D physics world, held by
 * unique_ptr, and a 3D world and nav mesh, held by reference count, are stepped in
 * stepPhysicsAndNavigation. Rendering walks the cameras in render order, and for each one sets the
 * eye projections, visits the tree, flushes the renderer and restores; an optional physics debug
 * pass follows.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneHooks.h"

namespace engine {

namespace {

// The new value is retained before the old is released, so assigning the object already held never
// drops its last reference; either side may be null.
template <class T>
void replaceRetained(T** slot, T* value)
{
    if (value != nullptr) {
        value->retain();
    }
    if (*slot != nullptr) {
        (*slot)->release();
    }
    *slot = value;
}

}  // namespace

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
    ignoreAnchorPointForPosition_ = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
    // The scene holds its default camera as well as its children do: a caller may take every
    // child out, and the scene still names, re-adds and re-projects the camera.
    defaultCamera_ = Camera::create();
    if (defaultCamera_ != nullptr) {
        defaultCamera_->retain();
        addChild(defaultCamera_);
    }
    // The lambda captures this; the destructor removes the listener, so it cannot fire on a
    // destroyed scene.
    projectionListener_ = getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* /*event*/) {
            if (defaultCamera_ != nullptr) {
                defaultCamera_->initDefault();
            }
        });
    if (projectionListener_ != nullptr) {
        projectionListener_->retain();
    }
    // Clears any camera left set from an earlier visit.
    Camera::setVisitingCamera(nullptr);
}

Scene::~Scene()
{
    replaceRetained<Physics3DWorld>(&physics3DWorld_, nullptr);
    replaceRetained<Camera>(&physics3DDebugCamera_, nullptr);
    replaceRetained<NavMesh>(&navMesh_, nullptr);
    if (projectionListener_ != nullptr) {
        getEventDispatcher()->removeEventListener(projectionListener_);
        projectionListener_->release();
    }
    physicsWorld_.reset();
    replaceRetained<Camera>(&defaultCamera_, nullptr);
}

bool Scene::init()
{
    // The scene is sized to the window; init cannot fail.
    setContentSize(director_->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", getTag());
}

void Scene::removeAllChildren()
{
    // An extra reference keeps the camera alive through the removal; it is re-added only if the
    // removal left it without a parent.
    Camera* camera = defaultCamera_;
    if (camera != nullptr) {
        camera->retain();
    }
    removeAllChildrenWithCleanup(true);
    if (camera != nullptr) {
        if (camera->getParent() == nullptr) {
            addChild(camera);
        }
        camera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (cameraOrderDirty_) {
        // Stable, so cameras with equal render order keep their insertion order; the sort runs
        // only after the order is marked dirty.
        std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        cameraOrderDirty_ = false;
    }
    return cameras_;
}

// ---- optional worlds

void Scene::setPhysicsWorld(std::unique_ptr<PhysicsWorld> world)
{
    physicsWorld_ = std::move(world);
}

void Scene::setPhysics3DWorld(Physics3DWorld* world, Camera* debugCamera)
{
    replaceRetained(&physics3DWorld_, world);
    replaceRetained(&physics3DDebugCamera_, debugCamera);
}

void Scene::setNavMesh(NavMesh* navMesh, Camera* debugCamera)
{
    replaceRetained(&navMesh_, navMesh);
    // The nav mesh debug camera is stored without a retain, unlike the 3D physics debug camera.
    navMeshDebugCamera_ = debugCamera;
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // The 2D world steps here only when set to auto-step.
    if (physicsWorld_ != nullptr && physicsWorld_->isAutoStep()) {
        physicsWorld_->update(deltaTime);
    }
    // A world's step may give the scene another world or none: each is held while it steps,
    // and the next is read afresh.
    if (physics3DWorld_ != nullptr) {
        RefHold hold(physics3DWorld_);
        physics3DWorld_->stepSimulate(deltaTime);
    }
    if (navMesh_ != nullptr) {
        RefHold hold(navMesh_);
        navMesh_->update(deltaTime);
    }
}

// ---- rendering

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    renderWithEyes(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::beginCameraPass(Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                            unsigned int count)
{
    for (unsigned int eye = 0; eye < count; ++eye) {
        if (eyeProjections != nullptr) {
            // The additional projection is the eye's projection times the inverse of the camera's
            // own.
            Mat4 inverseProjection;
            camera->getProjectionMatrix().getInversed(&inverseProjection);
            Mat4 additional;
            Mat4::multiply(eyeProjections[eye], inverseProjection, &additional);
            camera->setAdditionalProjection(additional);
        }
        if (eyeTransforms != nullptr) {
            Mat4 inverseEye;
            eyeTransforms[eye].getInversed(&inverseEye);
            camera->setAdditionalTransform(&inverseEye);
        }
        // One push per eye, matched by endCameraPass popping the same count.
        director_->pushProjectionMatrix(eye);
        director_->loadProjectionMatrix(camera->getViewProjectionMatrix(), eye);
    }
    camera->apply();
    camera->clearBackground();
}

void Scene::endCameraPass(Camera* camera, unsigned int count)
{
    camera->restore();
    for (unsigned int eye = 0; eye < count; ++eye) {
        director_->popProjectionMatrix(eye);
    }
}

void Scene::renderWithEyes(Renderer* renderer, const Mat4* eyeTransforms,
                           const Mat4* eyeProjections, unsigned int count)
{
    const Mat4& transform = getNodeToParentTransform();
    Camera* passDefaultCamera = nullptr;
    // A held copy: a node may add or remove a camera while the scene is visited. A camera
    // taken out of the scene before its turn is skipped; one taken out during its own pass
    // ends that pass.
    Vector<Camera*> cameras;
    for (Camera* camera : getCameras()) {
        cameras.pushBack(camera);
    }
    for (Camera* camera : cameras) {
        // Skips cameras now attached to another scene or hidden.
        if (camera->getCameraScene() != this || !camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        // The last visible default-flag camera becomes the fallback for the physics debug pass.
        if (camera->getCameraFlag() == Camera::kDefaultCameraFlag) {
            passDefaultCamera = camera;
        }
        beginCameraPass(camera, eyeTransforms, eyeProjections, count);
        visit(renderer, transform, 0);
        if (navMesh_ != nullptr && navMeshDebugCamera_ == camera) {
            RefHold hold(navMesh_);
            navMesh_->debugDraw(renderer);
        }
        // Flushed per camera, so its commands draw before its projections are popped.
        renderer->render();
        endCameraPass(camera, count);
    }
    if (physics3DWorld_ != nullptr && physics3DWorld_->isDebugDrawEnabled()) {
        // The set debug camera wins; with none and no default camera visited, no debug drawing
        // happens.
        Camera* camera =
            physics3DDebugCamera_ != nullptr ? physics3DDebugCamera_ : passDefaultCamera;
        if (camera != nullptr) {
            RefHold holdCamera(camera);
            RefHold holdWorld(physics3DWorld_);
            Camera::setVisitingCamera(camera);
            beginCameraPass(camera, eyeTransforms, eyeProjections, count);
            physics3DWorld_->debugDraw(renderer);
            renderer->render();
            endCameraPass(camera, count);
        }
    }
    // Cleared so no camera stays set as visiting after rendering.
    Camera::setVisitingCamera(nullptr);
}

}  // namespace engine
