#include "engine/foundation/ActionManager.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

// With no action system yet there is never an action to add, remove, find, pause or step.
void ActionManager::addAction(Action* /*action*/, Node* /*target*/, bool /*paused*/) {}

void ActionManager::removeAllActionsFromTarget(Node* /*target*/) {}

void ActionManager::removeAction(Action* /*action*/) {}

void ActionManager::removeActionByTag(int /*tag*/, Node* /*target*/) {}

Action* ActionManager::getActionByTag(int /*tag*/, const Node* /*target*/) const
{
    return nullptr;
}

void ActionManager::pauseTarget(Node* /*target*/) {}

void ActionManager::resumeTarget(Node* /*target*/) {}

void ActionManager::update(float /*dt*/) {}

}  // namespace engine
