#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"

namespace engine {

class Renderer;
class Scheduler;

// What the drawing code takes from the frame driver and from the GPU description: matrix
// stacks, clock, content scale, the current renderer and scheduler, the visiting camera and
// the capabilities of the context. The base class answers on its own (one identity matrix
// per stack, scale 1, capabilities from the GL extension string once gathered); the Director
// installs a host that forwards to itself and its configuration, and tests install stand-ins.
class RenderHost {
public:
    virtual ~RenderHost() = default;

    // GPU capabilities.
    virtual bool supportsShareableVAO() const { return supportsVAO_; }
    virtual bool supportsMapBuffer() const { return true; }
    virtual bool supportsPVRTC() const { return supportsPVRTC_; }
    virtual bool supportsETC() const { return false; }
    virtual bool supportsS3TC() const { return false; }
    virtual bool supportsATITC() const { return supportsATITC_; }
    virtual int getMaxTextureSize() const { return maxTextureSize_; }
    virtual int getMaxDirectionalLights() const { return 1; }
    virtual int getMaxPointLights() const { return 1; }
    virtual int getMaxSpotLights() const { return 1; }

    // Frame driver.
    virtual float getContentScaleFactor() const { return contentScaleFactor_; }
    virtual float getAnimationInterval() const { return animationInterval_; }
    virtual unsigned getTotalFrames() const { return totalFrames_; }
    virtual void resetMatrixStack();
    virtual const Mat4& getModelViewMatrix() const { return modelView_.back(); }
    virtual size_t getProjectionMatrixStackSize() const { return 1; }
    virtual const Mat4& getProjectionMatrix(size_t index) const;
    // Push a copy of the top of both stacks and load the identity into both.
    virtual void pushIdentityMatrices();
    virtual void popMatrices();
    virtual Renderer* getRenderer() const { return renderer_; }
    virtual Scheduler* getScheduler() const { return scheduler_; }
    // Registers a callback for a named custom event of the frame driver's dispatcher.
    virtual void addCustomEventListener(const std::string& name, std::function<void()> callback);

    // Cameras: the depth of a transform in the visiting camera's view (false when no camera
    // is visiting); whether culling applies (the running scene's default camera is visiting);
    // a point projected to window coordinates by the visiting camera; the visible area.
    virtual bool getDepthInVisitingCamera(const Mat4& transform, float* depth) const;
    virtual bool isDefaultCameraVisiting() const { return false; }
    virtual Vec2 projectWithVisitingCamera(const Vec3& point) const;
    virtual Rect getVisibleRect() const { return Rect(); }

    // Reads the capabilities of the current context through the GL table.
    void gatherCapabilities();
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
    void loadProjectionMatrix(const Mat4& matrix) { projection_.back() = matrix; }
    void loadModelViewMatrix(const Mat4& matrix) { modelView_.back() = matrix; }

protected:
    bool supportsVAO_ = false;
    bool supportsPVRTC_ = false;
    bool supportsATITC_ = false;
    int maxTextureSize_ = 0;

private:
    float contentScaleFactor_ = 1.0f;
    float animationInterval_ = 1.0f / 60.0f;  // in seconds
    unsigned totalFrames_ = 0;
    std::vector<Mat4> modelView_{Mat4()};
    std::vector<Mat4> projection_{Mat4()};
    Renderer* renderer_ = nullptr;    // weak: set by whoever owns the renderer
    Scheduler* scheduler_ = nullptr;  // weak: set by whoever owns the scheduler
};

// The host in use; by default the one the frame driver installs as default (the Director's),
// standalone answers while there is none.
RenderHost& renderHost();
// Installs a host (null restores the default one) and returns the previous one.
RenderHost* setRenderHost(RenderHost* host);
// The host used while none is installed; it lives until exit.
void setDefaultRenderHost(RenderHost* host);

}  // namespace engine
