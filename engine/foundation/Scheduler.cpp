#include "engine/foundation/Scheduler.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/RefArray.h"
#include "engine/foundation/SceneChanges.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::function<bool(Timer*)> sameKey(const std::string& key)
{
    return [&key](Timer* timer) {
        auto* keyed = dynamic_cast<TimerTargetCallback*>(timer);
        return keyed != nullptr && keyed->getKey() == key;
    };
}

std::function<bool(Timer*)> sameSelector(SchedulerSelector selector)
{
    return [selector](Timer* timer) {
        auto* member = dynamic_cast<TimerTargetSelector*>(timer);
        return member != nullptr && member->getSelector() == selector;
    };
}

}  // namespace

Scheduler::Scheduler() : Scheduler(nullptr) {}

Scheduler::Scheduler(MainThreadQueue* queue)
    : ownQueue_(queue == nullptr ? std::make_unique<MainThreadQueue>() : nullptr),
      functionQueue_(queue != nullptr ? queue : ownQueue_.get())
{
}

Scheduler::~Scheduler()
{
    unscheduleAll();
}

// --- timers ---

Scheduler::HashTimerEntry* Scheduler::findOrAddTimerTarget(void* target, bool paused)
{
    auto found = timerTable_.find(target);
    if (found != timerTable_.end()) {
        return &*found->second;
    }
    RefArray* timers = refArrayNew(kTimerListCapacity);
    if (timers == nullptr) {
        log("Scheduler::schedule: cannot allocate the timer list of %p", target);
        return nullptr;
    }
    timerTargets_.push_back(HashTimerEntry{target, timers, 0, nullptr, paused});
    auto record = std::prev(timerTargets_.end());
    timerTable_.emplace(target, record);
    return &*record;
}

void Scheduler::scheduleTimer(void* target, bool paused, float interval, uint32_t repeat,
                              float delay, const TimerMatch& sameTimer,
                              const std::function<Timer*()>& makeTimer)
{
    HashTimerEntry* entry = findOrAddTimerTarget(target, paused);
    if (entry == nullptr) {
        return;
    }
    for (int64_t i = 0; i < entry->timers->count; ++i) {
        auto* timer = static_cast<Timer*>(entry->timers->items[i]);
        if (!timer->isExhausted() && sameTimer(timer)) {
            timer->setupTimerWithInterval(interval, repeat, delay);
            return;
        }
    }
    Timer* timer = makeTimer();
    if (timer == nullptr) {
        dropTimerTargetIfEmpty(target);
        return;
    }
    refArrayAppendWithResize(entry->timers, timer);
    // The list holds the timer now (or could not take it); the creation reference goes.
    timer->release();
}

void Scheduler::unscheduleFirst(void* target, const TimerMatch& sameTimer)
{
    auto found = timerTable_.find(target);
    if (found == timerTable_.end()) {
        return;
    }
    HashTimerEntry& entry = *found->second;
    for (int64_t i = 0; i < entry.timers->count; ++i) {
        if (sameTimer(static_cast<Timer*>(entry.timers->items[i]))) {
            removeTimerAt(entry, i);
            dropTimerTargetIfEmpty(target);
            return;
        }
    }
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval,
                         uint32_t repeat, float delay, bool paused, const std::string& key)
{
    auto make = [&]() -> Timer* {
        auto* timer = new (std::nothrow) TimerTargetCallback(this);
        if (timer != nullptr) {
            timer->initWithCallback(target, callback, key, interval, repeat, delay);
        }
        return timer;
    };
    scheduleTimer(target, paused, interval, repeat, delay, sameKey(key), make);
}

void Scheduler::schedule(SchedulerSelector selector, Ref* target, float interval,
                         uint32_t repeat, float delay, bool paused)
{
    auto make = [&]() -> Timer* {
        auto* timer = new (std::nothrow) TimerTargetSelector(this);
        if (timer != nullptr) {
            timer->initWithSelector(target, selector, interval, repeat, delay);
        }
        return timer;
    };
    scheduleTimer(target, paused, interval, repeat, delay, sameSelector(selector), make);
}

void Scheduler::schedule(SchedulerSelector selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (target == nullptr || key.empty()) {
        return;
    }
    unscheduleFirst(target, sameKey(key));
}

void Scheduler::unschedule(SchedulerSelector selector, Ref* target)
{
    if (target == nullptr || selector == nullptr) {
        return;
    }
    unscheduleFirst(target, sameSelector(selector));
}

void Scheduler::removeTimer(void* target, Timer* timer)
{
    // By identity rather than by key: a timer with an empty key or a null selector must still
    // go once it has fired as often as asked.
    unscheduleFirst(target, [timer](Timer* candidate) { return candidate == timer; });
}

void Scheduler::removeTimerAt(HashTimerEntry& entry, int64_t index)
{
    auto* timer = static_cast<Timer*>(entry.timers->items[index]);
    if (timer == entry.currentTimer && !timer->isAborted()) {
        // The tick drops this reference once the timer's update has returned.
        timer->retain();
        timer->setAborted();
    }
    if (entry.timerIndex >= index) {
        --entry.timerIndex;
    }
    refArrayRemoveAt(entry.timers, index, true);
}

void Scheduler::dropTimerTargetIfEmpty(void* target)
{
    // Looked up again: releasing a timer can run destructors that unschedule things too.
    auto found = timerTable_.find(target);
    if (found == timerTable_.end() || found->second->timers->count > 0) {
        return;
    }
    if (&*found->second == currentTarget_) {
        currentTargetSalvaged_ = true;
    } else {
        removeTimerTarget(found->second);
    }
}

void Scheduler::removeTimerTarget(TimerTargets::iterator record)
{
    RefArray* timers = record->timers;
    timerTable_.erase(record->target);
    timerTargets_.erase(record);
    refArrayFree(timers);
}

// --- per-frame updates ---

void Scheduler::priorityIn(UpdateList& list, const SchedulerFunc& callback, void* target,
                           int priority, bool paused)
{
    auto position = list.begin();
    while (position != list.end() && position->priority <= priority) {
        ++position;
    }
    auto entry = list.insert(position, ListEntry{callback, target, priority, paused, false});
    updateTable_[target] = HashUpdateEntry{&list, entry};
}

void Scheduler::appendIn(UpdateList& list, const SchedulerFunc& callback, void* target,
                         bool paused)
{
    auto entry = list.insert(list.end(), ListEntry{callback, target, 0, paused, false});
    updateTable_[target] = HashUpdateEntry{&list, entry};
}

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority,
                                 bool paused)
{
    auto found = updateTable_.find(target);
    if (found != updateTable_.end()) {
        if (found->second.entry->priority == priority) {
            return;
        }
        unscheduleUpdate(target);
    }
    if (priority < 0) {
        priorityIn(negativeUpdates_, callback, target, priority, paused);
    } else if (priority > 0) {
        priorityIn(positiveUpdates_, callback, target, priority, paused);
    } else {
        appendIn(zeroUpdates_, callback, target, paused);
    }
}

void Scheduler::unscheduleUpdate(void* target)
{
    auto found = updateTable_.find(target);
    if (found == updateTable_.end()) {
        return;
    }
    HashUpdateEntry handle = found->second;
    updateTable_.erase(found);
    if (updateTableLocked_) {
        // A running walk may hold this entry as its next one; it is skipped and freed at the
        // end of the tick.
        handle.entry->markedForDeletion = true;
        updateDeleteQueue_.push_back(handle);
        return;
    }
    // Unlinked before it dies, so whatever its callback's destruction does sees the lists whole.
    UpdateList doomed;
    doomed.splice(doomed.end(), *handle.list, handle.entry);
}

void Scheduler::setPerFrameIdleCheck(void* target, std::function<bool()> isIdle)
{
    auto found = updateTable_.find(target);
    if (found != updateTable_.end()) {
        found->second.entry->isIdle = std::move(isIdle);
    }
}

// --- target-wide operations ---

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (target == nullptr) {
        return;
    }
    auto found = timerTable_.find(target);
    if (found != timerTable_.end()) {
        HashTimerEntry& entry = *found->second;
        Timer* current = entry.currentTimer;
        if (current != nullptr && !current->isAborted() &&
            refArrayContains(entry.timers, current)) {
            current->retain();
            current->setAborted();
        }
        // Let go of only once the tables are right: a timer's callback may hold the last
        // reference to the target, whose destruction unschedules it again and so frees this
        // very list.
        std::vector<Ref*> removed(entry.timers->items, entry.timers->items + entry.timers->count);
        entry.timers->count = 0;
        dropTimerTargetIfEmpty(target);
        for (Ref* timer : removed) {
            if (timer != nullptr) {
                timer->release();
            }
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    // Targets are collected first: unscheduling can run destructors that change the tables.
    std::vector<void*> targets;
    targets.reserve(timerTargets_.size());
    for (const HashTimerEntry& entry : timerTargets_) {
        targets.push_back(entry.target);
    }
    for (void* target : targets) {
        unscheduleAllForTarget(target);
    }

    targets.clear();
    auto collect = [&](const UpdateList& list) {
        for (const ListEntry& entry : list) {
            if (!entry.markedForDeletion && entry.priority >= minPriority) {
                targets.push_back(entry.target);
            }
        }
    };
    if (minPriority < 0) {
        collect(negativeUpdates_);
    }
    if (minPriority <= 0) {
        collect(zeroUpdates_);
    }
    collect(positiveUpdates_);
    for (void* target : targets) {
        unscheduleUpdate(target);
    }
}

void Scheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(kPrioritySystem);
}

void Scheduler::pauseTarget(void* target)
{
    auto timers = timerTable_.find(target);
    if (timers != timerTable_.end()) {
        timers->second->paused = true;
    }
    auto update = updateTable_.find(target);
    if (update != updateTable_.end()) {
        update->second.entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target)
{
    auto timers = timerTable_.find(target);
    if (timers != timerTable_.end()) {
        timers->second->paused = false;
    }
    auto update = updateTable_.find(target);
    if (update != updateTable_.end()) {
        update->second.entry->paused = false;
    }
}

bool Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    return functionQueue_->post(std::move(function)) == MainThreadQueue::State::kOpen;
}

void Scheduler::setWakeFunction(std::function<void()> wake)
{
    functionQueue_->setWakeFunction(std::move(wake));
}

double Scheduler::secondsUntilWork() const
{
    if (functionQueue_->hasPending()) {
        return 0.0;
    }
    // The idle checks are asked after the walk, each from a copy: a check may replace itself or
    // unschedule any entry, its own among them, which would free what the walk stands on.
    std::vector<std::function<bool()>> checks;
    for (const UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        for (const ListEntry& entry : *list) {
            if (entry.paused || entry.markedForDeletion) {
                continue;
            }
            if (!entry.isIdle) {
                return 0.0;
            }
            checks.push_back(entry.isIdle);
        }
    }
    for (const std::function<bool()>& check : checks) {
        if (!callCopy(check)) {
            return 0.0;
        }
    }
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double soonest = kNever;
    for (const HashTimerEntry& entry : timerTargets_) {
        if (entry.paused) {
            continue;
        }
        for (int64_t i = 0; i < entry.timers->count; ++i) {
            const auto* timer = static_cast<const Timer*>(entry.timers->items[i]);
            soonest = std::min(soonest, static_cast<double>(timer->secondsUntilDue()));
        }
    }
    if (soonest <= 0.0) {
        return 0.0;
    }
    // Scheduler time runs at the time scale; stopped, its timers never come due.
    return timeScale_ > 0.0f ? soonest / timeScale_ : kNever;
}

void Scheduler::advanceTimers(float dt)
{
    dt *= timeScale_;
    for (HashTimerEntry& entry : timerTargets_) {
        if (entry.paused) {
            continue;
        }
        for (int64_t i = 0; i < entry.timers->count; ++i) {
            static_cast<Timer*>(entry.timers->items[i])->advance(dt);
        }
    }
}

// --- the tick ---

void Scheduler::update(float dt)
{
    // A tick inside a tick would run the callback that asked for it again, and on its end
    // free entries the outer walk still stands on.
    if (updateTableLocked_) {
        log("Scheduler::update: called from a callback of the running tick; ignored");
        return;
    }
    // A tick is an outermost engine call when a caller runs it directly: what its callbacks
    // let go of is deleted once it is over. Within a frame the frame's own call encloses it.
    const OutermostCall tick;
    // A callback may let go of the last reference to this scheduler.
    RefHold hold(this);
    updateTableLocked_ = true;
    dt *= timeScale_;

    runUpdates(negativeUpdates_, dt);
    runUpdates(zeroUpdates_, dt);
    runUpdates(positiveUpdates_, dt);

    runTimers(dt);

    UpdateList doomed;
    for (const HashUpdateEntry& handle : updateDeleteQueue_) {
        doomed.splice(doomed.end(), *handle.list, handle.entry);
    }
    updateDeleteQueue_.clear();
    doomed.clear();

    updateTableLocked_ = false;
    currentTarget_ = nullptr;

    runFunctions();
}

void Scheduler::runUpdates(UpdateList& list, float dt)
{
    // The next entry is taken before the callback runs; entries unscheduled meanwhile stay
    // linked (marked) until the end of the tick, so the walk never loses its place.
    for (auto entry = list.begin(); entry != list.end();) {
        auto next = std::next(entry);
        if (!entry->paused && !entry->markedForDeletion) {
            // Asked before the call: an update that was busy may change the scene even when
            // this very call is what makes it idle.
            // Both kept callbacks run as copies: either may replace or clear itself. The check
            // may also unschedule or pause its target: asked again before the update.
            if (!entry->isIdle || !callCopy(entry->isIdle)) {
                SceneChanges::note();
            }
            if (!entry->paused && !entry->markedForDeletion) {
                callCopy(entry->callback, dt);
            }
        }
        entry = next;
    }
}

void Scheduler::runTimers(float dt)
{
    for (auto record = timerTargets_.begin(); record != timerTargets_.end();) {
        HashTimerEntry& entry = *record;
        currentTarget_ = &entry;
        currentTargetSalvaged_ = false;
        if (!entry.paused) {
            // The count is read again each time: callbacks add and remove timers.
            for (entry.timerIndex = 0; entry.timerIndex < entry.timers->count;
                 ++entry.timerIndex) {
                Timer* timer = static_cast<Timer*>(entry.timers->items[entry.timerIndex]);
                entry.currentTimer = timer;
                timer->update(dt);
                if (timer->isAborted()) {
                    timer->release();
                }
                entry.currentTimer = nullptr;
            }
        }
        // A record whose last timer went while it was processed lives until here.
        auto next = std::next(record);
        if (currentTargetSalvaged_ && entry.timers->count == 0) {
            removeTimerTarget(record);
        }
        record = next;
    }
    currentTarget_ = nullptr;
}

void Scheduler::runFunctions()
{
    // Checked and taken under the queue's lock in one step; the functions run outside it, so
    // they may queue more (those wait for the next tick).
    const std::vector<std::function<void()>> functions = functionQueue_->takePending();
    if (functions.empty()) {
        return;
    }
    SceneChanges::note();
    for (const auto& function : functions) {
        function();
    }
}

}  // namespace engine
