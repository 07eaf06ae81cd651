#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that stands in for the outgoing and the incoming scene while the screen changes
// from one to the other: it draws both, drives their enter and exit calls itself (the
// director leaves them to it), keeps input off meanwhile, and at the end hands the incoming
// scene to the director.
//
// It does all that only while it stands in for them: from an enter as the director's
// running scene. One a caller enters any other way (added as a child of a running node)
// would act on the director's running scene from inside it, stop it and draw it within
// itself; such a transition leaves both scenes alone and draws neither.
class TransitionScene : public Scene {
public:
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Resets both scenes and replaces this transition by the incoming scene on the next tick.
    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    // False for a null incoming scene or one that is already running: the transition would
    // hand the director the scene it replaces.
    bool initWithDuration(float duration, Scene* scene);
    virtual void sceneOrder();

    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained
    float duration_ = 0.0f;      // seconds
    bool isInSceneOnTop_ = false;
    bool isSendCleanupToScene_ = false;  // the director's cleanup-on-switch when handed over
    bool handedOver_ = false;            // the incoming scene was given to the director
    bool standsIn_ = false;  // entered as the director's running scene; see the class comment

private:
    void setNewScene(float dt);
    // Whether the incoming scene is the one the director runs as this transition goes.
    bool inSceneTakesOver() const;
};

}  // namespace engine
