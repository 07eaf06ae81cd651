#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// A scene that carries the outgoing and the incoming scene while it runs; the director lets
// it drive their enter and exit calls itself.
class TransitionScene : public Scene {
protected:
    TransitionScene() = default;
    ~TransitionScene() override = default;
};

}  // namespace engine
