/*
 * Runs move, fade, rotate and scale actions on the fixture's node by stepping its action manager
 * directly and checks the values left on the node. The tests cover how two moves running at once
 * combine, how fade opacity is truncated along the way, that a reversed fade returns to its start
 * opacity, and which absolute actions refuse to reverse. runToEnd is shared by most tests: it
 * steps the manager until the node has no running actions and fails if 100 steps are not enough.
 */
#include <gtest/gtest.h>

#include "engine/foundation/ActionInterval.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/ScaleTo.h"
#include "tests/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

class PropertyActionTest : public testsupport::ActionFixture {
public:
    // Steps the manager until nothing runs on the node (at most a few seconds of frames).
    void runToEnd(float dt = 0.1f)
    {
        // The 100-step cap turns a never-ending action into a failed assertion instead of a hang;
        // at the default dt of 0.1 that allows 10 s of action time.
        for (int i = 0; i < 100 && manager->getNumberOfRunningActionsInTarget(node) > 0; ++i) {
            manager->update(dt);
        }
        ASSERT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    }
};

struct MoveCase {
    const char* name;
    ActionInterval* (*first)();
    ActionInterval* (*second)();
    Vec2 end;
};

// Both cases start from (10, 20). Two moves give (10 + 100, 20 + 50) = (110, 70). In the second,
// the move-to drives toward (200, 0) while the +30 of the move-by is added on top, so y ends at 0
// + 30.
const MoveCase kMoveCases[] = {
    {"two moves add up", []() -> ActionInterval* { return MoveBy::create(1.0f, Vec2(100, 0)); },
     []() -> ActionInterval* { return MoveBy::create(1.0f, Vec2(0, 50)); }, Vec2(110, 70)},
    {"a move displaces a move-to",
     []() -> ActionInterval* { return MoveTo::create(1.0f, Vec2(200, 0)); },
     []() -> ActionInterval* { return MoveBy::create(1.0f, Vec2(0, 30)); }, Vec2(200, 30)},
};

TEST_F(PropertyActionTest, ConcurrentMovesAddUp)
{
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        node->setPosition(Vec2(10, 20));
        manager->addAction(c.first(), node, false);
        manager->addAction(c.second(), node, false);
        // At 0.3 s per step, the 1 s actions finish on the fourth step.
        runToEnd(0.3f);
        EXPECT_NEAR(node->getPosition().x, c.end.x, 1e-3f);
        EXPECT_NEAR(node->getPosition().y, c.end.y, 1e-3f);
    }
}

TEST_F(PropertyActionTest, MoveToFromAPointAlsoMovesZToZero)
{
    // A nonzero z shows that a 2D move-to also sets z to 0.
    node->setPosition3D(Vec3(0, 0, 5));
    manager->addAction(MoveTo::create(0.5f, Vec2(40, 60)), node, false);
    runToEnd();
    EXPECT_EQ(node->getPosition3D().z, 0.0f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 40.0f);
}

TEST_F(PropertyActionTest, FadesTruncateAndReachTheTargetOnlyAtTheEnd)
{
    node->setOpacity(0);
    FadeTo* fade = FadeTo::create(1.0f, 255);
    manager->addAction(fade, node, false);
    // Calling update directly sets progress as a fraction: 0.5 × 255 = 127.5 gives 127, and 0.999
    // × 255 = 254.745 gives 254, so 255 appears only when the action finishes.
    fade->update(0.5f);
    EXPECT_EQ(node->getOpacity(), 127);  // 127.5 truncated
    fade->update(0.999f);
    EXPECT_EQ(node->getOpacity(), 254);
    runToEnd(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(PropertyActionTest, ReversedFadeReturnsToTheStartOpacityAndKeepsItsOrigin)
{
    node->setOpacity(200);
    FadeTo* back = nullptr;
    {
        FadeOut* out = FadeOut::create(0.2f);
        // The reverse is taken before the fade runs and retained so that it outlives the fade out
        // once the manager and the pool drop it.
        back = out->reverse();
        back->retain();
        manager->addAction(out, node, false);
        runToEnd();
        EXPECT_EQ(node->getOpacity(), 0);
    }
    // The fade out is gone from the manager and the pool; the reverse still holds it.
    frame(0.0f);
    manager->addAction(back, node, false);
    runToEnd();
    // The reverse restores 200, the opacity the node had when the fade out started, not full
    // opacity.
    EXPECT_EQ(node->getOpacity(), 200);
    back->release();
}

TEST_F(PropertyActionTest, RotationAndScaleEndValues)
{
    node->setRotation(10.0f);
    manager->addAction(RotateBy::create(0.5f, 90.0f), node, false);
    runToEnd();
    // RotateBy adds 90 to both skews, so setRotation(10) becomes 100 on each; below, with skews 0
    // and 30, each grows by 90 separately.
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 100.0f);

    node->setRotationSkewX(0.0f);
    node->setRotationSkewY(30.0f);
    manager->addAction(RotateBy::create(0.5f, 90.0f), node, false);
    runToEnd();
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 90.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 120.0f);

    manager->addAction(ScaleTo::create(0.5f, 2.0f), node, false);
    runToEnd();
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    // ScaleTo with one factor also sets Z scale.
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
}

TEST_F(PropertyActionTest, ReversesOfAbsoluteActionsAreNull)
{
    EXPECT_EQ(MoveTo::create(1.0f, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1.0f, 10)->reverse(), nullptr);
    testsupport::LogCapture capture;
    // MoveTo has no reverse, so building the reversed sequence fails, logs the error exactly once
    // and returns null.
    Sequence* sequence = Sequence::create(MoveBy::create(1.0f, Vec2(1, 0)),
                                          MoveTo::create(1.0f, Vec2(0, 0)), nullptr);
    EXPECT_EQ(sequence->reverse(), nullptr);
    EXPECT_EQ(capture.count("Sequence::initWithTwoActions error: action is nullptr!!"), 1);
}

}  // namespace
