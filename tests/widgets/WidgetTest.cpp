/*
 * Tests widget touch handling, focus navigation, flipping and callbacks that replace themselves,
 * using the WidgetFixture scene and the Finger helper. Each touch test builds widgets under the
 * fixture's scene and calls frame() once so they can receive touches. It then drives a Finger and
 * compares the recorded callback names with an expected sequence. makeButton writes every touch
 * phase and click into the fixture's events vector, and RecordingLayout writes what its children
 * pass up through interceptTouchEvent. Focus tests call findNextFocusedWidget directly and then
 * read the focused widget from Widget's global state.
 */
#include "engine/widgets/Widget.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/WidgetScrollView.h"
#include "tests/support/SelfReplacing.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace engine;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::Widget;
using widgettest::Finger;

namespace {

using TouchType = Widget::TouchEventType;

// Gives the short word for each touch phase that the expected vectors use; "?" is reached only by
// a value outside the four enumerators.
const char* nameOf(TouchType type)
{
    switch (type) {
        case TouchType::BEGAN: return "began";
        case TouchType::MOVED: return "moved";
        case TouchType::ENDED: return "ended";
        case TouchType::CANCELED: return "canceled";
    }
    return "?";
}

// A layout that records the touch phases its children hand up.
class RecordingLayout : public Layout {
public:
    // Follows the engine's create pattern: built with nothrow, initialised, then autoreleased, so
    // the parent that adds it holds the lasting reference.
    static RecordingLayout* create()
    {
        auto* layout = new (std::nothrow) RecordingLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    // Records before forwarding, so the order in intercepted matches arrival; forwarding keeps the
    // layout's own handling running.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override
    {
        // Entries read like "began button", using the name makeButton gives its widget.
        intercepted.push_back(std::string(nameOf(event)) + " " + sender->getName());
        Layout::interceptTouchEvent(event, sender, touch);
    }
    std::vector<std::string> intercepted;
};

// Collects the button callbacks of one test body in events, in the order they fire.
class WidgetTouch : public widgettest::WidgetFixture {
protected:
    // A touchable 100 x 100 widget centred at (x, y), recording its callbacks.
    Widget* makeButton(Node* parent, float x, float y)
    {
        Widget* widget = Widget::create();
        widget->setContentSize(Size(100.0f, 100.0f));
        widget->setPosition(Vec2(x, y));
        widget->setTouchEnabled(true);
        // RecordingLayout's entries carry this name.
        widget->setName("button");
        widget->addTouchEventListener(
            [this](Ref*, TouchType type) { events.push_back(nameOf(type)); });
        // The click is recorded after the touch phases, so a tap that lands on the button reads
        // "ended", then "click".
        widget->addClickEventListener([this](Ref*) { events.push_back("click"); });
        parent->addChild(widget);
        return widget;
    }

    std::vector<std::string> events;
};

TEST_F(WidgetTouch, PressStatesFollowTheFingerOffAndBack)
{
    Widget* button = makeButton(scene, 100.0f, 100.0f);
    frame();
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    // The button spans 50..150 on both axes, so (250, 250) is outside it: the touch still reports
    // a move, but the highlight drops.
    finger.move(250.0f, 250.0f);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->getBrightStyle(), Widget::BrightStyle::NORMAL);
    // (110, 90) is back inside, which highlights the button again without a new began.
    finger.move(110.0f, 90.0f);
    EXPECT_TRUE(button->isHighlighted());
    finger.up();
    EXPECT_FALSE(button->isHighlighted());
    const std::vector<std::string> expected = {"began", "moved", "moved", "ended", "click"};
    EXPECT_EQ(events, expected);
}

// Leaving the button and lifting outside it ends the touch as canceled, so no click follows.
TEST_F(WidgetTouch, ReleaseOutsideCancelsWithoutClick)
{
    makeButton(scene, 100.0f, 100.0f);
    frame();
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    finger.move(300.0f, 300.0f);
    finger.up();
    const std::vector<std::string> expected = {"began", "moved", "canceled"};
    EXPECT_EQ(events, expected);
}

// A disabled parent refuses the touch even though the child's own enabled flag stays true.
TEST_F(WidgetTouch, DisabledAncestorRefusesTheTouch)
{
    Layout* parent = Layout::create();
    parent->setContentSize(Size(300.0f, 300.0f));
    scene->addChild(parent);
    Widget* button = makeButton(parent, 100.0f, 100.0f);
    parent->setEnabled(false);
    frame();
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    finger.up();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(button->isEnabled());

    // The same Finger is pressed again after re-enabling, and now the button takes the touch.
    parent->setEnabled(true);
    finger.down(100.0f, 100.0f);
    finger.up();
    EXPECT_EQ(events.front(), "began");
}

// In each pair, the first touch hits the button outside its clipping parent and the second hits
// inside both.
TEST_F(WidgetTouch, ClippingParentLimitsTheHit)
{
    Layout* clip = Layout::create();
    clip->setContentSize(Size(100.0f, 100.0f));
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    // Spans x 30..130: part of it lies outside the clipping layout.
    makeButton(clip, 80.0f, 50.0f);
    // A plain node between a clipping layout and the widget does not hide the clipping.
    Layout* outer = Layout::create();
    outer->setContentSize(Size(100.0f, 100.0f));
    // Moves the second group up by 200, so its button covers y 200..300 and its cases use y = 250.
    outer->setPosition(Vec2(0.0f, 200.0f));
    outer->setClippingEnabled(true);
    scene->addChild(outer);
    Node* plain = Node::create();
    outer->addChild(plain);
    makeButton(plain, 80.0f, 50.0f);
    frame();

    struct Case {
        float x, y;
        bool claimed;
    };
    const Case cases[] = {{120.0f, 50.0f, false}, {90.0f, 50.0f, true},
                          {120.0f, 250.0f, false}, {90.0f, 250.0f, true}};
    for (const Case& c : cases) {
        // Tags any failure with the touch point of the failing case.
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        events.clear();
        // Uses a fresh Finger for each case, so no touch state carries over.
        Finger finger(1);
        finger.down(c.x, c.y);
        finger.up();
        // A touch counts as claimed when the button heard any callback at all.
        EXPECT_EQ(!events.empty(), c.claimed);
    }
}

TEST_F(WidgetTouch, PhasesPropagateToTheParentWidget)
{
    RecordingLayout* parent = RecordingLayout::create();
    parent->setContentSize(Size(300.0f, 300.0f));
    scene->addChild(parent);
    Widget* button = makeButton(parent, 100.0f, 100.0f);
    frame();
    Finger finger(1);
    finger.down(100.0f, 100.0f);
    // Even this small move reaches the parent as a moved phase.
    finger.move(105.0f, 100.0f);
    finger.up();
    const std::vector<std::string> expected = {"began button", "moved button", "ended button"};
    EXPECT_EQ(parent->intercepted, expected);

    parent->intercepted.clear();
    // With propagation off, the button still takes the touch but the parent sees none of its
    // phases.
    button->setPropagateTouchEvents(false);
    finger.down(100.0f, 100.0f);
    finger.up();
    EXPECT_TRUE(parent->intercepted.empty());
}

TEST_F(WidgetTouch, NextFocusAsksTheUserCallbackOnce)
{
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    scene->addChild(a);
    scene->addChild(b);
    int asked = 0;
    // The callback returns b, and the count shows the search asks it exactly once.
    a->onNextFocusedWidget = [&](Widget::FocusDirection) {
        ++asked;
        return b;
    };
    a->requestFocus();
    // The widget returned by the callback also becomes the focused one, and a loses focus.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), b);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());
}

TEST_F(WidgetTouch, FocusStepsAlongARowAndLoops)
{
    Layout* row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    scene->addChild(row);
    Widget* items[3];
    // Binds by reference so each array slot receives its new widget.
    for (Widget*& item : items) {
        item = Widget::create();
        row->addChild(item);
    }
    // Turning focus off for the middle item makes a move to the right from the first item land on
    // the third.
    items[1]->setFocusEnabled(false);
    items[0]->requestFocus();
    // The disabled middle item is stepped over.
    EXPECT_EQ(items[0]->findNextFocusedWidget(Widget::FocusDirection::RIGHT, items[0]), items[2]);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), items[2]);
    // Past the end without looping the focus stays; with looping it wraps to the first.
    EXPECT_EQ(items[2]->findNextFocusedWidget(Widget::FocusDirection::RIGHT, items[2]), items[2]);
    row->setLoopFocus(true);
    // With looping on, RIGHT from the last item wraps to items[0], and LEFT from items[0] wraps to
    // items[2].
    EXPECT_EQ(items[2]->findNextFocusedWidget(Widget::FocusDirection::RIGHT, items[2]), items[0]);
    EXPECT_EQ(items[0]->findNextFocusedWidget(Widget::FocusDirection::LEFT, items[0]), items[2]);
}

// Layouts hand focus on by asking each other again. Where nothing takes it, the question comes
// back to one still being answered: the search ends there, and the focus stays where it was.
TEST_F(WidgetTouch, FocusSearchEndsWhereNothingTakesTheFocus)
{
    Widget* focused = Widget::create();
    scene->addChild(focused);
    focused->requestFocus();
    // A scroll view whose own answer is the widget-level one, under a plain node, asked from
    // itself.
    auto* view = engine::ui::ScrollView::create();
    scene->addChild(view);
    // The scroll view, asked from itself, answers itself.
    EXPECT_EQ(view->findNextFocusedWidget(Widget::FocusDirection::LEFT, view), view);
    // A row that hands focus into a child layout with nothing to focus, which hands it back.
    Layout* row = Layout::create();
    row->setLayoutType(Layout::Type::HORIZONTAL);
    Layout* empty = Layout::create();
    row->addChild(empty);
    scene->addChild(row);
    // The row names the empty child layout as its answer, but the focus stays on the widget
    // focused before.
    EXPECT_EQ(row->findNextFocusedWidget(Widget::FocusDirection::RIGHT, row), empty);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), focused);
    EXPECT_TRUE(focused->isFocused());
}

TEST_F(WidgetTouch, FlippingKeepsTheGivenScale)
{
    // Flips twice in a row and then unflips: the scale given by setScaleX stays 2 throughout, and
    // the flip is reported on its own.
    Widget* widget = Widget::create();
    widget->setScaleX(2.0f);
    widget->setFlippedX(true);
    widget->setFlippedX(true);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_TRUE(widget->isFlippedX());
    widget->setFlippedX(false);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
}

// A widget's callbacks may set themselves again while they run (a Start button that becomes a
// Stop button) and read what they captured afterwards: click and touch listeners, the scroll
// view's event listener, the list view's selection listener and the focus callbacks.
TEST_F(WidgetTouch, ACallbackMayReplaceItselfWhileItRuns)
{
    // The widget scroll view; the table's scroll view has the same name.
    using ScrollView = engine::ui::ScrollView;
    // Each kind selects one callback slot to test and the way each round triggers it.
    enum class Kind { Click, Touch, ScrollEvent, ListSelection, FocusChanged, NextFocus };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"click listener", Kind::Click},
                 {"touch listener", Kind::Touch},
                 {"scroll view event listener", Kind::ScrollEvent},
                 {"list view selection listener", Kind::ListSelection},
                 {"focus change callback", Kind::FocusChanged},
                 {"next focus callback", Kind::NextFocus}};
    // Each case builds its widget and a second focusable widget, installs the self-replacing
    // callback, runs three rounds, and then clears the scene.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        Widget* widget = nullptr;
        Widget* other = Widget::create();
        scene->addChild(other);
        if (c.kind == Kind::Click || c.kind == Kind::Touch) {
            widget = makeButton(scene, 100.0f, 100.0f);
            if (c.kind == Kind::Click) {
                // startStop receives a setter that installs the next callback on the same widget,
                // and the vector where runs are heard.
                widget->addClickEventListener(testsupport::startStop<Widget::ClickCallback>(
                    [widget](Widget::ClickCallback next) { widget->addClickEventListener(next); },
                    &heard));
            } else {
                widget->addTouchEventListener(testsupport::startStop<Widget::TouchEventCallback>(
                    [widget](Widget::TouchEventCallback next) {
                        widget->addTouchEventListener(next);
                    },
                    &heard));
            }
        } else if (c.kind == Kind::ScrollEvent) {
            auto* view = ScrollView::create();
            view->setContentSize(Size(100.0f, 100.0f));
            // The inner container is four times taller than the view, so a vertical jump really
            // scrolls it.
            view->setInnerContainerSize(Size(100.0f, 400.0f));
            view->addEventListener(testsupport::startStop<ScrollView::ScrollViewCallback>(
                [view](ScrollView::ScrollViewCallback next) { view->addEventListener(next); },
                &heard));
            scene->addChild(view);
            widget = view;
        } else if (c.kind == Kind::ListSelection) {
            auto* list = ListView::create();
            list->setContentSize(Size(100.0f, 100.0f));
            list->setPosition(Vec2(50.0f, 50.0f));
            Widget* item = Widget::create();
            item->setTouchEnabled(true);
            item->setContentSize(Size(100.0f, 50.0f));
            list->pushBackCustomItem(item);
            // Selection is heard through the list's event listener, triggered by the tap on its
            // one touchable item.
            list->addEventListener(testsupport::startStop<ListView::ListViewCallback>(
                [list](ListView::ListViewCallback next) { list->addEventListener(next); }, &heard));
            scene->addChild(list);
            widget = list;
        } else {
            widget = Widget::create();
            widget->setFocusEnabled(true);
            other->setFocusEnabled(true);
            scene->addChild(widget);
            if (c.kind == Kind::FocusChanged) {
                using FocusChanged = std::function<void(Widget*, Widget*)>;
                widget->onFocusChanged = testsupport::startStop<FocusChanged>(
                    [widget](FocusChanged next) { widget->onFocusChanged = next; }, &heard);
            } else {
                using NextFocus = std::function<Widget*(Widget::FocusDirection)>;
                widget->onNextFocusedWidget = testsupport::startStop<NextFocus>(
                    [widget](NextFocus next) { widget->onNextFocusedWidget = next; }, &heard);
            }
        }
        // Draws the scene once so the new widgets can receive the taps.
        frame();

        for (int round = 0; round < 3; ++round) {
            switch (c.kind) {
                case Kind::Click:
                case Kind::Touch:
                case Kind::ListSelection: {
                    Finger finger(1);
                    // (100, 125) lies inside the button's 50..150 span on both axes.
                    finger.down(100.0f, 125.0f);
                    finger.up();
                    break;
                }
                case Kind::ScrollEvent:
                    // Alternates 100, 0, 100 across the three rounds, so each jump moves the
                    // container from where the previous one left it.
                    static_cast<ScrollView*>(widget)->jumpToPercentVertical(round % 2 == 0 ? 100.0f
                                                                                           : 0.0f);
                    break;
                case Kind::FocusChanged:
                    // Focus moves onto widget and then away to other, so each round changes the
                    // focus twice.
                    widget->requestFocus();
                    other->requestFocus();
                    break;
                case Kind::NextFocus:
                    // Each round asks widget for its next focus, which runs the callback in
                    // onNextFocusedWidget.
                    widget->findNextFocusedWidget(Widget::FocusDirection::RIGHT, widget);
                    break;
            }
        }
        // At least three runs must be heard, and the whole list must match the run pattern
        // startStopRuns gives for that count.
        EXPECT_GE(heard.size(), 3u);
        EXPECT_EQ(heard, testsupport::startStopRuns(heard.size()));
        // Removes both widgets and draws a frame, so the next case starts without them in the
        // scene.
        widget->removeFromParent();
        other->removeFromParent();
        frame();
    }
}

}  // namespace
