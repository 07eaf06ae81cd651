/*
 * Tests the scroll view widget, its list view and page view subclasses and its scroll bar by
 * feeding them simulated finger touches and stepping frames. The WidgetScrolling fixture swaps the
 * view's millisecond clock for a fake one that the tests move by hand, so the gesture speeds the
 * views measure, and with them inertia and snapping, are exact. Each helper view is added to the
 * fixture's scene and advanced with frame(); drag() moves the clock before every touch step.
 * Events other than the frequent moved and scrolling ones are recorded so tests can check which
 * notable events fired.
 */
#include "engine/widgets/WidgetScrollView.h"

#include "engine/foundation/TweenFunction.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/PageViewIndicator.h"
#include "engine/widgets/ScrollViewBar.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Its own namespace: ScrollView here is the widget one, not the extension one of the other
// widget tests.
namespace widgetscrolltest {

using namespace engine;
using engine::ui::ListView;
using engine::ui::PageView;
using engine::ui::ScrollView;
using engine::ui::ScrollViewBar;
using engine::ui::Widget;
using widgettest::Finger;

namespace {

// Shared by every test through fakeClock; only SetUp and drag() advance it, so the views see no
// time pass unless a test moves it.
int64_t g_now = 0;  // milliseconds of the fake clock
int64_t fakeClock()
{
    return g_now;
}

using Event = ScrollView::EventType;

// Fixture that installs the fake clock around each test and offers helpers to build a view, drag a
// finger, run frames and query the recorded events.
class WidgetScrolling : public widgettest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Starting from a non-zero time keeps the first touch's timestamp from being zero.
        g_now = 1000;
        // Installed after the base fixture is set up, so every view the test creates reads the
        // fake time.
        ScrollView::setMillisecondClock(&fakeClock);
    }
    void TearDown() override
    {
        // The clock is static on ScrollView, so it is cleared before the base teardown to keep
        // later tests from reading this fixture's clock.
        ScrollView::setMillisecondClock(nullptr);
        WidgetFixture::TearDown();
    }

    // A vertical 100 x 100 view at the origin over content of the given height.
    ScrollView* makeView(float contentHeight)
    {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(100.0f, 100.0f));
        view->setInnerContainerSize(Size(100.0f, contentHeight));
        // CONTAINER_MOVED and SCROLLING fire on every step of motion, so they are left out and the
        // list keeps only the events worth asserting on.
        view->addEventListener([this](Ref*, Event e) {
            if (e != Event::CONTAINER_MOVED && e != Event::SCROLLING) {
                events.push_back(e);
            }
        });
        scene->addChild(view);
        // One frame lays the view out, so for content of 300 the container already sits at its top
        // edge, 100 - 300 = -200, when the view is returned.
        frame();
        return view;
    }
    // A drag in steps of stepMs milliseconds.
    void drag(const std::vector<Vec2>& points, int stepMs, bool release = true)
    {
        // The release also waits stepMs, so three points at 10 ms span 30 ms from touch down to
        // release; that whole span is what the flick speed is measured over.
        finger.down(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) {
            g_now += stepMs;
            finger.move(points[i].x, points[i].y);
        }
        if (release) {
            g_now += stepMs;
            finger.up();
        }
    }
    void run(float seconds)
    {
        // Steps of 0.05 s until the summed time reaches seconds, so the total is seconds rounded
        // up to a whole number of frames; float rounding in t may add one more frame.
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            frame(0.05f);
        }
    }
    bool saw(Event e) const
    {
        // Linear search: true if the event fired at any time since the fixture started, not only
        // in the latest step.
        for (Event seen : events) {
            if (seen == e) {
                return true;
            }
        }
        return false;
    }

    Finger finger{1};
    // Filled by the listener that makeView installs; views built any other way add nothing to it.
    std::vector<Event> events;
};

TEST_F(WidgetScrolling, SmallContentGrowsToTheViewAndStaysPut)
{
    // Content of 40 is shorter than the 100-high view, so the container is stretched to the view's
    // height.
    ScrollView* view = makeView(40.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainerSize().height, 100.0f);
    view->jumpToBottom();
    // With content no taller than the view there is nowhere to scroll, so jumping to the bottom
    // leaves the container at the origin.
    EXPECT_TRUE(view->getInnerContainerPosition().equals(Vec2()));
}

TEST_F(WidgetScrolling, WithoutBounceTheDragStopsAtTheEdge)
{
    ScrollView* view = makeView(300.0f);
    // Inertia is off, so the release adds no motion and the final position is just the clamped
    // drag.
    view->setInertiaScrollEnabled(false);
    const float top = -200.0f;
    ASSERT_FLOAT_EQ(view->getInnerContainerPosition().y, top);
    // Up by 10, then down by 40: the content comes back 10 and stops at its top edge.
    drag({{50, 50}, {50, 60}, {50, 20}, {50, 10}}, 10);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, top);
    // Reaching the top edge during the drag is what makes the view send SCROLL_TO_TOP.
    EXPECT_TRUE(saw(Event::SCROLL_TO_TOP));
}

TEST_F(WidgetScrolling, BounceMovesAtHalfSpeedAndSpringsBackInOneSecond)
{
    ScrollView* view = makeView(300.0f);
    view->setBounceEnabled(true);
    // Steps of 300 ms make the gesture slow, so release starts no inertia and the only automatic
    // scroll is the bounce back.
    drag({{50, 50}, {50, 30}, {50, 10}}, 300);
    // The first 20 points at full speed, then half speed while out.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -230.0f, 1e-3f);
    EXPECT_TRUE(saw(Event::BOUNCE_TOP));
    EXPECT_TRUE(view->isAutoScrolling());
    frame(0.5f);
    // Halfway through the one-second bounce the 30-point gap is closed by the quint ease-out at
    // 0.5.
    const float expected = -230.0f + 30.0f * tweenfunc::quintEaseOut(0.5f);
    EXPECT_NEAR(view->getInnerContainerPosition().y, expected, 1e-3f);
    frame(0.5f);
    // After the full second the container is back exactly at the top edge.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -200.0f);
    EXPECT_TRUE(saw(Event::AUTOSCROLL_ENDED));
}

TEST_F(WidgetScrolling, FlickCarriesOnWithEasedInertia)
{
    ScrollView* view = makeView(2000.0f);
    // Upward moves of 10 points each at 10 ms steps; with the release the gesture spans 30 ms.
    drag({{50, 20}, {50, 30}, {50, 40}}, 10);
    // Content of 2000 in a 100-high view starts at 100 - 2000 = -1900; the 20-point drag lifts it
    // to -1880.
    const float start = -1900.0f + 20.0f;
    ASSERT_FLOAT_EQ(view->getInnerContainerPosition().y, start);
    // 20 points over 30 ms: 666.7 points per second, carried on by 0.7 of it.
    const float velocity = 20.0f / 0.03f;
    const float target = velocity * 0.7f;
    // Fourth root of velocity / 5: for 666.7 that is 133.3 to the 1/4, about 3.4 s.
    const float duration = std::sqrt(std::sqrt(velocity / 5.0f));
    frame(1.0f);
    // After one second, progress is 1 / 3.4, about 0.29, eased and scaled by the 466.7-point
    // target.
    EXPECT_NEAR(view->getInnerContainerPosition().y,
                start + target * tweenfunc::quintEaseOut(1.0f / duration), 1e-2f);
    // Running the whole duration again is more than enough to finish, leaving the full 466.7
    // points of travel.
    run(duration);
    EXPECT_NEAR(view->getInnerContainerPosition().y, start + target, 1e-2f);
}

TEST_F(WidgetScrolling, SlowGestureGetsNoInertia)
{
    ScrollView* view = makeView(2000.0f);
    // The same 20 points over 600 ms is about 33 points per second, and the release leaves no
    // automatic scroll running.
    drag({{50, 20}, {50, 30}, {50, 40}}, 200);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(WidgetScrolling, TimedScrollIsLinearWithoutAttenuation)
{
    ScrollView* view = makeView(300.0f);
    // With attenuation off the two-second scroll from -200 to 0 moves linearly, so it is at -100
    // after one second.
    view->scrollToBottom(2.0f, false);
    frame(1.0f);
    EXPECT_NEAR(view->getInnerContainerPosition().y, -100.0f, 1e-3f);
    frame(1.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    // 50 percent of the vertical range from -200 (top) to 0 (bottom) is -100; the attenuated
    // scroll still lands there once its one second is up.
    view->scrollToPercentVertical(50.0f, 1.0f, true);
    frame(1.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -100.0f);
}

TEST_F(WidgetScrolling, TouchOnAChildTurnsIntoAScrollPastTheThreshold)
{
    ScrollView* view = makeView(300.0f);
    Widget* button = Widget::create();
    button->setContentSize(Size(100.0f, 100.0f));
    // Placed in the inner container at y 250 while the container sits at -200, so the button's
    // position in the view is y 50, under the finger.
    button->setPosition(Vec2(50.0f, 250.0f));
    button->setTouchEnabled(true);
    view->addChild(button);
    frame();
    finger.down(50.0f, 50.0f);
    EXPECT_TRUE(button->isHighlighted());
    // Motion under the threshold keeps the touch with the child and leaves the container unmoved.
    finger.move(50.0f, 55.0f);  // below 0.04375 inch
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -200.0f);
    // Past the threshold the view takes the touch and drops the child's highlight.
    finger.move(50.0f, 90.0f);
    EXPECT_FALSE(button->isHighlighted());
    // The container moves by 35, from the last point at 55 to 90, not by the full 40 from the
    // touch down: -200 + 35 = -165.
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -165.0f);
    finger.up();
}

// ---- scroll bars

TEST_F(WidgetScrolling, BarLengthShowsTheVisibleShare)
{
    // View 200 high over content 400, so half the content is visible.
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(100.0f, 200.0f));
    view->setInnerContainerSize(Size(100.0f, 400.0f));
    scene->addChild(view);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // Only a vertical bar exists for this default view; the horizontal getter returns null.
    EXPECT_EQ(view->getHorizontalScrollBar(), nullptr);
    bar->onScrolled(Vec2());
    // The view's 200 less 40 gives 160, scaled by the visible share 200 / 400, so the bar is 80
    // long.
    EXPECT_NEAR(bar->getLength(), (200.0f - 40.0f) / 2.0f, 1e-3f);
    // A pull of 10 points adds 200 to the divisor.
    bar->onScrolled(Vec2(0.0f, 10.0f));
    // A pull of 10 makes the divisor 400 + 200 = 600, so the length shrinks to 160 * 200 / 600,
    // about 53.3.
    EXPECT_NEAR(bar->getLength(), 160.0f * 200.0f / 600.0f, 1e-3f);
    // The bar sits 20 in from the view's right edge at 100.
    EXPECT_FLOAT_EQ(bar->getPositionX(), 100.0f - 20.0f);
}

TEST_F(WidgetScrolling, BarOfAnEmptyViewHasZeroLength)
{
    // No sizes are set, so the visible share would be a division by zero; the bar must still
    // report length 0 and a position that is not NaN.
    ScrollView* view = ScrollView::create();
    scene->addChild(view);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->onScrolled(Vec2());
    EXPECT_FLOAT_EQ(bar->getLength(), 0.0f);
    EXPECT_FALSE(std::isnan(bar->getPositionY()));
}

TEST_F(WidgetScrolling, BarFadesAfterScrollingUnlessAutoHideIsOff)
{
    ScrollView* view = makeView(300.0f);
    ScrollViewBar* bar = view->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // Scrolling shows the bar at opacity 102.
    bar->onScrolled(Vec2());
    EXPECT_EQ(bar->getShownOpacity(), 102);
    bar->update(0.1f);
    // 0.1 s of update halves the shown opacity to 51.
    EXPECT_EQ(bar->getShownOpacity(), 51);
    bar->onTouchBegan();
    // While a touch is down the fade is held, so another 0.1 s leaves it at 51.
    bar->update(0.1f);
    EXPECT_EQ(bar->getShownOpacity(), 51);
    bar->onTouchEnded();
    // After the touch ends, 0.25 s more fades the bar fully to 0.
    bar->update(0.25f);
    EXPECT_EQ(bar->getShownOpacity(), 0);

    // With auto hide off, a second of updates after scrolling leaves the bar at its full 102.
    bar->setAutoHideEnabled(false);
    bar->onScrolled(Vec2());
    bar->update(1.0f);
    EXPECT_EQ(bar->getShownOpacity(), 102);
}

// A view's own callback may take it out of the scene, its only holder, while the touch that
// moved or chose in it is still being handled.
TEST_F(WidgetScrolling, ACallbackMayDropItsOwnView)
{
    // Four views, each dropped from the scene by its own listener during a touch: plain and page
    // views while scrolling, and a list view on an item's press or on its choice.
    enum class Kind { Scroll, Page, ListStart, ListEnd };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"scroll view while scrolling", Kind::Scroll},
                 {"page view while scrolling", Kind::Page},
                 {"list view as an item is pressed", Kind::ListStart},
                 {"list view as an item is chosen", Kind::ListEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto childrenBefore = scene->getChildrenCount();
        int closed = 0;
        ScrollView* view = nullptr;
        // The parent check makes close act once, so later events from the same touch neither count
        // again nor remove the view twice; closed must end at exactly 1.
        auto close = [&] {
            if (view->getParent() != nullptr) {
                ++closed;
                view->removeFromParent();
            }
        };
        if (c.kind == Kind::Scroll || c.kind == Kind::Page) {
            if (c.kind == Kind::Page) {
                auto* pages = PageView::create();
                // Two pages give the page view room to scroll sideways under the horizontal drag.
                pages->addPage(Widget::create());
                pages->addPage(Widget::create());
                view = pages;
            } else {
                view = ScrollView::create();
                view->setInnerContainerSize(Size(100.0f, 400.0f));
            }
            view->addEventListener([&](Ref*, Event e) {
                if (e == Event::SCROLLING) {
                    close();
                }
            });
        } else {
            auto* list = ListView::create();
            // Touch-enabled 50-high items fill the list so the tap at y 80 lands on one.
            for (int i = 0; i < 3; ++i) {
                Widget* item = Widget::create();
                item->setTouchEnabled(true);
                item->setContentSize(Size(100.0f, 50.0f));
                list->pushBackCustomItem(item);
            }
            // Chooses whether the list is dropped on the item press (START) or on the choice at
            // release (END); it is copied into the listener's capture.
            const ListView::EventType closing = c.kind == Kind::ListStart
                                                    ? ListView::EventType::ON_SELECTED_ITEM_START
                                                    : ListView::EventType::ON_SELECTED_ITEM_END;
            list->addEventListener([&, closing](Ref*, ListView::EventType e) {
                if (e == closing) {
                    close();
                }
            });
            view = list;
        }
        view->setContentSize(Size(100.0f, 100.0f));
        scene->addChild(view);
        frame();  // the scene is now the view's only holder
        if (c.kind == Kind::Scroll) {
            drag({{50, 20}, {50, 40}, {50, 60}}, 10);
        } else if (c.kind == Kind::Page) {
            drag({{80, 50}, {60, 50}, {40, 50}}, 10);
        } else {
            // A single point is a tap: touch down, then release 10 ms later on the same item.
            drag({{50, 80}}, 10);
        }
        // Frames after the touch let any pending work on the dropped view run; the scene's child
        // count must be back where it started.
        run(0.5f);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(scene->getChildrenCount(), childrenBefore);
    }
}

// A view's own callback may take it out of the scene, its only holder, while it scrolls by
// itself: in the frame's update, which nothing else holds it through, or in a jump that ends
// its automatic scroll. The view and its subclasses go on after the callback returns.
TEST_F(WidgetScrolling, ACallbackMayDropItsOwnViewWhileItScrollsByItself)
{
    // Ten cases cross three view kinds with three ways of starting an automatic scroll and the
    // event whose listener drops the view.
    enum class Kind { Scroll, List, Page };
    enum class Start { ScrollTo, BounceBack, JumpDuringScroll };
    const struct {
        const char* name;
        Kind kind;
        Start start;
        Event closing;
    } cases[] = {
        {"scroll view: its scroll to the bottom ends", Kind::Scroll, Start::ScrollTo,
         Event::AUTOSCROLL_ENDED},
        {"scroll view: moved by its scroll to the bottom", Kind::Scroll, Start::ScrollTo,
         Event::CONTAINER_MOVED},
        {"scroll view: moved while it bounces back", Kind::Scroll, Start::BounceBack,
         Event::CONTAINER_MOVED},
        {"scroll view: its bounce back ends", Kind::Scroll, Start::BounceBack,
         Event::AUTOSCROLL_ENDED},
        {"scroll view: a jump ends its scroll", Kind::Scroll, Start::JumpDuringScroll,
         Event::AUTOSCROLL_ENDED},
        {"list view: its scroll to an item ends", Kind::List, Start::ScrollTo,
         Event::AUTOSCROLL_ENDED},
        {"list view: a jump to an item ends its scroll", Kind::List, Start::JumpDuringScroll,
         Event::AUTOSCROLL_ENDED},
        {"page view: its page turn ends", Kind::Page, Start::ScrollTo, Event::AUTOSCROLL_ENDED},
        {"page view: moved by its page turn", Kind::Page, Start::ScrollTo,
         Event::CONTAINER_MOVED},
        {"page view: a jump to a page ends its turn", Kind::Page, Start::JumpDuringScroll,
         Event::AUTOSCROLL_ENDED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto childrenBefore = scene->getChildrenCount();
        ScrollView* view = nullptr;
        ListView* list = nullptr;
        PageView* pages = nullptr;
        if (c.kind == Kind::Scroll) {
            view = ScrollView::create();
            view->setContentSize(Size(100.0f, 100.0f));
            view->setInnerContainerSize(Size(100.0f, 400.0f));
            // Bounce is needed for the BounceBack cases, where the drag pulls the content past its
            // top edge.
            view->setBounceEnabled(true);
        } else if (c.kind == Kind::List) {
            list = ListView::create();
            list->setContentSize(Size(100.0f, 100.0f));
            // Six 50-high items make 300 of content in the 100-high list, enough for item 4 to be
            // scrolled to.
            for (int i = 0; i < 6; ++i) {
                Widget* item = Widget::create();
                item->setContentSize(Size(100.0f, 50.0f));
                list->pushBackCustomItem(item);
            }
            view = list;
        } else {
            pages = PageView::create();
            pages->setContentSize(Size(100.0f, 100.0f));
            pages->addPage(Widget::create());
            pages->addPage(Widget::create());
            view = pages;
        }
        // Armed only after the scroll is started, so events sent while starting it cannot drop the
        // view early; closed == 0 limits the drop to one.
        bool armed = false;
        int closed = 0;
        view->addEventListener([&](Ref*, Event e) {
            if (armed && e == c.closing && closed == 0) {
                ++closed;
                view->removeFromParent();
            }
        });
        scene->addChild(view);
        frame();  // the scene is now the view's only holder

        if (c.start == Start::BounceBack) {
            // Downward drag from y 80 to 40 with the content at its top, so the content ends past
            // its top edge and has to bounce back.
            drag({{50, 80}, {50, 60}, {50, 40}}, 10);  // pulls the top of the content down
        } else if (c.kind == Kind::Scroll) {
            view->scrollToBottom(0.5f, false);
        } else if (c.kind == Kind::List) {
            list->scrollToItem(4, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0.5f);
        } else {
            pages->scrollToItem(1);
        }
        armed = true;
        // The jump is made after arming, so an AUTOSCROLL_ENDED it sends inside the jump call
        // drops the view there and then.
        if (c.start == Start::JumpDuringScroll) {
            if (c.kind == Kind::Scroll) {
                view->jumpToTop();
            } else if (c.kind == Kind::List) {
                list->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
            } else {
                pages->setCurrentPageIndex(0);
            }
        }
        // One second outlasts the half-second scrolls started above, so each case reaches its
        // closing event.
        run(1.0f);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(scene->getChildrenCount(), childrenBefore);
    }
}

// ---- list view

class ListViewCase : public WidgetScrolling {
protected:
    // Items are 50 across the list and the given lengths along its direction; the list is added to
    // the scene but not laid out, so tests set margins and padding first and then call frame().
    ListView* makeList(ScrollView::Direction direction, const Size& size,
                       const std::vector<float>& lengths)
    {
        ListView* list = ListView::create();
        list->setDirection(direction);
        list->setContentSize(size);
        for (float length : lengths) {
            Widget* item = Widget::create();
            item->setContentSize(direction == ScrollView::Direction::VERTICAL
                                     ? Size(50.0f, length)
                                     : Size(length, 50.0f));
            list->pushBackCustomItem(item);
        }
        scene->addChild(list);
        return list;
    }
};

TEST_F(ListViewCase, VerticalRowSizesAndPlacesItsItems)
{
    ListView* list = makeList(ScrollView::Direction::VERTICAL, Size(100.0f, 200.0f),
                              {50.0f, 60.0f, 70.0f});
    list->setItemsMargin(10.0f);
    list->setPadding(0.0f, 5.0f, 0.0f, 5.0f);
    frame();
    // 5 + 50 + 10 + 60 + 10 + 70 + 5 = 210, taller than the view's 200, so the container takes
    // that height.
    EXPECT_TRUE(list->getInnerContainerSize().equals(Size(100.0f, 210.0f)));
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), 205.0f);
    // Item tops step down from 210 - 5 = 205 by each item's length plus the 10 margin: 205 - 60 =
    // 145, 145 - 70 = 75, and the last ends at 75 - 70 = 5.
    EXPECT_FLOAT_EQ(list->getItem(1)->getTopBoundary(), 145.0f);
    EXPECT_FLOAT_EQ(list->getItem(2)->getTopBoundary(), 75.0f);
    EXPECT_FLOAT_EQ(list->getItem(2)->getBottomBoundary(), 5.0f);
    // Indexes outside 0 to count - 1 return null.
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getItem(3), nullptr);
}

TEST_F(ListViewCase, HorizontalMarginsCarryThePaddings)
{
    ListView* list = makeList(ScrollView::Direction::HORIZONTAL, Size(200.0f, 100.0f),
                              {30.0f, 30.0f, 30.0f});
    list->setItemsMargin(4.0f);
    list->setPadding(7.0f, 1.0f, 9.0f, 2.0f);
    frame();
    struct Case {
        int index;
        ui::Margin margin;
    };
    // The first padding, 7, becomes the first item's leading margin; the items margin 4 leads each
    // later item; the last item also carries the trailing padding 9; every item carries the
    // cross-axis paddings 1 and 2.
    const Case cases[] = {{0, {7.0f, 1.0f, 0.0f, 2.0f}},
                          {1, {4.0f, 1.0f, 0.0f, 2.0f}},
                          {2, {4.0f, 1.0f, 9.0f, 2.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(list->getItem(c.index)->getLayoutParameter()->getMargin().equals(c.margin));
    }
    // 7 + 30 + 4 + 30 + 4 + 30 + 9 = 114 is less than the view's 200, so the container keeps the
    // view's width.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().width, 200.0f);
    // The last item ends after the 7 padding, three 30-long items and two 4 margins: 7 + 90 + 8 =
    // 105.
    EXPECT_FLOAT_EQ(list->getItem(2)->getRightBoundary(), 7.0f + 90.0f + 8.0f);
}

TEST_F(ListViewCase, RemovingItemsKeepsTheSelectionRight)
{
    ListView* list = makeList(ScrollView::Direction::VERTICAL, Size(100.0f, 200.0f),
                              {20.0f, 20.0f, 20.0f, 20.0f});
    list->setCurSelectedIndex(2);
    // Removing an item before the selected one shifts the selection down from 2 to 1.
    list->removeItem(0);
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    // Removing the selected item itself clears the selection to -1.
    list->removeItem(1);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

TEST_F(ListViewCase, SlowDragSnapsTheNearestItemToTheCentre)
{
    ListView* list = makeList(ScrollView::Direction::HORIZONTAL, Size(100.0f, 100.0f),
                              {60.0f, 60.0f, 60.0f, 60.0f});
    list->setMagneticType(ListView::MagneticType::CENTER);
    frame();
    // 20 points left at 300 ms steps is too slow for inertia, so the drag alone leaves the
    // container at -20.
    drag({{70, 50}, {60, 50}, {50, 50}}, 300);
    EXPECT_NEAR(list->getInnerContainerPosition().x, -20.0f, 1e-3f);
    // With the container at -20 the view centre 50 is content x 70: item 0's centre 30 is 40 away
    // and item 1's centre 90 only 20, so the snap goes to item 1 at 50 - 90 = -40.
    ASSERT_TRUE(list->isAutoScrolling());
    run(1.05f);
    // The second item (centre 90) now sits at the view's centre.
    EXPECT_NEAR(list->getInnerContainerPosition().x, -40.0f, 1e-3f);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(1));
}

// Items smaller than the view may be centred past the plain scroll view's ends: a flick that
// ends there centres the end item instead of stopping at the plain boundary.
TEST_F(ListViewCase, FlickTowardsAnEndCentresTheEndItem)
{
    // Five 40-long items give 200 of content in a 100-high view, so the plain range of the
    // container is -100 to 0.
    struct Case {
        const char* name;
        bool fromBottom;
        std::vector<Vec2> path;
        int item;
        float containerY;  // that item's centre at the view's centre, 50
    };
    // 20 points over 150 ms: 133 points per second, carried on by 93 points.
    const Case cases[] = {{"towards the last item", false, {{50, 20}, {50, 30}, {50, 40}}, 4, 30.0f},
                          {"towards the first item", true, {{50, 80}, {50, 70}, {50, 60}}, 0,
                           -130.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's list so each case starts from an empty scene.
        scene->removeAllChildren();
        ListView* list = makeList(ScrollView::Direction::VERTICAL, Size(100.0f, 100.0f),
                                  {40.0f, 40.0f, 40.0f, 40.0f, 40.0f});
        list->setMagneticType(ListView::MagneticType::CENTER);
        frame();
        if (c.fromBottom) {
            list->jumpToBottom();
        }
        // From -100 the drag lifts to -80 and about 93 more would pass 0, so the last item is
        // centred; from the bottom at 0 the drag and inertia pass -100 and the first item is
        // centred.
        drag(c.path, 50);
        ASSERT_TRUE(list->isAutoScrolling());
        // Three seconds covers the inertia and the centring scroll, so no automatic scroll is left
        // running.
        run(3.0f);
        EXPECT_FALSE(list->isAutoScrolling());
        EXPECT_NEAR(list->getInnerContainerPosition().y, c.containerY, 1e-3f);
        EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(c.item));
    }
}

// ---- page view

class PageViewCase : public WidgetScrolling {
protected:
    // Pages are added as bare widgets and one frame lays them out before the view is returned.
    PageView* makePages(int count)
    {
        PageView* pages = PageView::create();
        pages->setContentSize(Size(100.0f, 100.0f));
        for (int i = 0; i < count; ++i) {
            pages->addPage(Widget::create());
        }
        scene->addChild(pages);
        frame();
        return pages;
    }
};

TEST_F(PageViewCase, FastFlickTurnsOnePage)
{
    PageView* pages = makePages(3);
    // Each page is resized to the 100 x 100 view.
    EXPECT_TRUE(pages->getItem(2)->getContentSize().equals(Size(100.0f, 100.0f)));
    // 40 points left in 30 ms is a fast flick, turning exactly one page even though the drag
    // covers less than half of it.
    drag({{80, 50}, {60, 50}, {40, 50}}, 10);
    run(1.05f);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // Page 1 in a 100-wide view puts the container at -100.
    EXPECT_NEAR(pages->getInnerContainerPosition().x, -100.0f, 1e-3f);
}

TEST_F(PageViewCase, FlickPastTheFirstPageStays)
{
    PageView* pages = makePages(3);
    // A rightward flick on the first page has no page before it, so the view settles back on page
    // 0 at x 0.
    drag({{20, 50}, {40, 50}, {60, 50}}, 10);
    run(1.05f);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, 0.0f, 1e-3f);
}

TEST_F(PageViewCase, SlowHalfPageDragSnapsToTheNearerPage)
{
    PageView* pages = makePages(3);
    // 60 points left at 300 ms steps is slow, so the snap follows distance: 60 is more than half
    // of the 100-wide page, making page 1 the nearer.
    drag({{90, 50}, {60, 50}, {30, 50}}, 300);
    run(1.05f);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
}

TEST_F(PageViewCase, IndicatorFollowsPagesAndDirection)
{
    PageView* pages = makePages(2);
    pages->setIndicatorEnabled(true);
    ASSERT_NE(pages->getIndicator(), nullptr);
    EXPECT_EQ(pages->getIndicator()->getIndexNodes().size(), 2);
    // Adding a page after the indicator is enabled adds a node to it.
    pages->addPage(Widget::create());
    EXPECT_EQ(pages->getIndicator()->getIndexNodes().size(), 3);
    // Turning the pages vertical moves the indicator to x 10, vertically centred at 50 in the
    // 100-high view.
    pages->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(pages->getIndicator()->getPosition().equals(Vec2(10.0f, 50.0f)));
}

}  // namespace

}  // namespace widgetscrolltest
