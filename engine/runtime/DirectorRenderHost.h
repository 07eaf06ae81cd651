#pragma once

#include "engine/renderer/RenderHost.h"

namespace engine {

// The host the drawing code uses by default: the Director's matrix stacks, clock, content
// scale, renderer, scheduler and running scene, and the configuration's GPU capabilities.
// While no Director exists it answers as the standalone base does.
class DirectorRenderHost : public RenderHost {
public:
    bool supportsShareableVAO() const override;
    bool supportsMapBuffer() const override;
    bool supportsPVRTC() const override;
    bool supportsATITC() const override;
    int getMaxTextureSize() const override;
    int getMaxDirectionalLights() const override;
    int getMaxPointLights() const override;
    int getMaxSpotLights() const override;

    float getContentScaleFactor() const override;
    float getAnimationInterval() const override;
    unsigned getTotalFrames() const override;
    void resetMatrixStack() override;
    const Mat4& getModelViewMatrix() const override;
    size_t getProjectionMatrixStackSize() const override;
    const Mat4& getProjectionMatrix(size_t index) const override;
    void pushIdentityMatrices() override;
    void popMatrices() override;
    Renderer* getRenderer() const override;
    Scheduler* getScheduler() const override;
    void addCustomEventListener(const std::string& name, std::function<void()> callback) override;

    bool getDepthInVisitingCamera(const Mat4& transform, float* depth) const override;
    bool isDefaultCameraVisiting() const override;
    Vec2 projectWithVisitingCamera(const Vec3& point) const override;
    Rect getVisibleRect() const override;
};

}  // namespace engine
