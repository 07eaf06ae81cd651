#include "engine/scene/ActionManager.h"

#include <iterator>
#include <vector>

#include "engine/foundation/Action.h"
#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/RefArray.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Not through the public calls: they hold the manager, which is already going.
    removeEveryAction();
    freeDeletedElements();
}

ActionManager::HashElement* ActionManager::findElement(const Node* target) const
{
    auto found = table_.find(target);
    return found == table_.end() ? nullptr : &*found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (action == nullptr || target == nullptr) {
        return;
    }
    // One action object has one set of progress fields; a second run would corrupt the first.
    HashElement* owner = findElement(action->getStartTarget());
    if (owner != nullptr && refArrayContains(owner->actions, action)) {
        log("ActionManager::addAction: action %p is already running; clone it to run it again",
            static_cast<void*>(action));
        return;
    }
    HashElement* element = findElement(target);
    if (element == nullptr) {
        RefArray* actions = refArrayNew(kActionListCapacity);
        if (actions == nullptr) {
            log("ActionManager::addAction: cannot allocate the action list of %p",
                static_cast<void*>(target));
            return;
        }
        target->retain();
        elements_.push_back(HashElement{actions, target, 0, nullptr, false, paused});
        table_.emplace(target, std::prev(elements_.end()));
        element = &elements_.back();
    }
    if (element->actions->count == element->actions->capacity &&
        !refArrayDoubleCapacity(element->actions)) {
        log("ActionManager::addAction: cannot grow the action list of %p",
            static_cast<void*>(target));
        return;
    }
    refArrayAppend(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    // A destructor reached from a release may let go of the manager's last reference.
    RefHold hold(this);
    removeEveryAction();
}

void ActionManager::removeEveryAction()
{
    // Targets are collected first: removals run destructors that may change the table.
    Vector<Node*> targets;
    for (const HashElement& element : elements_) {
        targets.pushBack(element.target);
    }
    for (Node* target : targets) {
        removeActionsOfTarget(target);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    RefHold hold(this);
    removeActionsOfTarget(target);
}

void ActionManager::removeActionsOfTarget(Node* target)
{
    HashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    RefHold targetHold(target);
    if (refArrayContains(element->actions, element->currentAction) &&
        !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    // Taken out first and let go of after: a destructor run by a release may stop this
    // target's actions again, which frees the list when the element goes.
    std::vector<Ref*> taken(element->actions->items,
                            element->actions->items + element->actions->count);
    element->actions->count = 0;
    for (auto action = taken.rbegin(); action != taken.rend(); ++action) {
        if (*action != nullptr) {
            (*action)->release();
        }
    }
    deleteElementIfEmpty(target);
}

void ActionManager::removeAction(Action* action)
{
    if (action == nullptr) {
        return;
    }
    RefHold hold(this);
    HashElement* element = findElement(action->getStartTarget());
    if (element == nullptr) {
        return;
    }
    const int64_t index = refArrayIndexOf(element->actions, action);
    if (index != -1) {
        removeActionAtIndex(index, element);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    HashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    RefHold hold(this);
    for (int64_t i = 0; i < element->actions->count; ++i) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    HashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    RefHold hold(this);
    // The element may go with its last action; the scan stops when it is no longer there.
    for (int64_t i = 0; findElement(target) == element && i < element->actions->count;) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(i, element);
        } else {
            ++i;
        }
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    if (flags == 0) {
        return;
    }
    HashElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    RefHold hold(this);
    for (int64_t i = 0; findElement(target) == element && i < element->actions->count;) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if ((action->getFlags() & flags) != 0 && action->getStartTarget() == target) {
            removeActionAtIndex(i, element);
        } else {
            ++i;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const HashElement* element = findElement(target);
    if (element == nullptr) {
        return nullptr;
    }
    for (int64_t i = 0; i < element->actions->count; ++i) {
        auto* action = static_cast<Action*>(element->actions->items[i]);
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

int64_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const HashElement* element = findElement(target);
    return element == nullptr ? 0 : element->actions->count;
}

int64_t ActionManager::getNumberOfRunningActions() const
{
    int64_t count = 0;
    for (const HashElement& element : elements_) {
        count += element.actions->count;
    }
    return count;
}

bool ActionManager::hasActionsToStep() const
{
    for (const HashElement& element : elements_) {
        if (!element.paused && element.actions->count > 0) {
            return true;
        }
    }
    return false;
}

int64_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const
{
    const HashElement* element = findElement(target);
    if (element == nullptr) {
        return 0;
    }
    int64_t count = 0;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        if (static_cast<Action*>(element->actions->items[i])->getTag() == tag) {
            ++count;
        }
    }
    return count;
}

void ActionManager::pauseTarget(Node* target)
{
    HashElement* element = findElement(target);
    if (element != nullptr) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    HashElement* element = findElement(target);
    if (element != nullptr) {
        element->paused = false;
    }
}

Vector<Node*> ActionManager::pauseAllRunningActions()
{
    Vector<Node*> paused;
    for (HashElement& element : elements_) {
        if (!element.paused) {
            element.paused = true;
            paused.pushBack(element.target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets)
{
    for (Node* target : targets) {
        resumeTarget(target);
    }
}

void ActionManager::removeActionAtIndex(int64_t index, HashElement* element)
{
    auto* action = static_cast<Action*>(element->actions->items[index]);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // The walk drops this reference once the action's step has returned.
        action->retain();
        element->currentActionSalvaged = true;
    }
    if (element->actionIndex >= index) {
        --element->actionIndex;
    }
    Node* target = element->target;
    refArrayRemoveAt(element->actions, index, true);
    deleteElementIfEmpty(target);
}

void ActionManager::deleteElementIfEmpty(Node* target)
{
    // Looked up again: released actions' destructors may have removed the element.
    HashElement* element = findElement(target);
    if (element == nullptr || element->actions->count > 0) {
        return;
    }
    if (element == currentTarget_) {
        currentTargetSalvaged_ = true;
    } else {
        deleteHashElement(element);
    }
}

void ActionManager::deleteHashElement(HashElement* element)
{
    auto found = table_.find(element->target);
    if (found == table_.end()) {
        return;
    }
    deleted_.splice(deleted_.end(), elements_, found->second);
    table_.erase(found);
    if (!updating_) {
        freeDeletedElements();
    }
}

void ActionManager::freeDeletedElements()
{
    // Each record is taken off the list before its references go, so destructors that reach
    // this manager again find consistent lists.
    while (!deleted_.empty()) {
        HashElement element = deleted_.front();
        deleted_.pop_front();
        refArrayFree(element.actions);
        element.target->release();
    }
}

void ActionManager::update(float dt)
{
    if (updating_) {
        // A step asked from inside a step would walk the lists the outer walk is in.
        log("ActionManager::update: refused inside an update");
        return;
    }

    // Outermost when a caller steps the actions directly; within a frame the frame's call
    // encloses it.
    const OutermostCall step;
    // A step may let go of the manager's last reference (a node handed another manager).
    RefHold hold(this);
    updating_ = true;
    for (auto record = elements_.begin(); record != elements_.end();) {
        HashElement* element = &*record;
        currentTarget_ = element;
        currentTargetSalvaged_ = false;
        if (!element->paused) {
            // The count is read again each time: steps add and remove actions.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count;
                 ++element->actionIndex) {
                auto* action = static_cast<Action*>(element->actions->items[element->actionIndex]);
                element->currentAction = action;
                if (action == nullptr) {
                    continue;
                }
                element->currentActionSalvaged = false;
                action->step(dt);
                if (!element->currentActionSalvaged && action->isDone()) {
                    // Its stop may remove it too, which salvages it like a step would.
                    action->stop();
                    if (!element->currentActionSalvaged) {
                        // Cleared first, so that its removal does not salvage it.
                        element->currentAction = nullptr;
                        removeAction(action);
                    }
                }
                if (element->currentActionSalvaged) {
                    action->release();
                }
                element->currentAction = nullptr;
            }
        }
        // Taken only now: elements deleted during the steps are already unlinked.
        auto next = std::next(record);
        // A target that only this manager still holds is let go with its actions.
        if ((currentTargetSalvaged_ && element->actions->count == 0) ||
            element->target->getReferenceCount() == 1) {
            deleteHashElement(element);
        }
        record = next;
    }
    currentTarget_ = nullptr;
    updating_ = false;
    freeDeletedElements();
}

}  // namespace engine
