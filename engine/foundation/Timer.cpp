/*
 * Runs the clock of one scheduled callback. The scheduler calls update once per tick with the
 * scaled delta. The first update only starts the clock; later ones fire the delayed first call and
 * then each interval step through fire. fire notes a scene change, runs the subclass's trigger,
 * and reports whether that callback set this timer up again or aborted it. Subclasses call either
 * a member of a Ref or a function, and on exhaustion hand themselves back through cancel to the
 * scheduler's removeTimer.
 */
#include "engine/foundation/Timer.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/SceneChanges.h"
#include "engine/foundation/Scheduler.h"

#include <algorithm>

namespace engine {

Timer::Timer(Scheduler* scheduler) : scheduler_(scheduler) {}

void Timer::setupTimerWithInterval(float seconds, uint32_t repeat, float delay)
{
    elapsed_ = kNotStarted;
    interval_ = seconds;
    delay_ = delay;
    // A delay of 0 or less makes the first fire wait one interval like any other.
    useDelay_ = delay > 0.0f;
    repeat_ = repeat;
    runForever_ = repeat == Scheduler::kRepeatForever;
    timesExecuted_ = 0;
    // fire compares this counter before and after the callback to notice that the timer was set up
    // again inside it.
    ++setups_;
}

bool Timer::fire(float dt)
{
    // A rescheduling callback bumps setups_ through setupTimerWithInterval, and the new clock must
    // then not be overwritten by the rest of update.
    const uint32_t setups = setups_;
    SceneChanges::note();
    trigger(dt);
    return setups_ == setups && !aborted_;
}

void Timer::update(float dt)
{
    // The first update only starts the clock, so a timer never fires in the tick that
    // scheduled it, however long that frame was.
    if (elapsed_ == kNotStarted) {
        elapsed_ = 0.0f;
        timesExecuted_ = 0;
        return;
    }
    elapsed_ += dt;

    if (useDelay_) {
        if (elapsed_ < delay_) {
            return;
        }
        ++timesExecuted_;
        // The delayed fire reports the delay itself as its dt, not the elapsed time.
        if (!fire(delay_)) {
            return;
        }
        // The overshoot carries over: a delay of 1 with elapsed at 1.3 leaves 0.3 toward the first
        // interval.
        elapsed_ -= delay_;
        useDelay_ = false;
        // With repeat 0 the delayed fire alone exhausts the timer, since timesExecuted 1 is
        // greater than 0.
        if (isExhausted()) {
            cancel();
            return;
        }
    }

    // An interval of 0 fires once per tick with everything that has accumulated.
    float step = interval_ > 0.0f ? interval_ : elapsed_;
    // Catches up on several steps in one tick: an interval of 0.5 with elapsed at 1.2 fires twice
    // and leaves 0.2.
    while (elapsed_ >= step && !aborted_) {
        ++timesExecuted_;
        if (!fire(step)) {
            return;
        }
        elapsed_ -= step;
        if (isExhausted()) {
            cancel();
            return;
        }
        // With an interval of 0 the step equals elapsed, which drops to 0 after a fire; 0 >= 0
        // would then loop for ever without this break.
        if (elapsed_ <= 0.0f) {
            break;
        }
    }
}

float Timer::secondsUntilDue() const
{
    // A timer that has not started reports 0, because the next update starts its clock.
    if (elapsed_ == kNotStarted) {
        return 0.0f;
    }
    // A negative interval counts as 0, like the interval-0 case in update.
    const float due = useDelay_ ? delay_ : std::max(interval_, 0.0f);
    // An interval of 2 with elapsed at 0.5 gives 1.5; an overdue timer gives 0.
    return std::max(due - elapsed_, 0.0f);
}

bool TimerTargetSelector::initWithSelector(Ref* target, SchedulerSelector selector,
                                           float seconds, uint32_t repeat, float delay)
{
    target_ = target;
    selector_ = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt)
{
    // With a null target or selector a fire calls nothing, but it still counts toward exhaustion.
    if (target_ != nullptr && selector_ != nullptr) {
        callSelector(target_, selector_, dt);
    }
}

void TimerTargetSelector::cancel()
{
    scheduler_->removeTimer(target_, this);
}

bool TimerTargetCallback::initWithCallback(void* target, const SchedulerFunc& callback,
                                           const std::string& key, float seconds,
                                           uint32_t repeat, float delay)
{
    target_ = target;
    callback_ = callback;
    key_ = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt)
{
    if (callback_) {
        callCopy(callback_, dt);
    }
}

void TimerTargetCallback::cancel()
{
    scheduler_->removeTimer(target_, this);
}

}  // namespace engine
