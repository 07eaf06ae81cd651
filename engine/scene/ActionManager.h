#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "engine/foundation/Ref.h"
#include "engine/foundation/Vector.h"

namespace engine {

class Action;
class Node;
struct RefArray;

// Runs the actions of every node: per target, the running actions in the order they were
// added, stepped once per frame (targets in the order they first received an action), with
// finished actions stopped and dropped. Actions may add and remove actions, their own
// included, while they are stepped. The director ticks it before any other per-frame update.
// Main thread only.
class ActionManager : public Ref {
public:
    // Slots of a target's first action list; it doubles when full.
    static constexpr int64_t kActionListCapacity = 4;

    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target at once; the paused flag applies to a target that has
    // no actions yet. An action that is already running (here or on another target) is
    // refused: clone it instead.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    virtual void removeAllActionsFromTarget(Node* target);
    virtual void removeAction(Action* action);
    // The first action with the tag that was started on the target.
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Every action of the target that shares a bit with the flags.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    // The first action of the target with the tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    // Paused actions count too.
    virtual int64_t getNumberOfRunningActionsInTarget(const Node* target) const;
    virtual int64_t getNumberOfRunningActions() const;
    virtual int64_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // Pauses every target not yet paused and returns those targets in list order.
    virtual Vector<Node*> pauseAllRunningActions();
    virtual void resumeTargets(const Vector<Node*>& targets);
    // Steps every running action by dt seconds.
    virtual void update(float dt);
    // True when some target that is not paused has an action: the next update changes things.
    bool hasActionsToStep() const;

private:
    struct HashElement {
        RefArray* actions;      // owned; one reference per running action
        Node* target;           // retained
        int64_t actionIndex;    // the action being stepped
        Action* currentAction;  // weak: held by actions, or by an extra reference once salvaged
        bool currentActionSalvaged;  // removed during its own step; released after it
        bool paused;
    };
    using Elements = std::list<HashElement>;

    HashElement* findElement(const Node* target) const;
    // The bodies of removeAllActions and removeAllActionsFromTarget, without holding the
    // manager, so that its destructor can use them.
    void removeEveryAction();
    void removeActionsOfTarget(Node* target);
    void removeActionAtIndex(int64_t index, HashElement* element);
    // The element of a target left without actions goes, at the end of its turn when it is
    // the one being updated.
    void deleteElementIfEmpty(Node* target);
    // Unlinks the element at once; its target and remaining actions are let go when no walk
    // is running, so their destructors never meet a half-walked list.
    void deleteHashElement(HashElement* element);
    void freeDeletedElements();

    Elements elements_;  // in first-action order
    std::unordered_map<const Node*, Elements::iterator> table_;
    Elements deleted_;                      // unlinked, waiting to let go of their references
    HashElement* currentTarget_ = nullptr;  // the element being updated
    bool currentTargetSalvaged_ = false;    // it lost its actions during its own turn
    bool updating_ = false;
};

}  // namespace engine
