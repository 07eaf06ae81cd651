/*
 * Checks how GLView turns a frame size, a 320x480 design size and a resolution policy into scales,
 * an effective design size and a viewport, and how cameras' viewports, touches and drawable
 * resizes pass through that placement. A subclass with no surface runs the base logic. The touch
 * fixture holds a retained view at scale 2 and records each batch the view dispatches, so tests
 * see delivered slot ids and locations rather than what was fed in.
 */
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/platform/GLView.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The base class's logic with nothing of a surface.
class PlainGLView : public GLView {
public:
    // The frame is set before the view is returned, so setDesignResolutionSize has a frame to
    // divide; autorelease leaves the view to the pool unless a caller retains it.
    static PlainGLView* create(float width, float height)
    {
        auto* view = new (std::nothrow) PlainGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    // The surface hooks do nothing and report the context ready, so only the base class's
    // arithmetic runs.
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

struct PolicyCase {
    float frameWidth;
    float frameHeight;
    ResolutionPolicy policy;
    float scaleX;
    float scaleY;
    float designWidth;
    float designHeight;
    Rect viewport;
};

}  // namespace

TEST(GLView, ResolutionPoliciesAgainstTheDesignSize)
{
    using P = ResolutionPolicy;
    // tall is 1136/480 ≈ 2.367, the height ratio of a 640x1136 frame; pad is 2048/480 ≈ 4.267 for
    // 1536x2048.
    const float tall = 1136.0f / 480.0f;
    const float pad = 2048.0f / 480.0f;
    // For 640x1136, SHOW_ALL takes min(2, 2.367)=2 and centres a 640x960 picture at
    // y=(1136−960)/2=88. FIXED_HEIGHT scales by tall and widens the design to 640/2.367≈270.4,
    // kept as 271, so the viewport is ≈641.4 wide at x≈−0.7. FIXED_WIDTH on 1536x2048 scales by
    // 4.8, and its design height 2048/4.8≈426.7 is kept as 427, giving y≈−0.8. NO_BORDER takes the
    // larger ratio; EXACT_FIT scales each axis separately.
    const PolicyCase cases[] = {
        {640, 960, P::SHOW_ALL, 2, 2, 320, 480, Rect(0, 0, 640, 960)},
        {640, 960, P::FIXED_HEIGHT, 2, 2, 320, 480, Rect(0, 0, 640, 960)},
        {640, 960, P::FIXED_WIDTH, 2, 2, 320, 480, Rect(0, 0, 640, 960)},
        {640, 1136, P::SHOW_ALL, 2, 2, 320, 480, Rect(0, 88, 640, 960)},
        {640, 1136, P::FIXED_HEIGHT, tall, tall, 271, 480,
         Rect((640 - 271 * tall) / 2, 0, 271 * tall, 1136)},
        {640, 1136, P::FIXED_WIDTH, 2, 2, 320, 568, Rect(0, 0, 640, 1136)},
        {640, 1136, P::NO_BORDER, tall, tall, 320, 480,
         Rect((640 - 320 * tall) / 2, 0, 320 * tall, 1136)},
        {640, 1136, P::EXACT_FIT, 2, tall, 320, 480, Rect(0, 0, 640, 1136)},
        {1536, 2048, P::FIXED_HEIGHT, pad, pad, 360, 480, Rect(0, 0, 1536, 2048)},
        {1536, 2048, P::SHOW_ALL, pad, pad, 320, 480,
         Rect((1536 - 320 * pad) / 2, 0, 320 * pad, 2048)},
        {1536, 2048, P::FIXED_WIDTH, 4.8f, 4.8f, 320, 427,
         Rect(0, (2048 - 427 * 4.8f) / 2, 1536, 427 * 4.8f)},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " policy "
                                        << static_cast<int>(c.policy));
        PlainGLView* view = PlainGLView::create(c.frameWidth, c.frameHeight);
        view->setDesignResolutionSize(320, 480, c.policy);
        EXPECT_FLOAT_EQ(c.scaleX, view->getScaleX());
        EXPECT_FLOAT_EQ(c.scaleY, view->getScaleY());
        EXPECT_FLOAT_EQ(c.designWidth, view->getDesignResolutionSize().width);
        EXPECT_FLOAT_EQ(c.designHeight, view->getDesignResolutionSize().height);
        EXPECT_NEAR(c.viewport.origin.x, view->getViewPortRect().origin.x, 1e-3);
        EXPECT_NEAR(c.viewport.origin.y, view->getViewPortRect().origin.y, 1e-3);
        EXPECT_NEAR(c.viewport.size.width, view->getViewPortRect().size.width, 1e-3);
        EXPECT_NEAR(c.viewport.size.height, view->getViewPortRect().size.height, 1e-3);
    }
}

TEST(GLView, ViewportInPointsBecomesTheCamerasViewportInPixels)
{
    PlainGLView* view = PlainGLView::create(640, 1136);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    // Points become pixels as point times scale plus the viewport origin: x=10·2=20,
    // y=20·2+88=128, width 200, height 100.
    view->setViewPortInPoints(10, 20, 100, 50);
    // The result is read back through Camera's default viewport, so the test checks where cameras
    // will draw.
    const Rect viewport = Camera::getDefaultViewport();
    EXPECT_FLOAT_EQ(20.0f, viewport.origin.x);
    EXPECT_FLOAT_EQ(40.0f + 88.0f, viewport.origin.y);
    EXPECT_FLOAT_EQ(200.0f, viewport.size.width);
    EXPECT_FLOAT_EQ(100.0f, viewport.size.height);
}

TEST(GLView, NoBorderShowsLessThanTheDesignAndZeroSizesChangeNothing)
{
    PlainGLView* view = PlainGLView::create(640, 1136);
    // NO_BORDER scales by tall≈2.367, so only 640/2.367≈270.4 design points across are visible,
    // centred at x=(320−270.4)/2≈24.8.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::NO_BORDER);
    const Size visible = view->getVisibleSize();
    const Vec2 origin = view->getVisibleOrigin();
    EXPECT_LT(visible.width, 320.0f);
    EXPECT_FLOAT_EQ(480.0f, visible.height);
    EXPECT_GT(origin.x, 0.0f);
    EXPECT_FLOAT_EQ((320.0f - visible.width) / 2.0f, origin.x);

    // A zero width leaves the earlier NO_BORDER policy and 320 width in place, even though a new
    // policy and height were passed.
    view->setDesignResolutionSize(0, 600, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(ResolutionPolicy::NO_BORDER, view->getResolutionPolicy());
    EXPECT_FLOAT_EQ(320.0f, view->getDesignResolutionSize().width);

    // A frame alone does not rescale; an unset design size takes the frame.
    PlainGLView* fresh = PlainGLView::create(100, 200);
    EXPECT_FLOAT_EQ(100.0f, fresh->getDesignResolutionSize().width);
    EXPECT_FLOAT_EQ(1.0f, fresh->getScaleX());
}

namespace {

// One dispatched batch: the listener sees each touch's slot, not the id fed in, and its location
// in view coordinates.
struct TouchRecord {
    EventTouch::EventCode code;
    std::vector<int> ids;
    std::vector<Vec2> points;
};

class TouchSlotTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        glView = PlainGLView::create(640, 960);
        glView->retain();
        // Frame 640x960 at SHOW_ALL gives scale 2 and a zero viewport origin, which the
        // single-touch test's expected points rely on.
        glView->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto record = [this](EventTouch::EventCode code) {
            return [this, code](const std::vector<Touch*>& touches, Event*) {
                TouchRecord r{code, {}, {}};
                for (Touch* t : touches) {
                    r.ids.push_back(t->getId());
                    r.points.push_back(t->getLocationInView());
                }
                records.push_back(r);
            };
        };
        listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = record(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = record(EventTouch::EventCode::CANCELLED);
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        // The slots are process-wide: leave them all free.
        std::vector<intptr_t> all;
        // Every id the tests feed is below 1000, so cancelling ids 0 to 999 frees any slot a test
        // left held.
        for (intptr_t id = 0; id < 1000; ++id) {
            all.push_back(id);
        }
        std::vector<float> zeros(all.size(), 0.0f);
        // Multi-touch is switched on first so the cancel reaches every held id, not only a single
        // tracked finger.
        glView->setMultipleTouchEnabled(true);
        glView->handleTouchesCancel(static_cast<int>(all.size()), all.data(), zeros.data(),
                                    zeros.data());
        glView->release();
        DirectorFixture::TearDown();
    }

    // Every id in a batch gets the same x and y; any phase other than begin, move or end is sent
    // as a cancel.
    void touches(const char* phase, std::vector<intptr_t> ids, float x = 0, float y = 0)
    {
        std::vector<float> xs(ids.size(), x);
        std::vector<float> ys(ids.size(), y);
        const int n = static_cast<int>(ids.size());
        const std::string p = phase;
        if (p == "begin") {
            glView->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
        } else if (p == "move") {
            glView->handleTouchesMoveWithoutForce(n, ids.data(), xs.data(), ys.data());
        } else if (p == "end") {
            glView->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
        } else {
            glView->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
        }
    }

    PlainGLView* glView = nullptr;  // retained
    std::vector<TouchRecord> records;
};

}  // namespace

TEST_F(TouchSlotTest, FifteenSlotsFreedSlotsReusedUnknownIdsIgnored)
{
    glView->setMultipleTouchEnabled(true);
    std::vector<intptr_t> sixteen;
    for (intptr_t i = 0; i < 16; ++i) {
        sixteen.push_back(100 + i);
    }
    // Sixteen fingers in one batch yield one dispatch carrying slots 0 to 14, so id 115 is left
    // without a slot.
    touches("begin", sixteen);
    ASSERT_EQ(1u, records.size());
    const std::vector<int> slots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(slots, records[0].ids);

    struct Step {
        const char* phase;
        std::vector<intptr_t> ids;
        bool dispatched;
        std::vector<int> slots;
    };
    // Ending 103 frees slot 3, which 200 takes as the lowest free slot; the cancel reports slots 3
    // and 4 and drops unknown 999; 201 and 202 then refill 3 and 4 in order.
    const Step steps[] = {
        {"move", {115}, false, {}},  // the sixteenth finger never got a slot
        {"end", {115}, false, {}},
        {"move", {999}, false, {}},   // never down
        {"begin", {100}, false, {}},  // already down
        {"end", {103}, true, {3}},
        {"begin", {200}, true, {3}},  // takes the freed slot
        {"cancel", {200, 104, 999}, true, {3, 4}},
        {"begin", {201, 202}, true, {3, 4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.phase << " " << s.ids[0]);
        records.clear();
        touches(s.phase, s.ids);
        ASSERT_EQ(s.dispatched ? 1u : 0u, records.size());
        if (s.dispatched) {
            EXPECT_EQ(s.slots, records[0].ids);
        }
    }
}

TEST_F(TouchSlotTest, SingleTouchModeFollowsOnlyTheFirstFinger)
{
    // Multi-touch stays off, so every event of finger 2 is dropped while finger 1 is down.
    touches("begin", {1}, 200, 400);
    touches("begin", {2}, 10, 10);
    touches("move", {2}, 12, 12);
    touches("end", {2}, 12, 12);
    touches("move", {1}, 202, 400.5f);
    touches("end", {1}, 202, 400.5f);
    touches("begin", {2}, 10, 10);  // tracking ended: the next finger is accepted
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(EventTouch::EventCode::BEGAN, records[0].code);
    EXPECT_EQ(EventTouch::EventCode::MOVED, records[1].code);
    EXPECT_EQ(EventTouch::EventCode::ENDED, records[2].code);
    EXPECT_EQ(EventTouch::EventCode::BEGAN, records[3].code);
    // Frame pixels to design points, origin top left: scale 2.
    EXPECT_FLOAT_EQ(101.0f, records[1].points[0].x);
    // 202/2=101 and 400.5/2=200.25, with the viewport origin at 0.
    EXPECT_FLOAT_EQ(200.25f, records[1].points[0].y);
}

// A window manager may give the window any size: the frame keeps its size and design, and shows
// scaled to fit the drawable, keeping its shape, centred between bars on whole pixels. The
// cameras' viewport and touches go through the same placement, and back again.
TEST(GLView, FrameShownInADrawableOfAnotherSize)
{
    struct Case {
        float width, height;  // the drawable
        Rect shown;           // where the frame shows in it, GL's origin bottom left
    };
    // Scale is min(w/640, h/960). For 1200x700 it is 700/960, giving a width of 1400/3≈466.7 and a
    // left offset (1200−466.7)/2≈366.7 kept as 366; for 1001x961 the offset 180.17 is kept as 180.
    // Only offsets become whole; sizes stay fractional.
    const Case cases[] = {
        {640, 960, Rect(0, 0, 640, 960)},             // as asked
        {1280, 1920, Rect(0, 0, 1280, 1920)},         // twice as big
        {320, 480, Rect(0, 0, 320, 480)},             // half
        {1200, 700, Rect(366, 0, 1400.0f / 3, 700)},  // wider: bars left and right
        {400, 900, Rect(0, 150, 400, 600)},           // taller: bars above and below
        {1001, 961, Rect(180, 0, 640.0f * 961 / 960, 961)},  // odd: whole pixels
        {640, 960, Rect(0, 0, 640, 960)},             // and back
    };
    PlainGLView* view = PlainGLView::create(640, 960);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    // The viewport is set once, over the whole design and before any drawable change, so each case
    // expects it to match the shown rectangle.
    view->setViewPortInPoints(0, 0, 320, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Cases run in order on one view, so the last row checks that returning to 640x960
        // restores the unscaled placement.
        view->setDrawableSize(c.width, c.height);
        // The frame and its design stay what the game laid its screens out for.
        EXPECT_EQ(640.0f, view->getFrameSize().width);
        EXPECT_EQ(960.0f, view->getFrameSize().height);
        EXPECT_EQ(320.0f, view->getDesignResolutionSize().width);
        EXPECT_EQ(480.0f, view->getDesignResolutionSize().height);
        const Rect shown = view->getFrameRectInDrawable();
        EXPECT_NEAR(c.shown.origin.x, shown.origin.x, 1e-3);
        EXPECT_NEAR(c.shown.origin.y, shown.origin.y, 1e-3);
        EXPECT_NEAR(c.shown.size.width, shown.size.width, 1e-3);
        EXPECT_NEAR(c.shown.size.height, shown.size.height, 1e-3);
        // The viewport asked for before the change follows it without being asked again.
        const Rect viewport = Camera::getDefaultViewport();
        EXPECT_NEAR(shown.origin.x, viewport.origin.x, 1e-3);
        EXPECT_NEAR(shown.origin.y, viewport.origin.y, 1e-3);
        EXPECT_NEAR(shown.size.width, viewport.size.width, 1e-3);
        EXPECT_NEAR(shown.size.height, viewport.size.height, 1e-3);
        // The drawable's corners of the picture are the frame's corners (origin top left).
        const float top = c.height - shown.origin.y - shown.size.height;
        const Vec2 topLeft = view->drawableToFrame(shown.origin.x, top);
        const Vec2 bottomRight =
            view->drawableToFrame(shown.origin.x + shown.size.width, top + shown.size.height);
        EXPECT_NEAR(0.0f, topLeft.x, 1e-2);
        EXPECT_NEAR(0.0f, topLeft.y, 1e-2);
        EXPECT_NEAR(640.0f, bottomRight.x, 1e-2);
        EXPECT_NEAR(960.0f, bottomRight.y, 1e-2);
        // A point on a bar lies outside the frame.
        if (shown.origin.x >= 1.0f) {
            EXPECT_LT(view->drawableToFrame(shown.origin.x / 2, c.height / 2).x, 0.0f);
        }
        if (shown.origin.y >= 1.0f) {
            // The drawable's last row lies in the bottom bar and maps beyond frame height 960.
            EXPECT_GT(view->drawableToFrame(c.width / 2, c.height - 1).y, 960.0f);
        }
    }
}
