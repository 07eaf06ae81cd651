#pragma once

#include "engine/foundation/Ref.h"

namespace engine {

class Action;
class Node;

// Runs the actions of every node; the director ticks it before any other per-frame update.
// Actions and their per-target table join this class with the action system.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target; nothing for a null action or target.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActionsFromTarget(Node* target);
    virtual void removeAction(Action* action);
    virtual void removeActionByTag(int tag, Node* target);
    // The first action of the target with the tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // Steps every running action by dt seconds.
    virtual void update(float dt);
};

}  // namespace engine
