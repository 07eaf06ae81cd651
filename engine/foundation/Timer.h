#pragma once

#include "engine/foundation/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Scheduler;

// The callback of timers and per-frame updates: the elapsed time in seconds.
using SchedulerFunc = std::function<void(float)>;
// A member of a Ref-derived target called with the elapsed time in seconds.
using SchedulerSelector = void (Ref::*)(float);

// One scheduled callback of a target: fires every interval seconds, repeat + 1 times (or for
// ever), after an optional delay. Owned by the scheduler's per-target timer list.
class Timer : public Ref {
public:
    // Restarts the clock: the next update only starts counting.
    void setupTimerWithInterval(float seconds, uint32_t repeat, float delay);
    // Advances by dt seconds and fires as often as the time allows.
    void update(float dt);
    // Seconds of scheduler time after the last update until the timer fires; 0 when the next
    // update has work (a timer that has not started yet starts its clock there).
    float secondsUntilDue() const;
    // Moves a started clock on by dt seconds without firing: the next update fires what is due.
    void advance(float dt)
    {
        if (elapsed_ != kNotStarted) {
            elapsed_ += dt;
        }
    }

    float getInterval() const { return interval_; }
    void setInterval(float seconds) { interval_ = seconds; }
    uint32_t getTimesExecuted() const { return timesExecuted_; }
    // True once it has fired as often as asked (never for a timer that runs for ever).
    bool isExhausted() const { return !runForever_ && timesExecuted_ > repeat_; }
    // Set when the timer was removed while the scheduler was updating it.
    bool isAborted() const { return aborted_; }
    void setAborted() { aborted_ = true; }

protected:
    explicit Timer(Scheduler* scheduler);

    virtual void trigger(float dt) = 0;
    // Triggers once. False when the callback set this timer up again (scheduled it anew with
    // the same key or selector), whose new clock then rules, or removed it: either way this
    // update must not go on with the old state.
    bool fire(float dt);
    // Removes this timer from its scheduler once it is exhausted.
    virtual void cancel() = 0;

    Scheduler* scheduler_ = nullptr;  // weak: the scheduler owns its timers

private:
    static constexpr float kNotStarted = -1.0f;

    float elapsed_ = kNotStarted;  // seconds since the last fire
    bool runForever_ = false;
    bool useDelay_ = false;  // the first fire waits for delay_ instead of the interval
    uint32_t timesExecuted_ = 0;
    uint32_t repeat_ = 0;
    float delay_ = 0.0f;     // seconds
    float interval_ = 0.0f;  // seconds; 0 fires every tick
    bool aborted_ = false;
    uint32_t setups_ = 0;  // how often setupTimerWithInterval ran
};

// A timer that calls a member of its target.
class TimerTargetSelector : public Timer {
public:
    Ref* getTarget() const { return target_; }
    SchedulerSelector getSelector() const { return selector_; }

protected:
    void trigger(float dt) override;
    void cancel() override;

private:
    // Made only by the scheduler, which keeps the one reference.
    friend class Scheduler;
    explicit TimerTargetSelector(Scheduler* scheduler) : Timer(scheduler) {}
    bool initWithSelector(Ref* target, SchedulerSelector selector, float seconds,
                          uint32_t repeat, float delay);

    Ref* target_ = nullptr;  // weak: the target unschedules itself before it goes
    SchedulerSelector selector_ = nullptr;
};

// A timer that calls a function, named by a key within its target.
class TimerTargetCallback : public Timer {
public:
    void* getTarget() const { return target_; }
    const std::string& getKey() const { return key_; }
    const SchedulerFunc& getCallback() const { return callback_; }

protected:
    void trigger(float dt) override;
    void cancel() override;

private:
    // Made only by the scheduler, which keeps the one reference.
    friend class Scheduler;
    explicit TimerTargetCallback(Scheduler* scheduler) : Timer(scheduler) {}
    bool initWithCallback(void* target, const SchedulerFunc& callback, const std::string& key,
                          float seconds, uint32_t repeat, float delay);

    void* target_ = nullptr;  // only a key; never dereferenced
    SchedulerFunc callback_;
    std::string key_;
};

}  // namespace engine
