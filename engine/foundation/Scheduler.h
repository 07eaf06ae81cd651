#pragma once

#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Timer.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct RefArray;

// The single source of time-driven callbacks, ticked once per frame by its owner: per-frame
// updates ordered by priority, timers grouped by target, and functions that other threads
// hand to the main thread. Everything but performFunctionInMainThread is main-thread only.
// Callbacks may schedule and unschedule anything, themselves included, while a tick runs.
class Scheduler : public Ref {
public:
    // The repeat count of a timer that never runs out.
    static constexpr uint32_t kRepeatForever = 0xFFFFFFFEu;
    // The per-frame priority that runs before every other (the action manager's).
    static constexpr int kPrioritySystem = INT_MIN;

    // With a queue of its own for the functions other threads hand over.
    Scheduler();
    // Runs the given queue's functions instead; the queue must outlive the scheduler (the
    // director's scheduler runs MainThreadQueue::frames(), which lives as long as the process).
    explicit Scheduler(MainThreadQueue* queue);
    ~Scheduler() override;

    // Multiplies every delta handed to update; 1 at construction.
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float timeScale) { timeScale_ = timeScale; }

    // One tick: per-frame updates (negative, zero, positive priorities), then timers target by
    // target in first-registration order, then the queued functions, in queue order. Called
    // from a per-frame or timer callback of the running tick it does nothing.
    void update(float dt);

    // Calls the callback every interval seconds (0: every tick), repeat + 1 times or for ever
    // (kRepeatForever), the first time after delay seconds. A live timer of the target with the
    // same key is restarted with the new values instead of doubled. The paused flag applies
    // only when the target has no timers yet.
    void schedule(const SchedulerFunc& callback, void* target, float interval, uint32_t repeat,
                  float delay, bool paused, const std::string& key);
    // The same for a member of the target; a live timer with the same selector is restarted.
    void schedule(SchedulerSelector selector, Ref* target, float interval, uint32_t repeat,
                  float delay, bool paused);
    // For ever, without delay.
    void schedule(SchedulerSelector selector, Ref* target, float interval, bool paused);
    // Nothing for a null target, an empty key or a null selector, or when nothing matches.
    void unschedule(const std::string& key, void* target);
    void unschedule(SchedulerSelector selector, Ref* target);

    // One per-frame callback per target. Registering again with the same priority keeps the
    // old callback; another priority replaces it. Equal priorities run in registration order.
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority,
                          bool paused);
    // Registers the target's update(float) as its per-frame callback.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);
    // Lets the target's per-frame callback say when a tick would do nothing with it: while
    // isIdle answers true, the callback still runs every tick but neither keeps the frame loop
    // awake nor counts as a change to draw. Without one, a per-frame callback counts as busy
    // on every tick. The check goes with the callback's entry.
    void setPerFrameIdleCheck(void* target, std::function<bool()> isIdle);

    // Every timer and the per-frame update of the target.
    void unscheduleAllForTarget(void* target);
    // Every timer of every target, and per-frame updates whose priority is at least the given.
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Callable from any thread while the scheduler lives: the function runs on the main thread
    // at the end of the next tick, after those queued before it, and true is returned. The wake
    // function is then called, so a frame loop that sleeps while nothing is due makes that tick
    // come. False when the queue refuses it (the director's, while the director ends or when
    // none runs; see MainThreadQueue): the function is dropped unrun. A worker that may outlive
    // the director posts to MainThreadQueue::frames() directly instead.
    bool performFunctionInMainThread(std::function<void()> function);
    // Called from the thread that queued a function, under the queue's lock: it must be safe
    // on any thread and must not call back into the scheduler. Frames' thread only.
    void setWakeFunction(std::function<void()> wake);
    MainThreadQueue* getFunctionQueue() const { return functionQueue_; }

    // Seconds on the caller's clock from the last tick until a tick has work: 0 when the next
    // tick does (a busy per-frame callback, a queued function, a timer that starts or fires),
    // else until the soonest timer of a running target fires; infinity while nothing is due.
    double secondsUntilWork() const;
    // Moves the clocks of the running timers on by dt seconds (times the time scale) without
    // firing any and without calling per-frame callbacks: time in which nothing was due.
    void advanceTimers(float dt);

    static constexpr size_t kReservedFunctions = MainThreadQueue::kReservedFunctions;
    static constexpr int64_t kTimerListCapacity = 10;

private:
    friend class TimerTargetSelector;
    friend class TimerTargetCallback;

    struct ListEntry {
        SchedulerFunc callback;
        void* target;
        int priority;
        bool paused;
        bool markedForDeletion;  // unscheduled during a tick; freed at its end
        std::function<bool()> isIdle;  // empty: busy on every tick
    };
    using UpdateList = std::list<ListEntry>;
    struct HashUpdateEntry {
        UpdateList* list;
        UpdateList::iterator entry;
    };

    struct HashTimerEntry {
        void* target;
        RefArray* timers;      // owned; one reference per Timer
        int64_t timerIndex;    // the timer being updated, while this target is processed
        Timer* currentTimer;   // weak: held by timers, or by an extra reference once aborted
        bool paused;
    };
    using TimerTargets = std::list<HashTimerEntry>;

    using TimerMatch = std::function<bool(Timer*)>;

    HashTimerEntry* findOrAddTimerTarget(void* target, bool paused);
    // Restarts the first live timer of the target that matches, or adds the one makeTimer
    // builds (null when memory cannot be had).
    void scheduleTimer(void* target, bool paused, float interval, uint32_t repeat, float delay,
                       const TimerMatch& sameTimer, const std::function<Timer*()>& makeTimer);
    // Removes the first timer of the target that matches.
    void unscheduleFirst(void* target, const TimerMatch& sameTimer);
    // Removes the timer at the index; a timer being updated is kept alive and marked aborted.
    void removeTimerAt(HashTimerEntry& entry, int64_t index);
    // Called by an exhausted timer.
    void removeTimer(void* target, Timer* timer);
    // Frees the target's record when its timer list is empty, or leaves that to the tick when
    // the record is being processed.
    void dropTimerTargetIfEmpty(void* target);
    void removeTimerTarget(TimerTargets::iterator record);

    void priorityIn(UpdateList& list, const SchedulerFunc& callback, void* target, int priority,
                    bool paused);
    void appendIn(UpdateList& list, const SchedulerFunc& callback, void* target, bool paused);
    void runUpdates(UpdateList& list, float dt);
    void runTimers(float dt);
    void runFunctions();

    float timeScale_ = 1.0f;
    UpdateList negativeUpdates_;
    UpdateList zeroUpdates_;
    UpdateList positiveUpdates_;
    std::unordered_map<void*, HashUpdateEntry> updateTable_;
    std::vector<HashUpdateEntry> updateDeleteQueue_;  // entries unscheduled during a tick

    TimerTargets timerTargets_;  // in first-registration order
    std::unordered_map<void*, TimerTargets::iterator> timerTable_;
    HashTimerEntry* currentTarget_ = nullptr;  // the record being processed by the tick
    bool currentTargetSalvaged_ = false;       // its last timer went while it was processed
    bool updateTableLocked_ = false;           // a tick is running

    std::unique_ptr<MainThreadQueue> ownQueue_;  // owned, unless another queue was given
    MainThreadQueue* functionQueue_;             // weak: ownQueue_, or one that outlives us
};

}  // namespace engine
