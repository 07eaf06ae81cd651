/*
 * Tests the Scheduler. It covers keyed timers with interval, repeat and delay, per-frame updates
 * ordered by priority, unscheduling, pausing and adding from inside callbacks, time scale, and the
 * queue of functions run on the main thread, including producers on other threads. FireLog's
 * callbacks capture a shared token. Each test drops its own copy of that token, so a weak_ptr
 * expires exactly when the scheduler frees the timer holding the callback. A timer's first update
 * after scheduling only starts its clock, which is why most tests tick once before they expect
 * fires.
 */
#include "engine/foundation/Scheduler.h"
#include "tests/foundation/TrackedRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using engine::Scheduler;

constexpr uint32_t kForever = Scheduler::kRepeatForever;

// Distinct target keys for tests that only need addresses.
int gTargets[16];

// Counts its own fires; the timer that holds it is gone once the token has expired.
struct FireLog {
    std::vector<float> dts;
    // Shared with every callback handed out, so its use count follows the callbacks' lifetimes.
    std::shared_ptr<int> token = std::make_shared<int>(0);

    engine::SchedulerFunc callback()
    {
        auto keep = token;
        // Captures this, so the FireLog must outlive any tick that can still fire the callback.
        return [this, keep](float dt) { dts.push_back(dt); };
    }
};

struct TimerCase {
    const char* name;
    float interval;
    uint32_t repeat;
    float delay;
    std::vector<float> ticks;  // dt of each tick; the first one only starts the clock
    std::vector<float> fired;  // dt handed to each fire
    bool goneAtEnd;            // the timer has run out and been freed
};
// Traced: with interval 1 and repeat 2, the first tick starts the clock, the next three fire with
// dt 1 (repeat + 1 fires), and the timer is then freed. Ticks 0 then 3.5 at interval 1 give three
// fires of 1 and keep 0.5 of the 3.5. With delay 0.5, repeat 1 and interval 1, ticks of 0.5, 0.5,
// 0.5 fire first with the delay 0.5 and then with a full interval of 1, and the tick of 5 finds
// the timer gone.
const TimerCase kTimerCases[] = {
    {"interval 1, repeat 2: three fires, then removed", 1.0f, 2, 0.0f,
     {1, 1, 1, 1, 1, 1}, {1, 1, 1}, true},
    {"repeat 0 fires exactly once", 1.0f, 0, 0.0f, {1, 1, 1, 1}, {1}, true},
    {"a long first frame only starts the clock", 1.0f, kForever, 0.0f, {5}, {}, false},
    {"a long later frame catches up interval by interval", 1.0f, kForever, 0.0f,
     {0, 3.5f}, {1, 1, 1}, false},
    {"interval 0 fires every tick with the whole delta", 0.0f, kForever, 0.0f,
     {0.25f, 0.5f, 0.0f, 0.125f}, {0.5f, 0.0f, 0.125f}, false},
    {"delay then interval 0: the delay and the remainder in one tick", 0.0f, kForever, 0.5f,
     {0, 0.75f}, {0.5f, 0.25f}, false},
    {"delay then interval 0 with no remainder still fires twice", 0.0f, kForever, 0.5f,
     {0, 0.5f}, {0.5f, 0.0f}, false},
    {"delay counts as the first of repeat + 1 fires", 1.0f, 1, 0.5f,
     {0, 0.5f, 0.5f, 0.5f, 5}, {0.5f, 1}, true},
    {"not yet at the delay: nothing", 1.0f, kForever, 2.0f, {0, 1, 0.5f}, {}, false},
};

TEST(Scheduler, TimerFiresAsOftenAsIntervalRepeatAndDelayAllow)
{
    for (const TimerCase& c : kTimerCases) {
        SCOPED_TRACE(c.name);
        Scheduler scheduler;
        FireLog log;
        std::weak_ptr<int> alive = log.token;
        scheduler.schedule(log.callback(), &gTargets[0], c.interval, c.repeat, c.delay, false,
                           "timer");
        // From here on only the scheduler's copy of the callback keeps the token alive.
        log.token.reset();
        for (float dt : c.ticks) {
            scheduler.update(dt);
        }
        EXPECT_EQ(log.dts, c.fired);
        EXPECT_EQ(alive.expired(), c.goneAtEnd);
    }
}

TEST(Scheduler, TimerWithoutKeyStillRunsOut)
{
    // Only the key names a timer for removal; one without a key must still go when done.
    Scheduler scheduler;
    FireLog log;
    std::weak_ptr<int> alive = log.token;
    // Interval 0 and repeat 0: of the five updates the first starts the clock and the second gives
    // the single fire.
    scheduler.schedule(log.callback(), &gTargets[0], 0.0f, 0, 0.0f, false, "");
    log.token.reset();
    for (int i = 0; i < 5; ++i) {
        scheduler.update(1.0f);
    }
    EXPECT_EQ(log.dts.size(), 1u);
    EXPECT_TRUE(alive.expired());
}

TEST(Scheduler, SameKeyRestartsTheTimerAndKeepsItsCallback)
{
    Scheduler scheduler;
    FireLog first;
    FireLog second;
    std::weak_ptr<int> secondAlive = second.token;
    scheduler.schedule(first.callback(), &gTargets[0], 1.0f, kForever, 0.0f, false, "k");
    scheduler.update(0);
    scheduler.update(1);
    ASSERT_EQ(first.dts.size(), 1u);

    // Same target and key as the first timer: the interval becomes 2 and the clock restarts, but
    // the first callback stays and the new one is dropped at once.
    scheduler.schedule(second.callback(), &gTargets[0], 2.0f, kForever, 0.0f, false, "k");
    second.token.reset();
    EXPECT_TRUE(secondAlive.expired()) << "a second timer was kept";
    scheduler.update(5);  // restarted: only starts the clock again
    scheduler.update(1);  // the new interval is 2
    EXPECT_EQ(first.dts.size(), 1u);
    scheduler.update(1);
    // The second fire gets dt 2, the whole new interval built up over two ticks of 1.
    EXPECT_EQ(first.dts, (std::vector<float>{1, 2}));
    EXPECT_TRUE(second.dts.empty());

    // Another key is another timer.
    scheduler.schedule(second.callback(), &gTargets[0], 0.0f, kForever, 0.0f, false, "other");
    // The first tick starts the new timer's clock and the second fires it once with interval 0.
    scheduler.update(1);
    scheduler.update(1);
    EXPECT_EQ(second.dts.size(), 1u);
}

TEST(Scheduler, PerFrameUpdatesRunByPriorityThenRegistrationOrder)
{
    struct Registration {
        int target;
        int priority;
    };
    // Lower priority runs first. Equal priorities keep registration order: at -5 targets 1 then 5,
    // at 0 targets 2 then 3, at 1 targets 0 then 7. INT_MIN sorts ahead of all of them.
    const Registration registrations[] = {{0, 1},  {1, -5}, {2, 0}, {3, 0},  {4, 5},
                                          {5, -5}, {6, INT_MIN}, {7, 1}, {8, -1}};
    const std::vector<int> expected = {6, 1, 5, 8, 2, 3, 0, 7, 4};

    Scheduler scheduler;
    std::vector<int> order;
    for (const Registration& r : registrations) {
        int target = r.target;
        scheduler.schedulePerFrame([&order, target](float) { order.push_back(target); },
                                   &gTargets[target], r.priority, false);
    }
    scheduler.update(0.016f);
    EXPECT_EQ(order, expected);
}

TEST(Scheduler, ReRegisteringAPerFrameUpdate)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    auto named = [&calls](std::string name) {
        return [&calls, name](float) { calls.push_back(name); };
    };
    scheduler.schedulePerFrame(named("old"), &gTargets[0], 3, false);
    scheduler.schedulePerFrame(named("other"), &gTargets[1], 2, false);
    // Registering target 0 again at the same priority is ignored: "old" keeps running and "same
    // priority" never does.
    scheduler.schedulePerFrame(named("same priority"), &gTargets[0], 3, false);
    scheduler.update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "old"}));

    calls.clear();
    // A new priority replaces the entry's callback and moves it: priority 1 now runs before
    // "other" at 2.
    scheduler.schedulePerFrame(named("new priority"), &gTargets[0], 1, false);
    scheduler.update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"new priority", "other"}));
}

TEST(Scheduler, UnschedulingUpdatesInsideATick)
{
    Scheduler scheduler;
    std::vector<int> calls;
    FireLog kept;
    std::weak_ptr<int> selfAlive;
    {
        // Target 0 unschedules itself and target 1, which comes right after it.
        auto token = std::make_shared<int>(0);
        selfAlive = token;
        scheduler.schedulePerFrame(
            [&, token](float) {
                calls.push_back(0);
                scheduler.unscheduleUpdate(&gTargets[0]);
                scheduler.unscheduleUpdate(&gTargets[1]);
            },
            &gTargets[0], 0, false);
    }
    scheduler.schedulePerFrame([&](float) { calls.push_back(1); }, &gTargets[1], 0, false);
    scheduler.schedulePerFrame([&](float) { calls.push_back(2); }, &gTargets[2], 0, false);

    scheduler.update(0);
    // Target 1 is skipped even though it was still ahead in this tick's walk, while target 2 still
    // runs. The removed entry's callback is released by the time update returns.
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));
    EXPECT_TRUE(selfAlive.expired()) << "the entry outlived its tick";
    scheduler.update(0);
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 2}));
}

TEST(Scheduler, TimerUnschedulingItselfStopsAtOnceAndIsFreed)
{
    Scheduler scheduler;
    int fires = 0;
    std::weak_ptr<int> alive;
    {
        auto token = std::make_shared<int>(0);
        alive = token;
        // Ten intervals fit in the second tick; the first fire removes the timer.
        scheduler.schedule(
            [&, token](float) {
                ++fires;
                scheduler.unschedule("self", &gTargets[0]);
                EXPECT_FALSE(alive.expired()) << "freed while its callback runs";
            },
            &gTargets[0], 0.1f, kForever, 0.0f, false, "self");
    }
    scheduler.update(0);
    // Interval 0.1 over a tick of 1.0 could catch up ten times, but the unschedule in the first
    // fire ends the catch-up.
    scheduler.update(1.0f);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(alive.expired());
    scheduler.update(1.0f);
    EXPECT_EQ(fires, 1);
}

TEST(Scheduler, UnschedulingAllOfATargetFromItsOwnTimer)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    FireLog other;
    std::weak_ptr<int> otherAlive = other.token;
    scheduler.schedule(
        [&](float) {
            calls.push_back("first");
            scheduler.unscheduleAllForTarget(&gTargets[0]);
        },
        &gTargets[0], 0.0f, kForever, 0.0f, false, "first");
    scheduler.schedule(other.callback(), &gTargets[0], 0.0f, kForever, 0.0f, false, "second");
    other.token.reset();
    scheduler.schedulePerFrame([&](float) { calls.push_back("update"); }, &gTargets[0], 0,
                               false);
    scheduler.update(0);  // starts both clocks
    scheduler.update(1);
    // Per-frame updates run before timers in a tick. The first timer's removal of its target takes
    // the second timer before it fires and also ends the per-frame update.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "first"}));
    EXPECT_TRUE(other.dts.empty());
    EXPECT_TRUE(otherAlive.expired());

    // The target can be scheduled again afterwards.
    FireLog again;
    scheduler.schedule(again.callback(), &gTargets[0], 0.0f, 0, 0.0f, false, "again");
    scheduler.update(0);
    scheduler.update(1);
    EXPECT_EQ(again.dts.size(), 1u);
}

TEST(Scheduler, TimersAddedDuringATickJoinTheWalk)
{
    Scheduler scheduler;
    FireLog late;
    FireLog sameTarget;
    scheduler.schedule(
        [&](float) {
            scheduler.schedule(sameTarget.callback(), &gTargets[0], 0.0f, kForever, 0.0f, false,
                               "added");
            scheduler.schedule(late.callback(), &gTargets[1], 0.0f, kForever, 0.0f, false, "late");
        },
        &gTargets[0], 0.0f, 0, 0.0f, false, "adder");
    // Starts the adder's clock. On the next tick it fires once, because of repeat 0, and schedules
    // both timers.
    scheduler.update(0);
    scheduler.update(1);  // both new timers get their clock-starting update in this tick
    scheduler.update(1);
    EXPECT_EQ(late.dts.size(), 1u);
    EXPECT_EQ(sameTarget.dts.size(), 1u);
}

TEST(Scheduler, PausedTargetsWaitAndKeepTheirTime)
{
    Scheduler scheduler;
    FireLog timer;
    int updates = 0;
    scheduler.schedule(timer.callback(), &gTargets[0], 1.0f, kForever, 0.0f, false, "t");
    scheduler.schedulePerFrame([&](float) { ++updates; }, &gTargets[0], 0, false);
    scheduler.update(0);
    scheduler.pauseTarget(&gTargets[0]);
    // While the target is paused, neither its update nor its timer runs, and the 5 seconds do not
    // count toward the timer.
    scheduler.update(5);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(timer.dts.empty());
    scheduler.resumeTarget(&gTargets[0]);
    // One second after resuming fires the timer once, so the paused time was not carried over.
    scheduler.update(1);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(timer.dts.size(), 1u);

    // A target first scheduled paused stays paused until resumed.
    FireLog paused;
    scheduler.schedule(paused.callback(), &gTargets[1], 0.0f, kForever, 0.0f, true, "p");
    // These ticks are dropped while paused. After resuming, the first tick starts the clock and
    // the second fires.
    scheduler.update(1);
    scheduler.update(1);
    EXPECT_TRUE(paused.dts.empty());
    scheduler.resumeTarget(&gTargets[1]);
    scheduler.update(1);
    scheduler.update(1);
    EXPECT_EQ(paused.dts.size(), 1u);
}

class Probe : public engine::Ref {
public:
    void tick(float dt) { ticks.push_back(dt); }
    void update(float dt) { updates.push_back(dt); }
    std::vector<float> ticks;
    std::vector<float> updates;
};

TEST(Scheduler, SelectorTimersAndUpdateMembers)
{
    Scheduler scheduler;
    Probe probe;
    // The cast lets a Probe member function be scheduled as a selector on a Ref target.
    auto selector = static_cast<engine::SchedulerSelector>(&Probe::tick);
    scheduler.schedule(selector, &probe, 0.5f, false);
    scheduler.schedule(selector, &probe, 0.5f, false);  // the same selector: still one timer
    scheduler.scheduleUpdate(&probe, 0, false);
    scheduler.update(0);
    scheduler.update(1);
    // Both timer calls share one selector, so there is one timer: tick 0 starts its clock and tick
    // 1 holds two intervals of 0.5. The update member gets every delta, including the first 0.
    EXPECT_EQ(probe.ticks, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(probe.updates, (std::vector<float>{0, 1}));

    scheduler.unschedule(selector, &probe);
    scheduler.unscheduleUpdate(&probe);
    scheduler.update(1);
    EXPECT_EQ(probe.ticks.size(), 2u);
    EXPECT_EQ(probe.updates.size(), 2u);
}

TEST(Scheduler, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    struct Case {
        int minPriority;
        std::vector<int> survivors;  // priorities still updated
    };
    // Updates with priority at or above the minimum go: INT_MIN removes all four and 5 keeps -10,
    // -3 and 0. The timer on target 9 is removed in every case, since its callback never runs even
    // at minimum 5.
    const Case cases[] = {{INT_MIN, {}}, {-3, {-10}}, {0, {-10, -3}}, {5, {-10, -3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPriority);
        Scheduler scheduler;
        std::vector<int> ran;
        const int priorities[] = {-10, -3, 0, 5};
        for (int i = 0; i < 4; ++i) {
            int priority = priorities[i];
            scheduler.schedulePerFrame([&ran, priority](float) { ran.push_back(priority); },
                                       &gTargets[i], priority, false);
        }
        FireLog timer;
        scheduler.schedule(timer.callback(), &gTargets[9], 0.0f, kForever, 0.0f, false, "t");
        scheduler.unscheduleAllWithMinPriority(c.minPriority);
        scheduler.update(0);
        scheduler.update(1);
        std::vector<int> expected;
        for (int priority : c.survivors) {
            expected.push_back(priority);
        }
        // Each survivor appears twice because it runs on both ticks.
        expected.insert(expected.end(), c.survivors.begin(), c.survivors.end());
        std::sort(expected.begin(), expected.end());
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(timer.dts.empty());
    }
}

TEST(Scheduler, UnscheduleAllFromInsideACallback)
{
    Scheduler scheduler;
    int later = 0;
    // Priority -1 runs first in the tick, so its unscheduleAll removes the priority 1 update and
    // the timer before either runs.
    scheduler.schedulePerFrame([&](float) { scheduler.unscheduleAll(); }, &gTargets[0], -1, false);
    scheduler.schedulePerFrame([&](float) { ++later; }, &gTargets[1], 1, false);
    scheduler.schedule([&](float) { ++later; }, &gTargets[2], 0.0f, kForever, 0.0f, false, "t");
    scheduler.update(0);
    scheduler.update(1);
    EXPECT_EQ(later, 0);
}

TEST(Scheduler, TimeScaleMultipliesEveryDelta)
{
    Scheduler scheduler;
    scheduler.setTimeScale(0.5f);
    FireLog timer;
    std::vector<float> updates;
    scheduler.schedule(timer.callback(), &gTargets[0], 0.0f, kForever, 0.0f, false, "t");
    scheduler.schedulePerFrame([&](float dt) { updates.push_back(dt); }, &gTargets[0], 0, false);
    scheduler.update(0);
    // A scale of 0.5 halves the 2: the update sees 1, and the interval-0 timer fires once with 1.
    scheduler.update(2);
    EXPECT_EQ(updates, (std::vector<float>{0, 1}));
    EXPECT_EQ(timer.dts, (std::vector<float>{1}));
}

TEST(Scheduler, DestroyingTheSchedulerFreesItsTimers)
{
    FireLog timer;
    std::weak_ptr<int> alive = timer.token;
    {
        Scheduler scheduler;
        scheduler.schedule(timer.callback(), &gTargets[0], 1.0f, kForever, 0.0f, false, "t");
        timer.token.reset();
        EXPECT_FALSE(alive.expired());
    }
    // Destroying the scheduler releases the last copy of the callback.
    EXPECT_TRUE(alive.expired());
}

TEST(Scheduler, QueuedFunctionsRunLastInTheTickInQueueOrder)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.schedulePerFrame([&](float) { calls.push_back("update"); }, &gTargets[0], 0, false);
    scheduler.schedule([&](float) { calls.push_back("timer"); }, &gTargets[0], 0.0f, kForever,
                       0.0f, false, "t");
    scheduler.update(0);
    calls.clear();
    scheduler.performFunctionInMainThread([&] {
        calls.push_back("first");
        // Queued while the queue runs: waits for the next tick.
        scheduler.performFunctionInMainThread([&] { calls.push_back("next tick"); });
    });
    scheduler.performFunctionInMainThread([&] { calls.push_back("second"); });
    scheduler.update(1);
    // Queued functions run after updates and timers, in queue order.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "timer", "first", "second"}));
    calls.clear();
    scheduler.update(1);
    // The function queued from inside the queue run waits for this tick.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "timer", "next tick"}));
}

TEST(Scheduler, FunctionsQueuedFromSeveralThreadsAllRunInTheirThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    Scheduler scheduler;
    // Only the main thread touches these: the functions run inside its ticks.
    std::vector<std::vector<int>> received(kThreads);
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Each thread queues its own indices in order, so any reordering within a thread
                // shows up in received.
                scheduler.performFunctionInMainThread([&received, t, i] { received[t].push_back(i); });
            }
            finished.fetch_add(1);
        });
    }
    // Tick while the producers run, so the queue is taken while it is being filled.
    while (finished.load() < kThreads) {
        scheduler.update(0.016f);
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // Runs whatever was queued after the last tick in the loop.
    scheduler.update(0.016f);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(received[t][i], i) << "thread " << t;
        }
    }
}

}  // namespace
