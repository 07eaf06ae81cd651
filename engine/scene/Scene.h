#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Camera;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class PhysicsWorld;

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

    // Called every frame by the director before drawing: steps the optional physics and
    // navigation worlds that are present.
    void stepPhysicsAndNavigation(float deltaTime);

    // The optional worlds; none by default. The debug cameras choose which pass draws the
    // debug geometry (null: the default camera's pass for the 3D physics world).
    void setPhysicsWorld(std::unique_ptr<PhysicsWorld> world);
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_.get(); }
    void setPhysics3DWorld(Physics3DWorld* world, Camera* debugCamera);
    Physics3DWorld* getPhysics3DWorld() const { return physics3DWorld_; }
    void setNavMesh(NavMesh* navMesh, Camera* debugCamera);
    NavMesh* getNavMesh() const { return navMesh_; }

    // One pass per visible camera, with the identity or the given eye transform.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform,
                        const Mat4* eyeProjection = nullptr);
    virtual void renderWithEyes(Renderer* renderer, const Mat4* eyeTransforms,
                                const Mat4* eyeProjections, unsigned int count);

protected:
    Scene();
    ~Scene() override;

private:
    friend class Camera;

    // Steps c, d and the projection pops of a camera pass, shared with the debug pass.
    void beginCameraPass(Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                         unsigned int count);
    void endCameraPass(Camera* camera, unsigned int count);

    std::vector<Camera*> cameras_;     // weak: cameras live in this scene's tree
    Camera* defaultCamera_ = nullptr;  // retained, and a child while the caller leaves it there
    bool cameraOrderDirty_ = true;
    EventListenerCustom* projectionListener_ = nullptr;  // retained
    std::unique_ptr<PhysicsWorld> physicsWorld_;         // owned
    Physics3DWorld* physics3DWorld_ = nullptr;           // retained
    Camera* physics3DDebugCamera_ = nullptr;             // retained
    NavMesh* navMesh_ = nullptr;                         // retained
    Camera* navMeshDebugCamera_ = nullptr;               // weak: a camera of this scene's tree
};

}  // namespace engine
