#pragma once

#include <cstdint>

#include "engine/foundation/Mat4.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"
#include "engine/scene/Node.h"

namespace engine {

class Camera;
class Scene;

// Draws a camera's background before its pass.
class CameraBackgroundBrush : public Ref {
public:
    virtual void drawBackground(Camera* camera) = 0;
};

// Supplies the projection, view and viewport a scene is rendered with, and the flag that node
// camera masks are matched against. Every scene has a default camera with flag 1. The view
// follows the camera's place in the tree: it is the inverse of its world transform.
class Camera : public Node {
public:
    enum class Type : int32_t {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2,
    };

    // The flag of every scene's default camera.
    static constexpr int kDefaultCameraFlag = 1;

    static Camera* create();

    // Projection and placement from the director's projection and window size.
    bool initDefault();

    // The camera whose pass is being rendered or dispatched; null otherwise.
    // Read for every node of every frame, hence inline.
    static Camera* getVisitingCamera() { return visitingCamera_; }
    static void setVisitingCamera(Camera* camera) { visitingCamera_ = camera; }
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();
    // Where cameras without a frame buffer draw, in frame pixels (left, bottom, width,
    // height); the GL view sets it with its own viewport.
    static void setDefaultViewport(float left, float bottom, float width, float height);
    static const Rect& getDefaultViewport();

    int getCameraFlag() const { return cameraFlag_; }
    void setCameraFlag(int flag) { cameraFlag_ = flag; }
    int8_t getDepth() const { return depth_; }
    void setDepth(int8_t depth);
    // Cameras render in ascending order of this value.
    int getRenderOrder() const;
    Type getType() const { return type_; }

    // Turns the camera so that it looks from its position at the target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    const Mat4& getProjectionMatrix() const { return projection_; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // projection = mat x projection.
    void setAdditionalProjection(const Mat4& mat);
    // The distance in front of the camera of the transform's origin.
    float getDepthInView(const Mat4& transform) const;

    // World point to window point (origin bottom-left, points) and back; the window point's z
    // is a depth from 0 (near) to 1 (far).
    Vec2 projectGL(const Vec3& worldPoint) const;
    Vec3 unprojectGL(const Vec3& windowPoint) const;

    void setScene(Scene* scene);
    Scene* getCameraScene() const { return scene_; }

    // Every camera renders to the screen: there are no off-screen targets in this program.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return clearBrush_; }

    // Around a pass: sets the screen viewport (saving GL's), draws the background, puts GL's
    // viewport back.
    void apply();
    void clearBackground();
    void restore();
    bool isViewProjectionUpdated() const { return viewProjectionUpdated_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Camera();
    ~Camera() override;

private:
    inline static Camera* visitingCamera_ = nullptr;  // weak: set only while a camera pass runs

    // The render order of a camera that draws to the screen, before its depth is added.
    static constexpr int kScreenRenderOrderBase = 127 * 256;

    Scene* scene_ = nullptr;  // weak: the scene's tree holds this camera
    Mat4 projection_;
    mutable Mat4 view_;
    mutable Mat4 viewInverse_;
    mutable Mat4 viewProjection_;
    // The node transform generation view_ was last checked at; none before the first check.
    mutable uint64_t viewGeneration_ = UINT64_MAX;
    Type type_ = Type::ORTHOGRAPHIC;
    float fieldOfView_ = 0.0f;  // degrees; perspective only
    float zoomX_ = 0.0f;        // points; orthographic only
    float zoomY_ = 0.0f;        // points; orthographic only
    float aspectRatio_ = 0.0f;  // perspective only
    float nearPlane_ = 0.0f;    // points
    float farPlane_ = 0.0f;     // points
    mutable bool viewProjectionDirty_ = true;
    bool viewProjectionUpdated_ = false;
    int cameraFlag_ = kDefaultCameraFlag;
    int8_t depth_ = -1;
    CameraBackgroundBrush* clearBrush_ = nullptr;  // retained
    int savedViewport_[4] = {0, 0, 0, 0};          // pixels
};

// Casts a ray through the screen point with the camera, meets it with the local z = 0 plane
// of the node whose world-to-node transform is given, and tests the rectangle there. The
// meeting point goes to hitPoint when it is not null.
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec3* hitPoint);

}  // namespace engine
