#pragma once

#include "engine/foundation/Ref.h"

namespace engine {

class Node;

// Runs the actions of every node; the director ticks it before any other per-frame update.
// Actions and their per-target table join this class with the action system.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Steps every running action by dt seconds.
    void update(float dt);
};

}  // namespace engine
