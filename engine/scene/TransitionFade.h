#pragma once

#include "engine/foundation/Color.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

// Fades the outgoing scene to a colour over the first half of the duration,
// swaps the scenes under the opaque colour, and fades the incoming scene in
// over the second half.
class TransitionFade : public TransitionScene {
public:
    // Tag of the colour layer while the fade runs.
    static constexpr int kSceneFadeTag = static_cast<int>(0xFADEFADEu);

    // Null when the incoming scene is null or already running.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    // Through black.
    static TransitionFade* create(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    ~TransitionFade() override = default;

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

private:
    Color4B color_;  // alpha 0: the layer starts clear
};

}  // namespace engine
