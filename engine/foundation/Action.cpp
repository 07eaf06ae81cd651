/*
 * Supplies the default behaviour every action starts from: no copy, no reverse, done at once, and
 * step and update that change nothing. ExtraAction is the do-nothing action, made only through
 * create and autoreleased; its copy and its reverse are fresh instances.
 */
#include "engine/foundation/Action.h"

#include <new>

#include "engine/foundation/ScriptEngineManager.h"
#include "engine/foundation/StringUtils.h"

namespace engine {

// Keeps the script type the script engine manager reports when the action is built.
Action::Action() : scriptType_(ScriptEngineManager::getScriptType()) {}

Action::~Action() = default;

std::string Action::description() const
{
    return StringUtils::format("<Action | Tag = %d", tag_);
}

Action* Action::clone() const
{
    return nullptr;
}

Action* Action::reverse() const
{
    return nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    // Both targets start as the node. stop clears only target_, so getStartTarget still names the
    // node afterwards.
    startTarget_ = target;
    target_ = target;
}

void Action::stop()
{
    target_ = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*progress*/) {}

// ---- ExtraAction

ExtraAction* ExtraAction::create()
{
    // On allocation failure create returns null instead of throwing.
    auto* action = new (std::nothrow) ExtraAction();
    if (action != nullptr) {
        action->autorelease();
    }
    return action;
}

ExtraAction* ExtraAction::clone() const
{
    return ExtraAction::create();
}

ExtraAction* ExtraAction::reverse() const
{
    return ExtraAction::create();
}

void ExtraAction::step(float /*dt*/) {}

void ExtraAction::update(float /*progress*/) {}

}  // namespace engine
