// Callers that do what callers do from inside the foundation's call-outs: drop the object that
// called them, replace or clear their own callback, call the same API again, end a singleton.
// Each row runs one such caller through the real path and compares what was heard; under
// AddressSanitizer a row that reads freed memory fails outright.

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/IMEDispatcher.h"
#include "engine/foundation/Scheduler.h"
#include "tests/foundation/TrackedRef.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using engine::Scheduler;

namespace {

using Heard = std::vector<std::string>;

// Repeat count passed to the timer rows so that a timer keeps firing until it is unscheduled or
// replaced.
constexpr uint32_t kForever = Scheduler::kRepeatForever;

// Distinct addresses for targets that are only keys.
int gTargets[4];

// A target that unschedules itself when it goes, as a node does.
class SelfUnscheduling : public engine::Ref {
public:
    // Keeps raw pointers, so the scheduler must outlive the target, because the destructor calls
    // into it.
    SelfUnscheduling(Scheduler* scheduler, Heard* heard) : scheduler_(scheduler), heard_(heard) {}
    ~SelfUnscheduling() override
    {
        // In the row where a timer callback holds the last reference, this runs while the
        // scheduler is already unscheduling this same target, calling back into that operation.
        scheduler_->unscheduleAllForTarget(this);
        heard_->push_back("target gone");
    }

private:
    Scheduler* scheduler_;
    Heard* heard_;
};

// Holds one reference and lets go of it when the last copy of what captured it goes.
struct LastReference {
    // Takes over one reference the caller already counted; copies of the shared_ptr captured in a
    // callback keep it, and releasing the target happens only when the scheduler drops the last
    // copy.
    explicit LastReference(engine::Ref* object) : object(object) {}
    ~LastReference() { object->release(); }
    engine::Ref* object;
};

// A selector target whose member hands the action another target, letting go of itself.
class Hopper : public engine::Ref {
public:
    explicit Hopper(Heard* heard) : heard_(heard) {}
    void hop()
    {
        // If the action's hold was the last reference, the hopper is let go of here, yet the next
        // line still reads name_; the row expects "hopped off", so deletion must wait until the
        // call returns.
        action->initWithTarget(nullptr);
        heard_->push_back("hopped " + name_);
    }
    engine::CallFunc* action = nullptr;

private:
    Heard* heard_;
    std::string name_ = "off";
};

// A keyboard delegate that records what it is told and may act on another while told.
class KeyboardDelegate : public engine::IMEDelegate {
public:
    KeyboardDelegate(std::string name, Heard* heard) : name_(std::move(name)), heard_(heard) {}
    // Removing itself from the shared dispatcher when destroyed lets a row destroy a delegate
    // while the dispatcher is going through its list.
    ~KeyboardDelegate() override { engine::IMEDispatcher::sharedDispatcher()->removeDelegate(this); }
    void insertText(const char*, size_t) override {}
    void deleteBackward() override {}
    // The name is recorded before the hook runs, so what was heard shows which delegates were told
    // and in what order.
    void keyboardWillShow(engine::IMEKeyboardNotificationInfo&) override
    {
        heard_->push_back(name_);
        if (onShow) {
            onShow();
        }
    }
    void keyboardDidShow(engine::IMEKeyboardNotificationInfo&) override {}
    void keyboardWillHide(engine::IMEKeyboardNotificationInfo&) override {}
    void keyboardDidHide(engine::IMEKeyboardNotificationInfo&) override {}
    std::function<void()> onShow;

private:
    std::string name_;
    Heard* heard_;
};

// One hostile scenario: name becomes the test name, run plays it through the real code and returns
// what was heard, and expected is what it must equal.
struct HostileRow {
    const char* name;
    std::function<Heard()> run;
    Heard expected;
};

const HostileRow kRows[] = {
    {"a per-frame update lets go of the last reference to its scheduler",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         // The only reference, the one from new, is released inside the tick, yet "second" must
         // still be heard in the same tick, so the scheduler must stay in memory until update
         // returns.
         scheduler->schedulePerFrame(
             [&](float) {
                 heard.push_back("first");
                 scheduler->release();
             },
             &gTargets[0], 0, false);
         scheduler->schedulePerFrame([&](float) { heard.push_back("second"); }, &gTargets[1], 0,
                                     false);
         scheduler->update(0.0f);
         return heard;
     },
     {"first", "second"}},
    {"a per-frame update unschedules itself and the next target",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         scheduler->schedulePerFrame(
             [&](float) {
                 heard.push_back("first");
                 // Unscheduling a target not yet reached in this tick stops it at once: "second"
                 // is never heard, and "first" is not heard again on the second update.
                 scheduler->unscheduleUpdate(&gTargets[0]);
                 scheduler->unscheduleUpdate(&gTargets[1]);
             },
             &gTargets[0], 0, false);
         scheduler->schedulePerFrame([&](float) { heard.push_back("second"); }, &gTargets[1], 0,
                                     false);
         scheduler->update(0.0f);
         scheduler->update(0.0f);
         scheduler->release();
         return heard;
     },
     {"first"}},
    {"a per-frame update asks for a tick while one runs",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         bool asked = false;
         scheduler->schedulePerFrame(
             [&](float) {
                 heard.push_back("update");
                 if (!asked) {
                     asked = true;
                     // The nested update adds nothing to what is heard, and unscheduling target 1
                     // afterwards keeps "next" from running in the outer tick.
                     scheduler->update(0.0f);
                     scheduler->unscheduleUpdate(&gTargets[1]);
                 }
             },
             &gTargets[0], 0, false);
         scheduler->schedulePerFrame([&](float) { heard.push_back("next"); }, &gTargets[1], 0,
                                     false);
         scheduler->update(0.0f);
         scheduler->release();
         return heard;
     },
     {"update"}},
    {"a timer unschedules its whole target and schedules a new one there",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         scheduler->schedule(
             [&](float) {
                 heard.push_back("old");
                 scheduler->unscheduleAllForTarget(&gTargets[0]);
                 scheduler->schedule([&](float) { heard.push_back("new"); }, &gTargets[0], 0.0f,
                                     kForever, 0.0f, false, "b");
             },
             &gTargets[0], 0.0f, kForever, 0.0f, false, "a");
         // With a zero interval the first tick starts the old timer's clock and the second fires
         // it; the third starts the new timer's clock and the fourth fires it, which gives exactly
         // the two expected entries.
         for (int i = 0; i < 4; ++i) {
             scheduler->update(1.0f);
         }
         scheduler->release();
         return heard;
     },
     // The new timer waits for the next tick, which only starts its clock.
     {"old", "new"}},
    {"a timer schedules itself again with a longer interval",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         int fires = 0;
         int tick = 0;
         std::function<void(float)> callback = [&](float) {
             heard.push_back("fired at tick " + std::to_string(tick));
             if (++fires == 1) {
                 // Scheduling the same target and key "k" again changes the running timer's
                 // interval instead of adding a second timer: tick 2 starts its clock and tick 5
                 // fires it after three seconds.
                 scheduler->schedule(callback, &gTargets[0], 3.0f, kForever, 0.0f, false, "k");
             }
         };
         scheduler->schedule(callback, &gTargets[0], 1.0f, kForever, 0.0f, false, "k");
         for (tick = 0; tick < 7; ++tick) {
             scheduler->update(1.0f);
         }
         scheduler->release();
         return heard;
     },
     // Set up again, the timer counts from the next tick as a new one would: that tick starts
     // its clock, and it fires three seconds later.
     {"fired at tick 1", "fired at tick 5"}},
    {"a timer's callback holds the last reference to its target, which is unscheduled",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         auto* target = new SelfUnscheduling(scheduler, &heard);
         auto owner = std::make_shared<LastReference>(target);
         scheduler->schedule([owner, &heard](float) { heard.push_back("fired"); }, target, 1.0f,
                             kForever, 0.0f, false, "a");
         scheduler->schedule([&heard](float) { heard.push_back("fired"); }, target, 1.0f,
                             kForever, 0.0f, false, "b");
         // Now the copy captured by timer "a" holds the last reference, so unscheduling frees that
         // callback, releases the target and runs its destructor's own unschedule inside this one;
         // neither timer fires in the updates after.
         owner.reset();
         scheduler->unscheduleAllForTarget(target);
         scheduler->update(1.0f);
         scheduler->update(1.0f);
         scheduler->release();
         return heard;
     },
     {"target gone"}},
    {"a queued function lets go of its scheduler and queues another",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         // "second", queued before the drain, still runs after the scheduler is released here,
         // while the function queued during the drain is not run in this update, and with the
         // scheduler gone it never runs.
         scheduler->performFunctionInMainThread([&] {
             heard.push_back("first");
             scheduler->performFunctionInMainThread([&] { heard.push_back("never"); });
             scheduler->release();
         });
         scheduler->performFunctionInMainThread([&] { heard.push_back("second"); });
         scheduler->update(0.0f);
         return heard;
     },
     {"first", "second"}},
    {"a task's callback destroys the pool it came from",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         auto* pool = new engine::AsyncTaskPool(scheduler);
         pool->enqueue(
             engine::AsyncTaskPool::TaskType::TASK_IO,
             [&](void*) {
                 heard.push_back("answered");
                 // The pool is deleted from inside its own callback; setting it to null is what
                 // the tick loop waits for.
                 delete pool;
                 pool = nullptr;
             },
             nullptr, [] {});
         // Ticks the scheduler until the callback has run and cleared the pool pointer.
         testsupport::tickUntil(*scheduler, [&] { return pool == nullptr; });
         scheduler->release();
         return heard;
     },
     {"answered"}},
    {"a function action lets go of the last reference to itself",
     [] {
         Heard heard;
         testsupport::freshPool();
         engine::CallFunc* action = nullptr;
         const std::string word = "still here";
         action = engine::CallFunc::create([&heard, &action, word] {
             action->release();
             heard.push_back(word);
         });
         // After this retain and the fresh pool, the action's callback releases what should be its
         // last reference and then reads its captured word; "still here" is expected, so the
         // action and its captures must outlive that release until the call returns.
         action->retain();
         testsupport::freshPool();
         action->update(1.0f);
         return heard;
     },
     {"still here"}},
    {"a selector action's member hands the action another target",
     [] {
         Heard heard;
         testsupport::freshPool();
         auto* hopper = new Hopper(&heard);
         engine::CallFunc* action =
             engine::CallFunc::create(hopper, static_cast<engine::CallFunc::Selector>(&Hopper::hop));
         hopper->action = action;
         hopper->release();  // the action holds it now
         action->update(1.0f);
         testsupport::freshPool();
         return heard;
     },
     {"hopped off"}},
    {"a keyboard delegate removes and destroys the next one while told",
     [] {
         Heard heard;
         auto first = std::make_unique<KeyboardDelegate>("first", &heard);
         auto second = std::make_unique<KeyboardDelegate>("second", &heard);
         auto third = std::make_unique<KeyboardDelegate>("third", &heard);
         engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
         ime->addDelegate(first.get());
         ime->addDelegate(second.get());
         ime->addDelegate(third.get());
         // The first delegate's hook destroys the second while the dispatcher is telling its list;
         // the second's destructor removes it, and the third must still be told.
         first->onShow = [&] { second.reset(); };
         engine::IMEKeyboardNotificationInfo info;
         ime->dispatchKeyboardWillShow(info);
         return heard;
     },
     {"first", "third"}},
    {"a keyboard delegate removes itself while told",
     [] {
         Heard heard;
         auto first = std::make_unique<KeyboardDelegate>("first", &heard);
         auto second = std::make_unique<KeyboardDelegate>("second", &heard);
         engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
         ime->addDelegate(first.get());
         ime->addDelegate(second.get());
         // A delegate removing itself while told does not stop the second from being told in the
         // same dispatch, and the next dispatch tells only the second.
         first->onShow = [&] { ime->removeDelegate(first.get()); };
         engine::IMEKeyboardNotificationInfo info;
         ime->dispatchKeyboardWillShow(info);
         ime->dispatchKeyboardWillShow(info);
         return heard;
     },
     {"first", "second", "second"}},
    {"a released object's destructor autoreleases another and drains the pool again",
     [] {
         Heard heard;
         std::vector<int> destroyed;
         engine::AutoreleasePool* pool = testsupport::freshPool();
         auto* first = new testsupport::TrackedRef(&destroyed, 1);
         // The destructor autoreleases a new object and clears the pool again while the outer
         // clear is still running.
         first->onDestroy = [&] {
             auto* late = new testsupport::TrackedRef(&destroyed, 2);
             late->autorelease();
             pool->clear();
         };
         first->autorelease();
         (new testsupport::TrackedRef(&destroyed, 3))->autorelease();
         pool->clear();
         pool->clear();
         for (int tag : destroyed) {
             heard.push_back(std::to_string(tag));
         }
         return heard;
     },
     // The nested drain takes what was added since the outer one began.
     {"2", "1", "3"}},
    {"a released object's destructor holds and autoreleases itself",
     [] {
         Heard heard;
         std::vector<int> destroyed;
         engine::AutoreleasePool* pool = testsupport::freshPool();
         auto* dying = new testsupport::TrackedRef(&destroyed, 1);
         // What a widget does when its destructor asks for the focus: the pool must not be
         // left a reference to an object that is gone.
         dying->onDestroy = [dying] {
             dying->retain();
             dying->autorelease();
         };
         // The release brings the count to zero and the destructor retains and autoreleases the
         // dying object; "1" is heard once, so it is deleted once, and the later clear must reach
         // only the second object.
         dying->release();
         (new testsupport::TrackedRef(&destroyed, 2))->autorelease();
         pool->clear();
         for (int tag : destroyed) {
             heard.push_back(std::to_string(tag));
         }
         return heard;
     },
     {"1", "2"}},
    {"the per-frame idle check replaces itself while it is asked",
     [] {
         Heard heard;
         auto* scheduler = new Scheduler();
         scheduler->schedulePerFrame([&](float) { heard.push_back("tick"); }, &gTargets[0], 0,
                                     false);
         // What the check captured lives with the check: replacing it frees the capture, which
         // the running check reads afterwards.
         auto words = std::make_shared<std::vector<std::string>>(1, "asked");
         // check's captured words pointer was reset, so the scheduler's copy of check becomes the
         // only holder of the vector once check is cleared.
         std::function<bool()> check;
         check = [&heard, scheduler, words] {
             scheduler->setPerFrameIdleCheck(&gTargets[0], [&heard] {
                 heard.push_back("replaced");
                 return true;
             });
             heard.push_back(words->front());
             return false;
         };
         words.reset();
         scheduler->setPerFrameIdleCheck(&gTargets[0], check);
         check = nullptr;
         // The running check replaces itself, freeing its own capture, and then reads
         // words->front(); "asked" being heard means the running check must stay alive until it
         // returns.
         scheduler->update(0.0f);
         // The expected order puts "replaced" after "tick", so this call asks the current idle
         // check, and the replacement returning true gives infinity.
         EXPECT_EQ(scheduler->secondsUntilWork(), std::numeric_limits<double>::infinity());
         scheduler->setPerFrameIdleCheck(&gTargets[0], [&heard, scheduler, words] {
             scheduler->setPerFrameIdleCheck(&gTargets[0], nullptr);
             // This lambda captures a copy of the reset, empty words pointer, whose use_count is
             // 0; the check clears itself and then still reads that capture.
             heard.push_back("cleared " + std::to_string(words.use_count()));
             return true;
         });
         EXPECT_EQ(scheduler->secondsUntilWork(), std::numeric_limits<double>::infinity());
         scheduler->release();
         return heard;
     },
     {"asked", "tick", "replaced", "cleared 0"}},
    // A clear leaves what its destructors autorelease to the next one; a pool that goes has no
    // next one, and the director's end leaves none before the world goes.
    {"a destructor run by a pool's last clear autoreleases another object",
     [] {
         Heard heard;
         std::vector<int> destroyed;
         auto* pool = new engine::AutoreleasePool("going");
         auto* first = new testsupport::TrackedRef(&destroyed, 1);
         first->onDestroy = [&destroyed] {
             auto* second = new testsupport::TrackedRef(&destroyed, 2);
             second->onDestroy = [&destroyed] {
                 (new testsupport::TrackedRef(&destroyed, 3))->autorelease();
             };
             second->autorelease();
         };
         first->autorelease();
         // Deleting the pool drains it: first's destructor autoreleases second and second's
         // destructor autoreleases third, and all three are expected to be destroyed in that
         // order.
         delete pool;
         for (int tag : destroyed) {
             heard.push_back(std::to_string(tag));
         }
         return heard;
     },
     {"1", "2", "3"}},
};

class FoundationHostileCallers : public ::testing::TestWithParam<HostileRow> {};

// Runs the row's scenario and compares the whole list of what was heard with the row's expected
// list.
TEST_P(FoundationHostileCallers, SurvivesAndKeepsItsWord)
{
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FoundationHostileCallers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HostileRow>& info) {
                             // Each test is named from its row's description through rowName.
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace
