/*
 * Tests the director's action manager by calling its update by hand on nodes the test owns,
 * checking what happens when steps, callbacks and destructors change the manager's elements while
 * it walks them. The fixture takes the manager from the director, flushes one frame, and removes
 * every action in teardown so no test's actions carry into the next. Each test holds its node by
 * the single reference heldNode gives it and releases it at the end, so reference counts show when
 * the manager adds and drops its own reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/scene/ActionManager.h"
#include "tests/actions/ActionTestSupport.h"

using namespace engine;
using testsupport::Probe;
using testsupport::TestNode;

namespace {

class ActionManagerTest : public testsupport::DirectorFixture {
public:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        manager = director->getActionManager();
        testsupport::DirectorFixture::frame(0.0f);  // empties the pool of set-up objects
    }
    void TearDown() override
    {
        // Runs before the base teardown, so actions left behind by a failed expectation are
        // removed while the manager is still reachable.
        manager->removeAllActions();
        DirectorFixture::TearDown();
    }

    // A node held by the test (one reference) until it is let go.
    TestNode* heldNode(bool* destroyed = nullptr)
    {
        // Made with new and never autoreleased, so the one reference belongs to the test, which
        // must release it; the onDestroy hook lets a test see when that release was the last one.
        auto* node = new TestNode();
        node->init();
        if (destroyed != nullptr) {
            node->onDestroy = [destroyed] { *destroyed = true; };
        }
        return node;
    }

    ActionManager* manager = nullptr;
};

TEST_F(ActionManagerTest, CallbackStoppingItsNodeEndsTheElementAfterItsTurn)
{
    bool destroyed = false;
    TestNode* node = heldNode(&destroyed);
    int calls = 0;
    bool returned = false;
    manager->addAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                            ++calls;
                                            manager->removeAllActionsFromTarget(node);
                                            returned = true;
                                        }),
                                        nullptr),
                       node, false);
    // A second action on the same target adds no further reference: the count is 2, the test's one
    // plus one from the manager.
    manager->addAction(RepeatForever::create(DelayTime::create(1.0f)), node, false);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    // The zero frame is the first step; the 0.2 s frame passes the 0.1 s delay, so the callback
    // runs during this update and removes both actions mid-walk.
    manager->update(0.0f);
    manager->update(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(returned);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    // Only the test's reference is left, so the element was ended and its target released within
    // the same update.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, ActionAddedFromAStepRunsInTheSameFrame)
{
    TestNode* node = heldNode();
    std::vector<std::string> order;
    std::vector<float> added;
    Probe* before = Probe::create(1.0f);
    before->onUpdate = [&](float) { order.push_back("before"); };
    manager->addAction(before, node, false);
    manager->addAction(CallFunc::create([&] {
                           order.push_back("call");
                           Probe* late = Probe::create(1.0f, &added);
                           manager->addAction(late, node, false);
                           EXPECT_EQ(late->getTarget(), node);  // started at once
                       }),
                       node, false);
    manager->update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "call"}));
    // The late probe recorded one value, so it was stepped in this same update, after the callback
    // that added it.
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);
    manager->removeAllActionsFromTarget(node);
    node->release();
}

TEST_F(ActionManagerTest, RemovalsFromInsideAStep)
{
    struct Case {
        const char* name;
        bool removeSelf;  // A removes itself, else A removes B
        bool bStepped;
    };
    // When A removes B, B is taken out before its turn and never steps; when A removes itself, B
    // still gets its turn. Either way one action remains.
    const Case cases[] = {{"A removes B", false, false}, {"A removes A", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode* node = heldNode();
        Probe* a = Probe::create(1.0f);
        Probe* b = Probe::create(1.0f);
        bool bRan = false;
        b->onUpdate = [&](float) { bRan = true; };
        // a and b are captured by value because they are the lambda's own subjects; c and manager
        // outlive this update, so they are taken by reference.
        a->onUpdate = [&, a, b](float) { manager->removeAction(c.removeSelf ? a : b); };
        manager->addAction(a, node, false);
        manager->addAction(b, node, false);
        manager->update(0.016f);
        EXPECT_EQ(bRan, c.bStepped);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
        manager->removeAllActionsFromTarget(node);
        node->release();
    }
}

TEST_F(ActionManagerTest, NodeHeldOnlyByItsActionsGoesAfterOneMoreFrame)
{
    bool destroyed = false;
    TestNode* node = heldNode(&destroyed);
    std::vector<float> progress;
    manager->addAction(Probe::create(5.0f, &progress), node, false);
    // From here the manager's reference is the only one on the node.
    node->release();  // let go without cleanup, as a parent removing it without cleanup would
    EXPECT_FALSE(destroyed);
    manager->update(0.1f);
    EXPECT_EQ(progress.size(), 1u);
    // The probe was stepped once and the node destroyed in that same update, even with most of its
    // 5 s action left.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

// A node let go during the walk is destroyed only after it, so a destructor that stops the
// actions of the next node in the walk cannot pull that node out from under the walk.
TEST_F(ActionManagerTest, ElementsDeletedDuringTheWalkAreFreedAfterIt)
{
    std::vector<std::string> events;
    TestNode* first = heldNode();
    TestNode* second = heldNode();
    Probe* firstProbe = Probe::create(5.0f);
    Probe* secondProbe = Probe::create(5.0f);
    secondProbe->onUpdate = [&](float) { events.push_back("second stepped"); };
    first->onDestroy = [&] {
        events.push_back("first destroyed");
        manager->removeAllActionsFromTarget(second);
    };
    manager->addAction(firstProbe, first, false);
    manager->addAction(secondProbe, second, false);
    // first is now held only by the manager, so the update drops it; its destructor then removes
    // second's actions.
    first->release();
    manager->update(0.1f);
    // second's probe stepped before first's destructor ran, so the destruction waited until the
    // walk was over.
    EXPECT_EQ(events, (std::vector<std::string>{"second stepped", "first destroyed"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    second->release();
}

TEST_F(ActionManagerTest, QueriesAndPausing)
{
    TestNode* node = heldNode();
    TestNode* pausedNode = heldNode();
    Probe* firstTagged = Probe::create(1.0f);
    Probe* secondTagged = Probe::create(1.0f);
    firstTagged->setTag(7);
    secondTagged->setTag(7);
    secondTagged->setFlags(0x4);
    manager->addAction(firstTagged, node, false);
    manager->addAction(secondTagged, node, false);
    // With two actions tagged 7, the lookup returns the one added first.
    EXPECT_EQ(manager->getActionByTag(7, node), firstTagged);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(node, 7), 2);

    std::vector<float> pausedProgress;
    manager->addAction(Probe::create(1.0f, &pausedProgress), pausedNode, true);
    // pausedNode was added already paused, so the only target paused here is node.
    Vector<Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1);
    EXPECT_EQ(paused.at(0), node);
    // Resuming just the returned targets leaves pausedNode paused: its probe records nothing, yet
    // all three actions stay counted.
    manager->resumeTargets(paused);
    manager->update(0.1f);
    EXPECT_TRUE(pausedProgress.empty());
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3);

    // Removes secondTagged, the only action given flag 0x4, leaving firstTagged.
    manager->removeActionsByFlags(0x4, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    manager->removeAllActionsByTag(7, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    manager->removeAllActions();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    node->release();
    pausedNode->release();
}

}  // namespace
