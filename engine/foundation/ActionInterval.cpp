/*
 * Interval actions turn elapsed seconds into a clamped progress for update. A Sequence holds two
 * retained actions and uses split_ to decide which one the progress falls in, finishing or
 * rewinding the other as it crosses over. RepeatForever steps its inner action directly and
 * restarts it each cycle. Factories autorelease on success, and delete the object and return null
 * when init fails.
 */
#include "engine/foundation/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/Log.h"

namespace engine {

// ---- ActionInterval

bool ActionInterval::initWithDuration(float duration)
{
    // For example, 0 or -1e-7 becomes 1e-6, while -5 is kept as given.
    duration_ = std::fabs(duration) <= kMinimumDuration ? kMinimumDuration : duration;
    elapsed_ = 0.0f;
    firstTick_ = true;
    done_ = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
    done_ = false;
}

void ActionInterval::step(float dt)
{
    if (firstTick_) {
        firstTick_ = false;
        // dt is ignored on the first tick: a 2 s action started on a 0.5 s frame gets progress
        // 5e-7, not 0.25.
        elapsed_ = kMinimumDuration;
    } else {
        elapsed_ += dt;
    }
    // Clamped to the range 0 to 1, so elapsed 2.1 of 2 gives exactly 1.
    const float progress = std::max(0.0f, std::min(1.0f, elapsed_ / duration_));
    update(progress);
    // Checked after update, so the final update is applied before isDone turns true.
    done_ = duration_ <= elapsed_;
}

// ---- Sequence

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions)
{
    auto action = actions.begin();
    if (action == actions.end() || *action == nullptr) {
        return nullptr;
    }
    FiniteTimeAction* first = *action++;
    if (action == actions.end() || *action == nullptr) {
        // A single action is paired with an ExtraAction of 0 s, so the result is still a
        // two-action Sequence.
        return createWithTwoActions(first, ExtraAction::create());
    }
    // Later actions nest to the left: create(a, b, c) builds Sequence(Sequence(a, b), c).
    Sequence* chain = createWithTwoActions(first, *action++);
    for (; action != actions.end() && *action != nullptr; ++action) {
        chain = createWithTwoActions(chain, *action);
    }
    return chain;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    auto* sequence = new (std::nothrow) Sequence();
    if (sequence != nullptr && sequence->initWithTwoActions(first, second)) {
        sequence->autorelease();
        return sequence;
    }
    delete sequence;
    return nullptr;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (first == nullptr || second == nullptr) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // The sum of both durations; two 0 s actions give the 1e-6 minimum.
    initWithDuration(first->getDuration() + second->getDuration());
    // Retained only after the null check, so a failed init holds nothing for the destructor.
    first->retain();
    second->retain();
    actions_[0] = first;
    actions_[1] = second;
    return true;
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : actions_) {
        if (action != nullptr) {
            action->release();
        }
    }
}

Sequence* Sequence::clone() const
{
    if (actions_[0] == nullptr || actions_[1] == nullptr) {
        return nullptr;
    }
    // Both copies or none: a copy that cannot be made must not shorten the chain.
    return Sequence::createWithTwoActions(actions_[0]->clone(), actions_[1]->clone());
}

Sequence* Sequence::reverse() const
{
    if (actions_[0] == nullptr || actions_[1] == nullptr) {
        return nullptr;
    }
    // Order is swapped: the reverse of (a, b) runs b's reverse first, then a's.
    return Sequence::createWithTwoActions(actions_[1]->reverse(), actions_[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    if (target == nullptr) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (actions_[0] == nullptr || actions_[1] == nullptr) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // Durations of 1 s and 3 s give a split of 0.25. A first action with no length gives 0, and
    // progress goes straight to the second.
    if (duration_ > FLT_EPSILON) {
        const float firstDuration = actions_[0]->getDuration();
        split_ = firstDuration > FLT_EPSILON ? firstDuration / duration_ : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    // -1 tells update that neither child has started in this run.
    last_ = -1;
    ++starts_;
}

bool Sequence::isDone() const
{
    if (dynamic_cast<ActionInstant*>(actions_[1]) != nullptr) {
        return done_ && actions_[1]->isDone();
    }
    return done_;
}

void Sequence::stop()
{
    // Only the child updated last can still be running.
    if (last_ != -1 && actions_[last_] != nullptr) {
        actions_[last_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float progress)
{
    // The actions it runs may start this sequence again (stopped and run on another node);
    // the new run then owns the progress, and this update leaves it alone.
    const unsigned int start = starts_;
    int found = 0;
    float localProgress = 0.0f;
    if (progress < split_) {
        // With a split of 0.25, progress 0.1 gives the first action 0.4.
        localProgress = split_ != 0.0f ? progress / split_ : 1.0f;
    } else {
        found = 1;
        // With a split of 0.25, progress 0.625 gives (0.625 - 0.25) / 0.75 = 0.5.
        localProgress = split_ == 1.0f ? 1.0f : (progress - split_) / (1.0f - split_);
    }

    if (found == 1) {
        // The first action always reaches its end state once before the second begins, also
        // when one long frame jumps over it.
        if (last_ == -1) {
            actions_[0]->startWithTarget(target_);
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        } else if (last_ == 0) {
            actions_[0]->update(1.0f);
            actions_[0]->stop();
        }
    } else if (last_ == 1) {
        // Progress is back in the first part while the second ran, so the second is rewound to 0
        // and stopped.
        actions_[1]->update(0.0f);
        actions_[1]->stop();
    }

    if (starts_ != start) {
        return;
    }
    // Keeps an instant second action from running twice.
    if (found == last_ && actions_[found]->isDone()) {
        return;
    }
    if (found != last_) {
        // A child is started only when the index changes, so it keeps its state across updates
        // within one part.
        actions_[found]->startWithTarget(target_);
    }
    actions_[found]->update(localProgress);
    // After a restart from inside the child, last_ belongs to the new run, which set it to -1.
    if (starts_ == start) {
        last_ = found;
    }
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    auto* repeat = new (std::nothrow) RepeatForever();
    if (repeat != nullptr && repeat->initWithAction(action)) {
        repeat->autorelease();
        return repeat;
    }
    delete repeat;
    return nullptr;
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (action == nullptr) {
        return false;
    }
    // A null action fails init, so create never yields a RepeatForever without an inner action.
    action->retain();
    innerAction_ = action;
    return true;
}

RepeatForever::~RepeatForever()
{
    if (innerAction_ != nullptr) {
        innerAction_->release();
    }
}

RepeatForever* RepeatForever::clone() const
{
    return RepeatForever::create(innerAction_->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    return RepeatForever::create(innerAction_->reverse());
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    innerAction_->startWithTarget(target);
}

void RepeatForever::step(float dt)
{
    innerAction_->step(dt);
    const float innerDuration = innerAction_->getDuration();
    if (innerAction_->isDone() && innerDuration > 0.0f) {
        // The overshoot is carried into the next cycle so the rhythm does not drift; more than
        // a whole cycle of it is wrapped.
        float overshoot = innerAction_->getElapsed() - innerDuration;
        // For example, a 1 s inner action with elapsed 3.5 has overshoot 2.5, which wraps to 0.5.
        if (overshoot > innerDuration) {
            overshoot = std::fmod(overshoot, innerDuration);
        }
        innerAction_->startWithTarget(target_);
        // step(0) uses up the first tick, which always counts as 1e-6, so the next step adds the
        // whole overshoot.
        innerAction_->step(0.0f);
        innerAction_->step(overshoot);
    }
}

// All the work happens through the inner action's steps; progress is not used.
void RepeatForever::update(float /*progress*/) {}

// ---- DelayTime

DelayTime* DelayTime::create(float duration)
{
    auto* delay = new (std::nothrow) DelayTime();
    if (delay != nullptr) {
        delay->initWithDuration(duration);
        delay->autorelease();
    }
    return delay;
}

DelayTime* DelayTime::clone() const
{
    return DelayTime::create(duration_);
}

DelayTime* DelayTime::reverse() const
{
    // Waiting has no direction, so the reverse is an equal delay.
    return DelayTime::create(duration_);
}

void DelayTime::update(float /*progress*/) {}

}  // namespace engine
