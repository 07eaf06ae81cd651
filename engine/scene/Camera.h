#pragma once

#include "engine/foundation/Mat4.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine {

class Scene;

// Supplies the projection and view a scene is rendered with, and the flag that node camera
// masks are matched against. Every scene has a default camera with flag 1.
class Camera : public Node {
public:
    enum class Type : int32_t {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // The flag of every scene's default camera.
    static constexpr int kDefaultCameraFlag = 1;

    static Camera* create();

    // Projection and view from the director's projection and window size.
    bool initDefault();

    // The camera whose pass is being rendered or dispatched; null otherwise.
    static Camera* getVisitingCamera();
    static void setVisitingCamera(Camera* camera);
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();

    int getCameraFlag() const { return cameraFlag_; }
    void setCameraFlag(int flag) { cameraFlag_ = flag; }
    int8_t getDepth() const { return depth_; }
    void setDepth(int8_t depth);
    // Cameras render in ascending order of this value.
    int getRenderOrder() const;
    Type getType() const { return type_; }

    const Mat4& getProjectionMatrix() const { return projection_; }
    const Mat4& getViewMatrix() const { return view_; }
    const Mat4& getViewProjectionMatrix() const;

    void setScene(Scene* scene);
    Scene* getCameraScene() const { return scene_; }

    void onEnter() override;
    void onExit() override;

protected:
    Camera();
    ~Camera() override;

private:
    // No frame buffer in this system: every camera renders to the screen.
    static constexpr int kScreenRenderOrderBase = 127 * 256;

    Scene* scene_ = nullptr;  // weak: the scene's tree holds this camera
    Mat4 projection_;
    Mat4 view_;
    mutable Mat4 viewProjection_;
    mutable bool viewProjectionDirty_ = true;
    Type type_ = Type::ORTHOGRAPHIC;
    int cameraFlag_ = kDefaultCameraFlag;
    int8_t depth_ = -1;
};

}  // namespace engine
