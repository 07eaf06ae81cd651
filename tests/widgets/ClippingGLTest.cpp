/*
 * Checks widget clipping by drawing real GL into a headless Mesa context and reading the pixels
 * back. Each test builds a small tree under the fixture's retained root, calls draw(), then counts
 * pixels that differ from expected coloured boxes, one pixel per point. Nested scissor layouts
 * must intersect, and each widget scroll view must draw its stencil-clipped content once, at the
 * scrolled position.
 */
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/WidgetScrollView.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/FrameCompare.h"
#include "tests/support/HeadlessGLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;
using engine::ui::Layout;
using engine::ui::ListView;
using engine::ui::PageView;
using engine::ui::ScrollView;
using engine::ui::Widget;

namespace {

constexpr int kSize = 64;

// Returns a clipping layout at frame with a solid fill, so its visible area shows up as that
// colour. The parent holds it through addChild.
Layout* clipper(Node* parent, const Rect& frame, Layout::ClippingType type, const Color3B& fill)
{
    Layout* layout = Layout::create();
    layout->setContentSize(frame.size);
    layout->setPosition(frame.origin);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(fill);
    parent->addChild(layout);
    return layout;
}

// A director drawing into a headless Mesa context of kSize x kSize pixels, one per point.
class ClippingGL : public ::testing::Test {
protected:
    // The ASSERT stops the test before any GL use when the context could not be made. The depth
    // test is off, so later nodes paint over earlier ones.
    void SetUp() override
    {
        ASSERT_TRUE(context.isValid()) << context.error();
        view = testsupport::FakeGLView::create(kSize, kSize);
        view->retain();
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::_2D);
        director->getRenderer()->setDepthTest(false);
        root = Node::create();
        root->retain();
    }
    // The director's end is carried out by the following main-loop pass. The pool is then cleared
    // so autoreleased nodes go before the view they drew into.
    void TearDown() override
    {
        if (root != nullptr) {
            root->release();
        }
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (view != nullptr) {
            view->release();
        }
    }
    // Clears to opaque black and draws the root.
    void draw()
    {
        // glClear obeys the scissor test, so a scissor left on by an earlier draw would clear only
        // part of the view.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The transform-dirty flag makes every node compute its transform on this first visit.
        // render() then flushes the queued commands.
        root->visit(director->getRenderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        director->getRenderer()->render();
    }

    testsupport::HeadlessGLContext context{kSize, kSize};
    Director* director = Director::getInstance();
    testsupport::FakeGLView* view = nullptr;  // retained
    Node* root = nullptr;                     // retained
};

// Nested scissor clipping drawn on a headless Mesa context and read back: an inner layout
// under a plain node stays inside the outer box, and one wholly outside draws nothing, even
// at a fractional position.
TEST_F(ClippingGL, NestedScissorsIntersect)
{
    // Blue covers 0..32 on both axes. The red clipper asks for 16..64 but must be cut to 16..32 by
    // the outer box, although its parent is a plain node. The green one at x 40.5..50.5 lies
    // wholly outside 0..32.
    Layout* outer = clipper(root, Rect(0, 0, 32, 32), Layout::ClippingType::SCISSOR,
                            Color3B(0, 0, 255));
    Node* plain = Node::create();
    outer->addChild(plain);
    clipper(plain, Rect(16, 16, 48, 48), Layout::ClippingType::SCISSOR, Color3B(255, 0, 0));
    clipper(outer, Rect(40.5f, 4, 10, 10), Layout::ClippingType::SCISSOR, Color3B(0, 255, 0));

    draw();

    // Boxes are x0, y0, x1, y1. Red is listed after blue for the corner they share, and pixels
    // outside both are expected black.
    const std::vector<testsupport::PixelBox> boxes = {{0, 0, 32, 32, 0x0000FFFF},
                                                      {16, 16, 32, 32, 0xFF0000FF}};
    EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, boxes), 0);
    // Drawing must leave the scissor test off after clipping.
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

// A red bar, 8 points wide and the view's height, at x 56 of content 128 points wide.
Layout* redBar()
{
    Layout* bar = Layout::create();
    bar->setContentSize(Size(8, kSize));
    bar->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    bar->setBackGroundColor(Color3B(255, 0, 0));
    return bar;
}

// A widget that draws nothing. In the list view it only takes up width, placing the bar at x 56.
Widget* gap(float width)
{
    Widget* widget = Widget::create();
    widget->setContentSize(Size(width, kSize));
    return widget;
}

// Every widget scroll view, stencil-clipped (the default) and scrolled 50 points to the left,
// shows its content once, where the inner container puts it, and no unscrolled copy.
TEST_F(ClippingGL, ScrolledContentIsDrawnOnceWhereTheContainerPutsIt)
{
    struct Case {
        const char* name;
        std::function<ScrollView*()> make;
    };
    const Case cases[] = {
        {"scroll view",
         [] {
             ScrollView* scroll = ScrollView::create();
             scroll->setDirection(ScrollView::Direction::HORIZONTAL);
             scroll->setContentSize(Size(kSize, kSize));
             scroll->setInnerContainerSize(Size(2 * kSize, kSize));
             Layout* bar = redBar();
             bar->setPosition(Vec2(56, 0));
             scroll->addChild(bar);
             return scroll;
         }},
        {"list view",
         [] {
             ListView* list = ListView::create();
             list->setDirection(ScrollView::Direction::HORIZONTAL);
             list->setContentSize(Size(kSize, kSize));
             list->pushBackCustomItem(gap(56));
             list->pushBackCustomItem(redBar());
             list->pushBackCustomItem(gap(kSize));
             return list;
         }},
        {"page view",
         [] {
             PageView* pages = PageView::create();
             pages->setContentSize(Size(kSize, kSize));
             Layout* first = Layout::create();
             Layout* bar = redBar();
             bar->setPosition(Vec2(56, 0));
             first->addChild(bar);
             pages->addPage(first);
             pages->addPage(Layout::create());
             return pages;
         }},
    };
    // Children are removed first so the previous case's view is not drawn again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        ScrollView* scroll = c.make();
        ASSERT_TRUE(scroll->isClippingEnabled());
        ASSERT_EQ(scroll->getClippingType(), Layout::ClippingType::STENCIL);
        // The scroll bar would paint pixels of its own inside the checked view.
        scroll->setScrollBarEnabled(false);
        root->addChild(scroll);
        // The layout must run before the inner size is read. For the list it gives 56 + 8 + 64 =
        // 128 points, and for the pages two pages of 64, which is 2 * kSize.
        scroll->forceDoLayout();
        ASSERT_FLOAT_EQ(scroll->getInnerContainerSize().width, 2 * kSize);
        // Shifting 50 points left moves the bar from x 56..64 to 6..14. A copy left unscrolled
        // would still show red at 56..64.
        scroll->setInnerContainerPosition(Vec2(-50, 0));

        draw();

        EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, {{6, 0, 14, kSize, 0xFF0000FF}}), 0);
    }
}

}  // namespace
