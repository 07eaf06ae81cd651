#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace engine {

class Camera;
class EventListenerCustom;

// The root of one screen. It renders itself once per visible camera; its default camera
// (flag 1) is created with it as its first child.
class Scene : public Node {
public:
    static Scene* create();

    std::string getDescription() const override;
    // Keeps the default camera.
    void removeAllChildren() override;
    bool init() override;

    // Cameras of this scene in render order.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return defaultCamera_; }
    void setCameraOrderDirty() { cameraOrderDirty_ = true; }

    // Called every frame by the director before drawing; the optional physics and navigation
    // worlds step here when a scene has them (none in this system).
    void stepPhysicsAndNavigation(float deltaTime);

    void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    void renderWithEyes(Renderer* renderer, const Mat4* eyeTransforms,
                        const Mat4* eyeProjections, unsigned int count);

protected:
    Scene();
    ~Scene() override;

private:
    friend class Camera;

    std::vector<Camera*> cameras_;  // weak: cameras live in this scene's tree
    Camera* defaultCamera_ = nullptr;  // weak: held as a child
    bool cameraOrderDirty_ = true;
    EventListenerCustom* projectionListener_ = nullptr;  // retained
};

}  // namespace engine
