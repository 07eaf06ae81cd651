/*
 * Tests the timing rules of interval actions and of Sequence, RepeatForever, CallFunc, CallFuncN
 * and ActionTween, partly by stepping actions directly and partly through the director's action
 * manager. Probe actions record every progress value they receive, so expectations compare whole
 * progress histories rather than final states. The fixture supplies one retained node, and run
 * adds an action to it unpaused and hands the action back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/TweenFunction.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/ActionTween.h"
#include "tests/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using testsupport::Probe;

namespace {

class ActionTest : public testsupport::ActionFixture {
public:
    Action* run(Action* action)
    {
        manager->addAction(action, node, false);
        return action;
    }
};

// One row of the timing table: steps go to step in order, and progress lists what update should
// receive for each.
struct TimingCase {
    float duration;
    std::vector<float> steps;     // frame times handed to step
    std::vector<float> progress;  // expected update values
    int doneAfter;                // 1-based step after which the action reports done
};

// Worked first row: the 5 s frame adds only 1e-6, the next 0.5 brings elapsed to 0.500001, and the
// last 0.5 overshoots and is clamped.
const TimingCase kTimingCases[] = {
    // The first step counts as 1e-6 s whatever its frame time.
    {1.0f, {5.0f, 0.5f, 0.5f}, {1e-6f, 0.500001f, 1.0f}, 3},
    // Overshooting frames clamp to exactly 1.
    {0.3f, {0.0f, 0.2f, 0.2f}, {1e-6f / 0.3f, (0.2f + 1e-6f) / 0.3f, 1.0f}, 3},
    // Zero and tiny durations become 1e-6 and finish on the first step.
    {0.0f, {0.016f}, {1.0f}, 1},
    {-0.0000005f, {0.016f}, {1.0f}, 1},
};

TEST_F(ActionTest, IntervalTimingTable)
{
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration);
        std::vector<float> progress;
        Probe* probe = Probe::create(c.duration, &progress);
        // Stepped directly, not through the manager, so only the action's own timing is under
        // test.
        probe->startWithTarget(node);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_FALSE(probe->isDone()) << "before step " << i + 1;
            probe->step(c.steps[i]);
        }
        EXPECT_TRUE(probe->isDone());
        ASSERT_EQ(progress.size(), c.progress.size());
        // The last value is left to the exact check below, since clamping must give exactly 1
        // rather than something near it.
        for (size_t i = 0; i + 1 < progress.size(); ++i) {
            EXPECT_NEAR(progress[i], c.progress[i], 1e-5f) << "update " << i;
        }
        EXPECT_EQ(progress.back(), 1.0f);
        // doneAfter equals the number of steps, so with the check before each step the action must
        // not finish early.
        EXPECT_EQ(static_cast<int>(c.steps.size()), c.doneAfter);
    }
}

TEST_F(ActionTest, ZeroAndTinyDelaysBecomeTheMinimum)
{
    EXPECT_EQ(DelayTime::create(0.0f)->getDuration(), 1e-6f);
    EXPECT_EQ(DelayTime::create(-0.0000005f)->getDuration(), 1e-6f);
    // A positive duration is kept as given and survives clone unchanged.
    EXPECT_EQ(DelayTime::create(0.25f)->clone()->getDuration(), 0.25f);
    // The description text is compared in full, so any change to its format breaks this line.
    EXPECT_EQ(ExtraAction::create()->description(), "<Action | Tag = -1");
}

TEST_F(ActionTest, SequenceCallbackRunsOnceInTheFrameTheSequenceEnds)
{
    std::vector<float> progress;
    int calls = 0;
    Sequence* sequence = Sequence::create(Probe::create(0.3f, &progress),
                                          CallFunc::create([&] { ++calls; }), nullptr);
    ASSERT_NE(sequence, nullptr);
    run(sequence);
    const float frames[] = {0.1f, 0.1f, 0.1f};
    // After three frames elapsed is 1e-6 plus 0.2, still under 0.3, so the callback has not run
    // and the sequence is still counted.
    for (float dt : frames) {
        manager->update(dt);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    }
    // 0.2 s plus the first step's 1e-6 s: the frame that crosses 0.3 s ends everything.
    manager->update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    // A further frame must not call it again: the finished sequence is gone.
    manager->update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, SequenceLeadingCallbackRunsOnTheFirstStep)
{
    int calls = 0;
    run(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(1.0f), nullptr));
    // This first step counts as 1e-6, enough to pass the leading callback, so it fires now; the 1
    // s delay ends within the next 0.5 and 0.6.
    manager->update(0.016f);
    EXPECT_EQ(calls, 1);
    manager->update(0.5f);
    manager->update(0.6f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionTest, LongFrameBringsAJumpedActionToItsEnd)
{
    std::vector<float> first;
    std::vector<float> second;
    run(Sequence::create(Probe::create(0.2f, &first), Probe::create(0.3f, &second), nullptr));
    manager->update(1.0f);  // counts as 1e-6 s
    // The second 1 s frame runs past both 0.2 s and 0.3 s: the first probe ends at 1 and the
    // second, never stepped before, gets a single update of 1.
    manager->update(1.0f);
    EXPECT_EQ(first.back(), 1.0f);
    EXPECT_EQ(second, std::vector<float>{1.0f});
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionTest, SequenceShapes)
{
    std::vector<float> progress;
    Sequence* single = Sequence::create(Probe::create(0.4f, &progress), nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 0.4f);

    // A sequence of no actions is null.
    EXPECT_EQ(Sequence::create(nullptr), nullptr);

    std::vector<int> order;
    auto mark = [&](int n) { return CallFunc::create([&order, n] { order.push_back(n); }); };
    Sequence* chain = Sequence::create(mark(1), DelayTime::create(0.1f), mark(2), mark(3), nullptr);
    ASSERT_NE(chain, nullptr);
    // The clone runs, not chain, so the clone must carry all four actions and their callbacks.
    run(chain->clone());
    // Four 0.05 frames: the first counts 1e-6 and fires mark 1, then elapsed passes 0.1 and marks
    // 2 and 3 follow in order.
    for (int i = 0; i < 4; ++i) {
        manager->update(0.05f);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    testsupport::LogCapture capture;
    // A null second action gives null and logs the error line exactly once.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1.0f), nullptr), nullptr);
    EXPECT_EQ(capture.count("Sequence::initWithTwoActions error: action is nullptr!!"), 1);
}

TEST_F(ActionTest, RepeatForeverCarriesTheOvershoot)
{
    std::vector<float> progress;
    Probe* inner = Probe::create(1.0f, &progress);
    RepeatForever* repeat = RepeatForever::create(inner);
    run(repeat);
    // The first of the three frames counts as 1e-6, so elapsed ends near 0.8.
    for (int i = 0; i < 3; ++i) {
        manager->update(0.4f);
    }
    EXPECT_NEAR(inner->getElapsed(), 0.8f, 1e-5f);
    // Elapsed reaches about 1.2: the inner probe gets 1, restarts and keeps the 0.2 overshoot.
    manager->update(0.4f);
    // The cycle ended on 1 and the new one began with 0.2 s already counted.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[progress.size() - 3], 1.0f);
    EXPECT_NEAR(inner->getElapsed(), 0.2f, 1e-5f);
    EXPECT_FALSE(repeat->isDone());
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);

    // More than a whole cycle of overshoot is wrapped.
    Probe* wrapped = Probe::create(1.0f);
    RepeatForever* other = RepeatForever::create(wrapped);
    other->startWithTarget(node);
    // The first step counts 1e-6; the 3.5 s step is three whole cycles plus about 0.5, so elapsed
    // wraps to 0.5.
    other->step(0.016f);
    other->step(3.5f);
    EXPECT_NEAR(wrapped->getElapsed(), 0.5f, 1e-4f);

    // Repeating nothing yields null.
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(ActionTest, CallFuncNGetsItsTargetAndClonesKeepTheFunction)
{
    std::vector<Node*> seen;
    CallFuncN* call = CallFuncN::create([&](Node* target) { seen.push_back(target); });
    // Running a clone checks that the clone keeps the function and is handed the node it runs on.
    run(call->clone());
    manager->update(0.0f);
    EXPECT_EQ(seen, std::vector<Node*>{node});
}

TEST_F(ActionTest, RunningOneActionTwiceIsRefused)
{
    Node* other = Node::create();
    std::vector<float> progress;
    Probe* probe = Probe::create(1.0f, &progress);
    run(probe);
    testsupport::LogCapture capture;
    // Both calls are refused and logged, one for the same node and one for another, and the probe
    // keeps its first target.
    manager->addAction(probe, node, false);
    manager->addAction(probe, other, false);
    EXPECT_EQ(capture.count("is already running"), 2);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 0);
    EXPECT_EQ(probe->getTarget(), node);
    // These two updates bring elapsed to 0.5 plus 1e-6, short of 1, so two values are recorded and
    // the probe still runs.
    manager->update(0.0f);
    manager->update(0.5f);
    EXPECT_EQ(progress.size(), 2u);

    // Once it has finished, it may run again.
    manager->update(0.6f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    manager->addAction(probe, other, false);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 1);
}

// A node that also receives tween values, recording each value and its key in the order they
// arrive.
class TweenTarget : public Node, public ActionTweenDelegate {
public:
    static TweenTarget* create()
    {
        auto* target = new TweenTarget();
        target->init();
        target->autorelease();
        return target;
    }
    void tweenValueChanged(float value, const std::string& key) override
    {
        values.push_back(value);
        keys.push_back(key);
    }
    std::vector<float> values;
    std::vector<std::string> keys;
};

TEST_F(ActionTest, TweenDrivesItsDelegate)
{
    TweenTarget* target = TweenTarget::create();
    // Tweens the key zoom from 1 to 3 over 1 s.
    manager->addAction(ActionTween::create(1.0f, "zoom", 1.0f, 3.0f), target, false);
    manager->update(0.0f);
    manager->update(0.5f);
    manager->update(0.5f);
    ASSERT_EQ(target->values.size(), 3u);
    // Halfway the value is 2, midway between 1 and 3; the final value is exactly 3.
    EXPECT_NEAR(target->values[1], 2.0f, 1e-4f);
    EXPECT_EQ(target->values[2], 3.0f);
    EXPECT_EQ(target->keys[0], "zoom");
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(target), 0);

    EXPECT_EQ(tweenfunc::quintEaseOut(0.0f), 0.0f);
    EXPECT_EQ(tweenfunc::quintEaseOut(1.0f), 1.0f);
    // At 0.5 the curve gives 1 minus 0.5 to the fifth, that is 1 - 1/32.
    EXPECT_NEAR(tweenfunc::quintEaseOut(0.5f), 1.0f - 1.0f / 32.0f, 1e-6f);
}

}  // namespace
