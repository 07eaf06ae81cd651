/*
 * Implements a tween that moves one named number linearly from a start value to an end value over
 * its duration. Each step's value goes to the target. The target is cast to the delegate interface
 * once, when the action starts, and every update reuses that pointer. Reverse and clone build new
 * tweens through create.
 */
#include "engine/scene/ActionTween.h"

#include <new>

#include "engine/foundation/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    auto* tween = new (std::nothrow) ActionTween();
    if (tween != nullptr && tween->initWithDuration(duration, key, from, to)) {
        tween->autorelease();
        return tween;
    }
    delete tween;
    return nullptr;
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    key_ = key;
    from_ = from;
    to_ = to;
    return true;
}

ActionTween* ActionTween::clone() const
{
    return ActionTween::create(duration_, key_, from_, to_);
}

ActionTween* ActionTween::reverse() const
{
    return ActionTween::create(duration_, key_, to_, from_);
}

void ActionTween::startWithTarget(Node* target)
{
    delegate_ = dynamic_cast<ActionTweenDelegate*>(target);
    if (target != nullptr && delegate_ == nullptr) {
        log("ActionTween::startWithTarget: target %p is not a tween delegate",
            static_cast<void*>(target));
    }
    ActionInterval::startWithTarget(target);
}

void ActionTween::update(float progress)
{
    if (delegate_ != nullptr) {
        // A linear blend: from 10 to 30 at progress 0.25 gives 10 + 20 × 0.25 = 15.
        delegate_->tweenValueChanged(from_ + (to_ - from_) * progress, key_);
    }
}

}  // namespace engine
