/*
 * Implements the render host by forwarding each query to the Director or to its Configuration, and
 * falls back to the RenderHost base whenever no Director instance exists. Each method fetches the
 * Director afresh through director(), and the class keeps no state of its own. The camera methods
 * work from whichever camera is visiting at the moment of the call. pushIdentityMatrices and
 * popMatrices work as a pair: the first saves and clears both matrix stacks, and the second
 * restores them in reverse order.
 */
#include "engine/runtime/DirectorRenderHost.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/Vec4.h"
#include "engine/platform/GLExtensions.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

Director* director()
{
    return Director::getInstanceIfExists();
}

Configuration* configuration()
{
    // The Configuration is consulted only while a Director exists, so every capability query below
    // falls back to the base class until one does.
    return director() != nullptr ? Configuration::getInstance() : nullptr;
}

}  // namespace

bool DirectorRenderHost::supportsShareableVAO() const
{
    // Both the extension and its entry points: a context without them draws through buffers.
    Configuration* config = configuration();
    return config != nullptr ? config->supportsShareableVAO() && glExtensions().hasVertexArrays()
                             : RenderHost::supportsShareableVAO();
}

bool DirectorRenderHost::supportsMapBuffer() const
{
    Configuration* config = configuration();
    // Unlike the other queries, this has no base fallback: the extension is always required. With
    // a Configuration, both it and the extension must agree. Without one, the extension alone
    // decides.
    return (config == nullptr || config->supportsMapBuffer()) && glExtensions().hasMapBuffer();
}

bool DirectorRenderHost::supportsPVRTC() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->supportsPVRTC() : RenderHost::supportsPVRTC();
}

bool DirectorRenderHost::supportsATITC() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->supportsATITC() : RenderHost::supportsATITC();
}

int DirectorRenderHost::getMaxTextureSize() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->getMaxTextureSize() : RenderHost::getMaxTextureSize();
}

int DirectorRenderHost::getMaxDirectionalLights() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->getMaxSupportDirLightInShader()
                             : RenderHost::getMaxDirectionalLights();
}

int DirectorRenderHost::getMaxPointLights() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->getMaxSupportPointLightInShader()
                             : RenderHost::getMaxPointLights();
}

int DirectorRenderHost::getMaxSpotLights() const
{
    Configuration* config = configuration();
    return config != nullptr ? config->getMaxSupportSpotLightInShader()
                             : RenderHost::getMaxSpotLights();
}

float DirectorRenderHost::getContentScaleFactor() const
{
    Director* d = director();
    return d != nullptr ? d->getContentScaleFactor() : RenderHost::getContentScaleFactor();
}

float DirectorRenderHost::getAnimationInterval() const
{
    Director* d = director();
    return d != nullptr ? d->getAnimationInterval() : RenderHost::getAnimationInterval();
}

unsigned DirectorRenderHost::getTotalFrames() const
{
    Director* d = director();
    return d != nullptr ? d->getTotalFrames() : RenderHost::getTotalFrames();
}

void DirectorRenderHost::resetMatrixStack()
{
    if (Director* d = director()) {
        d->resetMatrixStack();
    } else {
        RenderHost::resetMatrixStack();
    }
}

const Mat4& DirectorRenderHost::getModelViewMatrix() const
{
    Director* d = director();
    return d != nullptr ? d->getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW)
                        : RenderHost::getModelViewMatrix();
}

size_t DirectorRenderHost::getProjectionMatrixStackSize() const
{
    Director* d = director();
    return d != nullptr ? d->getProjectionMatrixStackSize()
                        : RenderHost::getProjectionMatrixStackSize();
}

const Mat4& DirectorRenderHost::getProjectionMatrix(size_t index) const
{
    Director* d = director();
    return d != nullptr ? d->getProjectionMatrix(index) : RenderHost::getProjectionMatrix(index);
}

void DirectorRenderHost::pushIdentityMatrices()
{
    Director* d = director();
    if (d == nullptr) {
        RenderHost::pushIdentityMatrices();
        return;
    }
    // Each stack is pushed before it is loaded with identity, so the caller's matrices are saved
    // and can be restored. Modelview goes first and projection second.
    for (MatrixStackType type :
         {MatrixStackType::MATRIX_STACK_MODELVIEW, MatrixStackType::MATRIX_STACK_PROJECTION}) {
        d->pushMatrix(type);
        d->loadIdentityMatrix(type);
    }
}

void DirectorRenderHost::popMatrices()
{
    Director* d = director();
    if (d == nullptr) {
        RenderHost::popMatrices();
        return;
    }
    // Pops in the reverse order of pushIdentityMatrices, so the projection stack is restored
    // first.
    d->popMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
    d->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

Renderer* DirectorRenderHost::getRenderer() const
{
    Director* d = director();
    return d != nullptr ? d->getRenderer() : RenderHost::getRenderer();
}

Scheduler* DirectorRenderHost::getScheduler() const
{
    Director* d = director();
    return d != nullptr ? d->getScheduler() : RenderHost::getScheduler();
}

void DirectorRenderHost::addCustomEventListener(const std::string& name,
                                                std::function<void()> callback)
{
    Director* d = director();
    // With no Director or no dispatcher, the listener is dropped silently and the callback never
    // runs.
    if (d == nullptr || d->getEventDispatcher() == nullptr) {
        return;
    }
    EventListenerCustom* listener =
        EventListenerCustom::create(name, [callback](EventCustom*) { callback(); });
    if (listener != nullptr) {
        // The listener is registered with the fixed priority -1 instead of being attached to a
        // node.
        d->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    }
}

bool DirectorRenderHost::getDepthInVisitingCamera(const Mat4& transform, float* depth) const
{
    Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr) {
        return false;
    }
    // Distance along the view axis of the transform's origin, in front of the camera.
    Vec3 inView;
    // Elements 12 to 14 of the matrix hold its translation, and w = 1 makes it a point. Example:
    // with a camera at the origin looking down -z and a transform origin at z = -5, view z is -5
    // and depth is 5.
    camera->getViewMatrix().transformVector(transform.m[12], transform.m[13], transform.m[14], 1.0f,
                                            &inView);
    *depth = -inView.z;
    return true;
}

bool DirectorRenderHost::isDefaultCameraVisiting() const
{
    Director* d = director();
    Scene* scene = d != nullptr ? d->getRunningScene() : nullptr;
    // This is false when there is no Director or no running scene. Otherwise it compares camera
    // pointers.
    return scene != nullptr && Camera::getVisitingCamera() == scene->getDefaultCamera();
}

Vec2 DirectorRenderHost::projectWithVisitingCamera(const Vec3& point) const
{
    Camera* camera = Camera::getVisitingCamera();
    Director* d = director();
    if (camera == nullptr || d == nullptr) {
        return RenderHost::projectWithVisitingCamera(point);
    }
    // w = 1 so that the view-projection's translation applies to the point.
    Vec4 clip(point.x, point.y, point.z, 1.0f);
    camera->getViewProjectionMatrix().transformVector(&clip);
    // A zero w would make the perspective divide below divide by zero, so the point's own x and y
    // are returned unprojected.
    if (clip.w == 0.0f) {
        return Vec2(point.x, point.y);
    }
    const Size& size = d->getWinSize();
    // Maps normalized device coordinates from the range -1..1 to 0..window size. Example: with a
    // width of 960, NDC x of 0 gives (0 + 1) * 0.5 * 960 = 480.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * size.width,
                (clip.y / clip.w + 1.0f) * 0.5f * size.height);
}

Rect DirectorRenderHost::getVisibleRect() const
{
    Director* d = director();
    // The rect is built from the Director's visible origin and visible size, not from the full
    // window size.
    return d != nullptr ? Rect(d->getVisibleOrigin(), d->getVisibleSize())
                        : RenderHost::getVisibleRect();
}

}  // namespace engine
