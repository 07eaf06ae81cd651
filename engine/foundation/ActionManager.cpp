#include "engine/foundation/ActionManager.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() = default;

// With no action system yet there is never an action to remove, pause, resume or step.
void ActionManager::removeAllActionsFromTarget(Node* /*target*/) {}

void ActionManager::pauseTarget(Node* /*target*/) {}

void ActionManager::resumeTarget(Node* /*target*/) {}

void ActionManager::update(float /*dt*/) {}

}  // namespace engine
