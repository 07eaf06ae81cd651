/*
 * Tests the scrolling view's rules and its touch handling in a simulated scene. Two pure functions
 * are checked from tables: the move threshold, measured in inches of screen, and the scissor box
 * of a view nested in another. The fixture puts a vertical view over a taller container. Simulated
 * fingers drive touches through the scene's event dispatch, while frame steps run flicks,
 * spring-backs and animations. Other tests cover a view hidden, removed or paused mid-touch, how
 * many fingers it accepts, where children go, and the scissor calls recorded while drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>

#include "engine/foundation/Action.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/PoolManager.h"
#include "engine/widgets/ScrollView.h"
#include "tests/widgets/WidgetTestSupport.h"

using namespace engine;
using engine::extension::ScrollView;
using widgettest::Finger;

namespace {

using widgettest::kPastThreshold;
// Below the simulated phone's move threshold (see kPastThreshold).
constexpr float kBelowThreshold = 10.0f;
// Touch points pass through the inverted node transforms.
constexpr float kTolerance = 1e-3f;

struct ThresholdCase {
    int dpi;
    float scale;     // pixels per point
    float distance;  // points
    bool passes;
};
// Points times the mean scale gives pixels, which the threshold compares against a length in
// inches at the given dpi. At 326 dpi and scale 1, 14.2 points fail and 14.3 pass; at scale 2,
// half as many points, 7.1 and 7.2, give the same pixels. The sign is ignored, so −7.2 passes like
// 7.2, and 0 does not pass.
const ThresholdCase kThresholdCases[] = {
    {326, 1.0f, 14.2f, false}, {326, 1.0f, 14.3f, true},  {326, 2.0f, 7.1f, false},
    {326, 2.0f, 7.2f, true},   {264, 4.0f, 2.88f, false}, {264, 4.0f, 2.89f, true},
    {326, 2.0f, -7.2f, true},  {326, 2.0f, 0.0f, false},  {132, 1.0f, 5.8f, true},
};

TEST(ScrollViewRules, MoveThresholdInInchesOfScreen)
{
    for (const ThresholdCase& c : kThresholdCases) {
        SCOPED_TRACE(testing::Message()
                     << c.dpi << " dpi, scale " << c.scale << ", " << c.distance << " pt");
        EXPECT_EQ(ScrollView::passesMoveThreshold(c.distance, c.scale, c.scale, c.dpi), c.passes);
    }
    // The two scales are averaged.
    EXPECT_TRUE(ScrollView::passesMoveThreshold(7.2f, 1.0f, 3.0f, 326));
}

struct ScissorCase {
    Rect parent;
    Rect frame;
    Rect expected;
};
// The result is the overlap of the two rects. When they only touch, the shared edge gives zero
// width but keeps the overlapping height of 50. When they do not meet, both sizes are zero and the
// origin is the frame's own, so a clip set from it draws nothing.
const ScissorCase kScissorCases[] = {
    {{0, 0, 100, 100}, {50, 60, 100, 100}, {50, 60, 50, 40}},  // overlapping corner
    {{0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},    // inside the parent
    {{10, 20, 30, 40}, {0, 0, 100, 100}, {10, 20, 30, 40}},    // around the parent
    {{0, 0, 100, 100}, {100, 0, 50, 50}, {100, 0, 0, 50}},     // touching edges meet
    {{0, 0, 100, 100}, {150, 120, 50, 50}, {150, 120, 0, 0}},  // apart: nothing is drawn
    {{0, 0, 100, 100}, {-80, 0, 50, 100}, {-80, 0, 0, 0}},     // apart on the left
};

TEST(ScrollViewRules, NestedScissorIsTheIntersectionOrNothing)
{
    for (const ScissorCase& c : kScissorCases) {
        const Rect box = ScrollView::nestedScissorRect(c.parent, c.frame);
        SCOPED_TRACE(testing::Message() << box.origin.x << "," << box.origin.y << " "
                                        << box.size.width << "x" << box.size.height);
        EXPECT_TRUE(box.equals(c.expected));
    }
}

// A node that reports its destruction.
class WatchedNode : public Node {
public:
    // Allocates without throwing, stores where to report destruction, then autoreleases. The
    // caller must retain the node before the pool drains if it is to survive.
    static WatchedNode* create(bool* destroyed)
    {
        auto* node = new (std::nothrow) WatchedNode();
        node->destroyed_ = destroyed;
        node->init();
        node->autorelease();
        return node;
    }
    // Writes through the pointer given to create, so that flag must outlive the node.
    ~WatchedNode() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

// Shows the kept offset animation.
class ProbeScrollView : public ScrollView {
public:
    static ProbeScrollView* create(Size viewSize)
    {
        auto* view = new (std::nothrow) ProbeScrollView();
        view->initWithViewSize(viewSize);
        view->autorelease();
        return view;
    }
    // Exposes the view's animatedScrollAction_ member so a test can check the reference count of
    // the kept animation.
    Action* keptAction() const { return animatedScrollAction_; }
};

class CountingDelegate : public extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

// A vertical 200 x 200 view at (50, 100) onto a 200 x 600 container at offset (0, 0): the
// offset may go from -400 (top shown) to 0 (bottom shown).
class ScrollViewTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        scroll = ScrollView::create(Size(200, 200));
        ASSERT_NE(scroll, nullptr);
        scroll->setDirection(ScrollView::VERTICAL);
        scroll->setPosition(Vec2(50, 100));
        scroll->setContentSize(Size(200, 600));
        scroll->setDelegate(&delegate);
        scene->addChild(scroll);
    }

    float offsetY() const { return scroll->getContentOffset().y; }

    // A drag down past the threshold whose last step is `step` points, then the release.
    void flickDown(float step)
    {
        // Finger 0 starts at (150, 250), inside the view's box from (50, 100) to (250, 300). The
        // first move only crosses the threshold and does not scroll. The second move's step is the
        // speed the release flicks with.
        Finger finger(0);
        finger.down(150, 250);
        finger.move(150, 250 - kPastThreshold);
        finger.move(150, 250 - kPastThreshold - step);
        finger.up();
    }

    ScrollView* scroll = nullptr;  // weak: the scene holds it
    CountingDelegate delegate;
};

TEST_F(ScrollViewTest, InitialState)
{
    EXPECT_TRUE(scroll->isBounceable());
    EXPECT_TRUE(scroll->isClippingToBounds());
    EXPECT_TRUE(scroll->getContainer()->getPosition().equals(Vec2(0, 0)));
    EXPECT_TRUE(scroll->getContentSize().equals(Size(200, 600)));
    // The offset limits follow from the sizes: the minimum on y is view minus content, 200 − 600 =
    // −400, and the maximum is 0. The insets reach one fifth of the view, 40 points, past each
    // limit: −440 and 40 on y, ±40 on x, where the container fits exactly.
    EXPECT_TRUE(scroll->minContainerOffset().equals(Vec2(0, -400)));
    EXPECT_TRUE(scroll->maxContainerOffset().equals(Vec2(0, 0)));
    EXPECT_TRUE(scroll->getMinInset().equals(Vec2(-40, -440)));
    EXPECT_TRUE(scroll->getMaxInset().equals(Vec2(40, 40)));
    EXPECT_TRUE(scroll->getViewRect().equals(Rect(50, 100, 200, 200)));
}

// Crossing the threshold only marks the touch as moved, and travel counts from that point. The
// next 10 points give an offset of −10, with no catch-up of the earlier travel. Sideways movement
// is dropped because only the vertical axis is allowed.
TEST_F(ScrollViewTest, TravelUpToTheThresholdIsNotApplied)
{
    Finger finger(0);
    finger.down(150, 250);
    finger.move(150, 250 - kBelowThreshold);
    EXPECT_FALSE(scroll->isTouchMoved());
    EXPECT_EQ(offsetY(), 0.0f);

    finger.move(150, 250 - kPastThreshold);
    EXPECT_TRUE(scroll->isTouchMoved());
    EXPECT_EQ(offsetY(), 0.0f);  // no jump

    finger.move(150, 250 - kPastThreshold - 10);
    EXPECT_NEAR(offsetY(), -10.0f, kTolerance);
    finger.move(170, 250 - kPastThreshold - 30);  // x is not an allowed axis
    EXPECT_NEAR(offsetY(), -30.0f, kTolerance);
    EXPECT_EQ(scroll->getContentOffset().x, 0.0f);
}

// A release before the threshold is a tap: dragging ends with no flick speed, so five frames
// change nothing.
TEST_F(ScrollViewTest, TapStartsNoFlick)
{
    Finger finger(0);
    finger.down(150, 250);
    finger.move(150, 250 - kBelowThreshold);
    finger.up();
    EXPECT_FALSE(scroll->isDragging());
    frames(5);
    EXPECT_EQ(offsetY(), 0.0f);
}

// Moving the finger up raises the offset above its maximum of 0. The first 10 points start at the
// limit and apply in full. The next 10 start beyond it and apply at 0.35, so 10 + 3.5 = 13.5.
// After release nothing flicks, and the container returns to 0.
TEST_F(ScrollViewTest, BeyondTheLimitsTheContainerFollowsAtADamping)
{
    Finger finger(0);
    finger.down(150, 150);
    finger.move(150, 150 + kPastThreshold);
    finger.move(150, 150 + kPastThreshold + 10);  // from the limit 0: not damped yet
    EXPECT_NEAR(offsetY(), 10.0f, kTolerance);
    finger.move(150, 150 + kPastThreshold + 20);  // beyond it: 0.35 of the travel
    EXPECT_NEAR(offsetY(), 13.5f, kTolerance);
    finger.up();
    frames(60);  // the flick ends at once beyond the limit and springs back
    EXPECT_NEAR(offsetY(), 0.0f, kTolerance);
}

// The last drag step becomes the flick speed: −10 in the first frame, then 0.95 of the previous
// step each frame. From 10 the step is about 1.05 after 44 frames and would fall to about 0.99 at
// the next. So the flick stops after about 45 steps and some 180 points, near −190, well above
// −400.
TEST_F(ScrollViewTest, FlickSlowsByAFactorPerFrameAndStopsAtOnePointPerFrame)
{
    flickDown(10);

    std::vector<float> steps;
    float last = offsetY();
    for (int i = 0; i < 120; ++i) {
        frame();
        const float now = offsetY();
        if (now != last) {
            steps.push_back(now - last);
        }
        last = now;
    }
    // Frames where the offset did not change are skipped, so only flick steps are compared.
    ASSERT_GE(steps.size(), 10u);
    EXPECT_NEAR(steps[0], -10.0f, kTolerance);
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i] / steps[i - 1], 0.95f, 1e-4f) << "frame " << i;
    }
    // It stopped once the speed fell to 1 point per frame, inside the limits.
    EXPECT_GT(std::fabs(steps.back()), 1.0f);
    EXPECT_LE(std::fabs(steps.back()) * 0.95f, 1.0f);
    EXPECT_LE(std::fabs(scroll->getScrollDistance().y), 1.0f);
    EXPECT_GT(offsetY(), -400.0f);
}

// Starting 20 points above the minimum, the drag carries the offset past −400. On release the
// flick stops beyond the limit, and the spring-back settles on −400.
TEST_F(ScrollViewTest, FlickPastTheInsetStopsAndSpringsBack)
{
    scroll->setContentOffset(Vec2(0, -380));
    Finger finger(0);
    finger.down(150, 250);
    finger.move(150, 250 - kPastThreshold);
    finger.move(150, 250 - kPastThreshold - 15);  // -395
    finger.move(150, 250 - kPastThreshold - 30);  // -410: beyond, 15 x 0.35
    finger.up();
    frames(60);
    EXPECT_NEAR(offsetY(), -400.0f, kTolerance);
    EXPECT_FALSE(scroll->isDragging());
}

// A touch landing during a flick stops it where it is: the offset read just after the touch begins
// holds for five more frames.
TEST_F(ScrollViewTest, ANewTouchStopsTheFlick)
{
    flickDown(10);
    frame();
    frame();
    Finger again(1);
    again.down(150, 250);
    const float held = offsetY();
    frames(5);
    EXPECT_EQ(offsetY(), held);
    again.up();
}

// The release arrives while the view is hidden, yet it still clears the drag. The touch does not
// stay among the view's touches to turn the next finger into a pinch.
TEST_F(ScrollViewTest, ATouchEndingWhileHiddenIsLetGo)
{
    Finger finger(0);
    finger.down(150, 250);
    finger.move(150, 250 - kPastThreshold);
    scroll->setVisible(false);
    finger.up();
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTouchMoved());
    frames(3);

    scroll->setVisible(true);
    Finger next(1);
    next.down(150, 250);
    EXPECT_TRUE(scroll->isDragging());  // a single finger again, not a pinch
    next.move(150, 250 - kPastThreshold);
    next.move(150, 250 - kPastThreshold - 10);
    EXPECT_NEAR(offsetY(), -10.0f, kTolerance);
    next.up();
}

TEST_F(ScrollViewTest, ATouchEndingAfterTheViewLeftTheSceneIsLetGo)
{
    // The view is taken out of the tree mid-drag and kept; the touch ends while it is out (the
    // GL view frees it), and the view comes back.
    Finger finger(0);
    finger.down(150, 250);
    finger.move(150, 250 - kPastThreshold);
    // Held across the removal so the view survives outside the scene. The removal alone already
    // clears the drag, before the finger lifts.
    scroll->retain();
    scroll->removeFromParent();
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTouchMoved());
    finger.up();
    scene->addChild(scroll);
    // The scene holds the view again, so the test gives its own hold back.
    scroll->release();
    frames(1);

    Finger next(1);
    next.down(150, 250);
    EXPECT_TRUE(scroll->isDragging());  // a single finger again, not a pinch with a dead one
    next.move(150, 250 - kPastThreshold);
    next.move(150, 250 - kPastThreshold - 10);
    EXPECT_NEAR(offsetY(), -10.0f, kTolerance);
    next.up();
}

TEST_F(ScrollViewTest, ATouchEndingWhileADialogIsUpIsLetGo)
{
    // A button over the view takes the same touch and, on release, opens a dialog that pauses
    // what lies under it; the touches come through the GL view, which frees each one when it
    // ends.
    Node* button = Node::create();
    scene->addChild(button);
    auto* press = EventListenerTouchOneByOne::create();
    press->onTouchBegan = [](Touch*, Event*) { return true; };
    // On release the button pauses the scroll view, as the dialog in the comment above would.
    press->onTouchEnded = [this](Touch*, Event*) { scroll->pause(); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(press, button);
    frame();

    // The same id serves the begin, move and end of one touch, and is raised for the next so that
    // it reads as a new finger.
    intptr_t id = 0;
    auto send = [this, &id](void (GLView::*handler)(int, intptr_t[], float[], float[]), float x,
                            float y) {
        float xs[] = {x};
        float ys[] = {480.0f - y};  // the view's pixels, origin top left
        (view->*handler)(1, &id, xs, ys);
    };
    send(&GLView::handleTouchesBegin, 150, 250);
    send(&GLView::handleTouchesMoveWithoutForce, 150, 250 - kPastThreshold);
    send(&GLView::handleTouchesEnd, 150, 250 - kPastThreshold);
    // Even with the pause made during the end, the view holds no drag afterwards.
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTouchMoved());

    // The dialog closes; the next touch is one finger dragging, not a pinch with a dead one.
    button->removeFromParent();
    // Resumed, the view must take the fresh touch as a single-finger drag: 10 points past the
    // threshold scroll it to −10.
    scroll->resume();
    ++id;
    send(&GLView::handleTouchesBegin, 150, 250);
    EXPECT_TRUE(scroll->isDragging());
    send(&GLView::handleTouchesMoveWithoutForce, 150, 250 - kPastThreshold);
    send(&GLView::handleTouchesMoveWithoutForce, 150, 250 - kPastThreshold - 10);
    EXPECT_NEAR(offsetY(), -10.0f, kTolerance);
    send(&GLView::handleTouchesEnd, 150, 250 - kPastThreshold - 10);
}

// (10, 10) is outside the view's box, (50, 100) to (250, 300), so the view does not claim it. A
// view that is visible itself but sits under a hidden parent also refuses a touch inside its box.
TEST_F(ScrollViewTest, TouchesOutsideTheViewOrUnderAHiddenParentAreNotClaimed)
{
    Finger outside(0);
    outside.down(10, 10);
    EXPECT_FALSE(scroll->isDragging());
    outside.cancel();

    Node* parent = Node::create();
    scene->addChild(parent);
    scroll->retain();
    scroll->removeFromParent();
    parent->addChild(scroll);
    scroll->release();
    parent->setVisible(false);
    Finger inside(1);
    inside.down(150, 250);
    EXPECT_FALSE(scroll->isDragging());
    inside.cancel();
}

// Two fingers make a pinch and the third is kept without dragging. A fourth is refused outright:
// onTouchBegan returns false. Ending the three accepted touches directly on the view leaves it
// idle. The refused touch was never held, so it is not ended.
TEST_F(ScrollViewTest, AFourthFingerIsRefused)
{
    Finger a(0), b(1), c(2), d(3);
    Touch* mine[] = {a.touch(), b.touch(), c.touch()};
    a.down(100, 150);
    b.down(200, 250);
    c.down(150, 200);
    EXPECT_FALSE(scroll->isDragging());  // two fingers pinch; the third waits
    EXPECT_FALSE(scroll->onTouchBegan(d.touch(), nullptr));
    for (Touch* touch : mine) {
        scroll->onTouchEnded(touch, nullptr);
    }
    EXPECT_FALSE(scroll->isDragging());
}

// The animation calls the delegate while it runs and lands on −100 within 20 frames. After it
// finishes, five more frames bring no further callbacks.
TEST_F(ScrollViewTest, AnimatedOffsetReportsEveryFrameAndEndsOnTarget)
{
    scroll->setContentOffset(Vec2(0, -100), true);
    const int atStart = delegate.scrolls;
    frames(20);
    EXPECT_NEAR(offsetY(), -100.0f, kTolerance);
    EXPECT_GE(delegate.scrolls - atStart, 9);  // 0.15 s of frames and the end
    const int atEnd = delegate.scrolls;
    frames(5);
    EXPECT_EQ(delegate.scrolls, atEnd);
}

// A 150 by 100 container inside the 200 by 200 view has crossed limits: the minimum offset (50,
// 100) lies above the maximum (0, 0). On the scrolled axes, relocation takes y = 100, which puts
// the container's top at the view's top, and x = 0, the maximum. An axis that cannot scroll keeps
// its value, such as x = 30 when vertical.
TEST_F(ScrollViewTest, ShortContainerRelocatesToTheTopEdge)
{
    struct Case {
        int direction;
        Vec2 start;
        Vec2 expected;
    };
    const Case cases[] = {
        {ScrollView::VERTICAL, Vec2(0, 0), Vec2(0, 100)},
        {ScrollView::VERTICAL, Vec2(30, 300), Vec2(30, 100)},  // x is left alone
        {ScrollView::HORIZONTAL, Vec2(30, 50), Vec2(0, 50)},   // crossed x limits: max wins
        {ScrollView::BOTH, Vec2(-20, -20), Vec2(0, 100)},
    };
    scroll->setContentSize(Size(150, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        scroll->setDirection(c.direction);
        scroll->setContentOffset(c.start);
        scroll->relocateContainer(false);
        EXPECT_TRUE(scroll->getContentOffset().equals(c.expected));
    }
}

// Without bounce, setContentOffset clamps at once to the limits 0 and −400, with no spring-back
// over frames.
TEST_F(ScrollViewTest, WithoutBouncingTheOffsetIsClamped)
{
    scroll->setBounceable(false);
    scroll->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(offsetY(), 0.0f);
    scroll->setContentOffset(Vec2(0, -900));
    EXPECT_EQ(offsetY(), -400.0f);
}

// addChild on the view moves children into the container, name and order included, and removeChild
// takes them from there. The container itself is the exception: removing it detaches it from the
// view, and adding it back puts it under the view again, not inside itself.
TEST_F(ScrollViewTest, ChildrenLandInTheContainer)
{
    Node* child = Node::create();
    scroll->addChild(child);
    EXPECT_EQ(child->getParent(), scroll->getContainer());
    Node* named = Node::create();
    scroll->addChild(named, 2, "row");
    EXPECT_EQ(scroll->getContainer()->getChildByName("row"), named);
    scroll->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(scroll->getContainer()->getChildrenCount(), 1);

    Node* container = scroll->getContainer();
    scroll->removeChild(container);
    EXPECT_EQ(container->getParent(), nullptr);
    scroll->addChild(container);
    EXPECT_EQ(container->getParent(), scroll);
}

// A view built on a given container keeps its own hold on it. After removeAllChildren and draining
// the autorelease pool, which ends the container's autorelease reference, it still exists and is
// still the view's container. It goes only when the view itself is released.
TEST_F(ScrollViewTest, TheContainerOutlivesItsRemoval)
{
    bool destroyed = false;
    auto* container = WatchedNode::create(&destroyed);
    auto* view = ScrollView::create(Size(100, 100), container);
    view->retain();
    view->removeAllChildren();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(view->getContainer(), container);
    view->addChild(container);
    EXPECT_EQ(container->getParent(), view);
    view->release();
    EXPECT_TRUE(destroyed);
}

// After the animation ends the view still keeps the action, so the count is 2: the view's hold and
// the test's retain. Removing the view from the scene, its only other holder, and running a frame
// ends the view and its hold. That leaves the test's 1, which is then released.
TEST_F(ScrollViewTest, TheKeptOffsetAnimationIsReleasedWithTheView)
{
    auto* view = ProbeScrollView::create(Size(100, 100));
    view->setContentSize(Size(100, 400));
    scene->addChild(view);
    view->setContentOffset(Vec2(0, -200), true);
    Action* kept = view->keptAction();
    ASSERT_NE(kept, nullptr);
    kept->retain();
    frames(20);  // done: only the view and this test hold it
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    view->removeFromParent();
    frame();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

// The inner view at (150, 150) in the container lands at world (50 + 150, 100 + 150) = (200, 250).
// Its box, (200, 250) to (300, 350), meets the outer (50, 100) to (250, 300) in (200, 250, 50,
// 50). The draw sets the outer box, then that overlap, then the outer box again. The scissor test
// is enabled and disabled once each and is off after the frame.
TEST_F(ScrollViewTest, NestedViewsClipToTheIntersectionAndRestoreTheOuterBox)
{
    // Inner 100 x 100 at (150, 150) in the outer container: world (200, 250).
    ScrollView* inner = ScrollView::create(Size(100, 100));
    inner->setPosition(Vec2(150, 150));
    scroll->addChild(inner);
    view->scissorBoxes.clear();
    recorder.clear();
    frame();
    ASSERT_EQ(view->scissorBoxes.size(), 3u);
    EXPECT_TRUE(view->scissorBoxes[0].equals(Rect(50, 100, 200, 200)));
    EXPECT_TRUE(view->scissorBoxes[1].equals(Rect(200, 250, 50, 50)));
    EXPECT_TRUE(view->scissorBoxes[2].equals(Rect(50, 100, 200, 200)));
    EXPECT_EQ(recorder.count("enable 3089"), 1);  // GL_SCISSOR_TEST
    EXPECT_EQ(recorder.count("disable 3089"), 1);
    EXPECT_EQ(recorder.enabled.count(GL_SCISSOR_TEST), 0u);

    // Moved apart from the outer view: nothing of it may be drawn.
    inner->setPosition(Vec2(300, 300));
    view->scissorBoxes.clear();
    frame();
    ASSERT_EQ(view->scissorBoxes.size(), 3u);
    EXPECT_TRUE(view->scissorBoxes[1].equals(Rect(350, 400, 0, 0)));
    EXPECT_TRUE(view->scissorBoxes[2].equals(Rect(50, 100, 200, 200)));
}

// With clipping off, no scissor box is set and the scissor test is never enabled.
TEST_F(ScrollViewTest, NoClippingNoScissor)
{
    scroll->setClippingToBounds(false);
    view->scissorBoxes.clear();
    recorder.clear();
    frame();
    EXPECT_TRUE(view->scissorBoxes.empty());
    EXPECT_EQ(recorder.count("enable 3089"), 0);
}

}  // namespace
