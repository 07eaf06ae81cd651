/*
 * Instant actions finish in a single step: step calls update(1), the override marks the action
 * done, and startWithTarget clears that mark so the action can run again. CallFunc and CallFuncN
 * call either a member pointer on a retained object or a std::function, and the member wins when
 * both are set. Each create allocates with nothrow new and autoreleases, returning null when
 * allocation fails.
 */
#include "engine/foundation/ActionInstant.h"

#include <new>

#include "engine/foundation/CallbackGuards.h"

namespace engine {

namespace {

// Autoreleases a new action and passes null through unchanged.
template <class T>
T* autoreleased(T* action)
{
    if (action != nullptr) {
        action->autorelease();
    }
    return action;
}

}  // namespace

// ---- ActionInstant

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Reset so that a second run on a node executes again.
    done_ = false;
}

void ActionInstant::step(float /*dt*/)
{
    update(1.0f);
}

void ActionInstant::update(float /*progress*/)
{
    done_ = true;
}

// ---- CallFunc

CallFunc::~CallFunc()
{
    if (selectorTarget_ != nullptr) {
        // Balances the retain taken by initWithTarget.
        selectorTarget_->release();
    }
}

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* action = new (std::nothrow) CallFunc();
    if (action != nullptr) {
        action->function_ = function;
    }
    return autoreleased(action);
}

CallFunc* CallFunc::create(Ref* selectorTarget, Selector selector)
{
    auto* action = new (std::nothrow) CallFunc();
    if (action != nullptr) {
        action->initWithTarget(selectorTarget);
        action->selector_ = selector;
    }
    return autoreleased(action);
}

bool CallFunc::initWithTarget(Ref* selectorTarget)
{
    assignRetained(selectorTarget_, selectorTarget);
    return true;
}

CallFunc* CallFunc::clone() const
{
    // The selector is checked first, in the same order execute uses.
    if (selector_ != nullptr) {
        return CallFunc::create(selectorTarget_, selector_);
    }
    return CallFunc::create(function_);
}

CallFunc* CallFunc::reverse() const
{
    // A call has no opposite, so the reverse is the same call again.
    return clone();
}

void CallFunc::update(float /*progress*/)
{
    // Set before the call, so a function that restarts the action has its startWithTarget clear
    // the flag again.
    done_ = true;
    // The function may stop the action and so let go of it while it runs.
    RefHold hold(this);
    execute();
}

void CallFunc::execute()
{
    if (selector_ != nullptr) {
        if (selectorTarget_ != nullptr) {
            // The member may give the action another target, releasing itself.
            callSelector(selectorTarget_, selector_);
        }
    } else if (function_) {
        callCopy(function_);
    }
}

// ---- CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function)
{
    auto* action = new (std::nothrow) CallFuncN();
    if (action != nullptr) {
        action->functionN_ = function;
    }
    return autoreleased(action);
}

CallFuncN* CallFuncN::create(Ref* selectorTarget, SelectorN selector)
{
    auto* action = new (std::nothrow) CallFuncN();
    if (action != nullptr) {
        action->initWithTarget(selectorTarget);
        action->selectorN_ = selector;
    }
    return autoreleased(action);
}

CallFuncN* CallFuncN::clone() const
{
    if (selectorN_ != nullptr) {
        return CallFuncN::create(selectorTarget_, selectorN_);
    }
    return CallFuncN::create(functionN_);
}

CallFuncN* CallFuncN::reverse() const
{
    return clone();
}

void CallFuncN::execute()
{
    if (selectorN_ != nullptr) {
        if (selectorTarget_ != nullptr) {
            // target_ is the node the action runs on, and it is null once the action has been
            // stopped.
            callSelector(selectorTarget_, selectorN_, target_);
        }
    } else if (functionN_) {
        callCopy(functionN_, target_);
    }
}

}  // namespace engine
