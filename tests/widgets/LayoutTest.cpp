/*
 * Tests widget layout: vertical and horizontal linear stacking with gravity and margins, relative
 * alignment against the parent or a named sibling, edge pinning and stretching by a layout
 * component, and factory creation of widget classes by name. The scissor tests draw frames through
 * the fixture's view and read back the recorded scissor boxes and each layout's computed clipping
 * rectangle. Linear and relative tests run the layout pass directly, while the horizontal,
 * component and scissor tests attach their layout to the scene so a frame lays it out.
 */
#include "engine/widgets/Layout.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/LayoutParameter.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using engine::ui::Layout;
using engine::ui::LayoutComponent;
using engine::ui::LinearLayoutParameter;
using engine::ui::Margin;
using engine::ui::RelativeLayoutParameter;
using engine::ui::Widget;
using Align = RelativeLayoutParameter::RelativeAlign;

namespace {

// Builds children with a fixed size and anchor so the expected positions can be worked out from
// plain arithmetic.
class LayoutPass : public widgettest::WidgetFixture {
protected:
    Widget* child(Layout* parent, float w, float h, const Vec2& anchor)
    {
        Widget* widget = Widget::create();
        // Turned off so the widget keeps the explicit size set next rather than adapting it to its
        // content.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        parent->addChild(widget);
        return widget;
    }
};

TEST_F(LayoutPass, VerticalRowStacksFromTheTop)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100.0f, 100.0f));
    layout->setLayoutType(Layout::Type::VERTICAL);
    Widget* rows[3];
    for (Widget*& row : rows) {
        row = child(layout, 30.0f, 20.0f, Vec2());
    }
    // A vertical layout hands its children linear parameters, which the later casts rely on.
    ASSERT_NE(dynamic_cast<LinearLayoutParameter*>(rows[0]->getLayoutParameter()), nullptr);
    layout->forceDoLayout();
    // Stacking starts at the top edge: 100 - 20 = 80, and each following row sits 20 lower.
    EXPECT_FLOAT_EQ(rows[0]->getPositionY(), 80.0f);
    EXPECT_FLOAT_EQ(rows[1]->getPositionY(), 60.0f);
    EXPECT_FLOAT_EQ(rows[2]->getPositionY(), 40.0f);

    // Right-aligned with margins left 5, top 3 and bottom 10.
    auto* parameter = static_cast<LinearLayoutParameter*>(rows[1]->getLayoutParameter());
    parameter->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    parameter->setMargin(Margin(5.0f, 3.0f, 0.0f, 10.0f));
    layout->forceDoLayout();
    // Right gravity puts the left edge at 100 - 30 = 70, and the left margin still adds 5, giving
    // 75.
    EXPECT_FLOAT_EQ(rows[1]->getPositionX(), 100.0f - 30.0f + 5.0f);
    // The top margin of 3 lowers row 1 from 60 to 57.
    EXPECT_FLOAT_EQ(rows[1]->getPositionY(), 57.0f);
    // Row 1's bottom margin of 10 pushes row 2 to 57 - 10 - 20 = 27.
    EXPECT_FLOAT_EQ(rows[2]->getPositionY(), 27.0f);
}

// Each child is centre-anchored, so a reported position is its centre, not its corner.
TEST_F(LayoutPass, HorizontalRowGravity)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(200.0f, 100.0f));
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    // The layout is placed in the scene so the frame below lays it out.
    scene->addChild(layout);
    Widget* a = child(layout, 40.0f, 20.0f, Vec2(0.5f, 0.5f));
    Widget* b = child(layout, 30.0f, 10.0f, Vec2(0.5f, 0.5f));
    Widget* c = child(layout, 30.0f, 10.0f, Vec2(0.5f, 0.5f));
    static_cast<LinearLayoutParameter*>(b->getLayoutParameter())
        ->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM);
    auto* pc = static_cast<LinearLayoutParameter*>(c->getLayoutParameter());
    pc->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    pc->setMargin(Margin(7.0f, 0.0f, 0.0f, 0.0f));
    // Placement waits for the next pass.
    EXPECT_FLOAT_EQ(a->getPositionX(), 0.0f);
    frame();
    // a starts the row at 0, so its centre is at 40 / 2 = 20, and top gravity puts it at 100 - 20
    // / 2 = 90.
    EXPECT_FLOAT_EQ(a->getPositionX(), 20.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), 90.0f);
    // b follows a's width of 40, so its centre is 40 + 15 = 55.
    EXPECT_FLOAT_EQ(b->getPositionX(), 55.0f);
    EXPECT_FLOAT_EQ(b->getBottomBoundary(), 0.0f);
    // c follows both widths, 40 + 30 = 70, plus half its width 15 and its left margin 7, giving
    // 92, and centre gravity puts it at 100 / 2.
    EXPECT_FLOAT_EQ(c->getPositionX(), 70.0f + 15.0f + 7.0f);
    EXPECT_FLOAT_EQ(c->getPositionY(), 50.0f);
}

// The widget is 10 x 20 with anchor (0.25, 0.75) in a 100 x 200 layout; R is 30 x 40 with its
// bottom-left corner at (40, 80); margins left 1, top 2, right 3, bottom 4.
struct AlignCase {
    Align align;
    float x, y;
};
constexpr float kL = 1.0f, kT = 2.0f, kR = 3.0f, kB = 4.0f;
constexpr float kAx = 0.25f, kAy = 0.75f, kW = 10.0f, kH = 20.0f;
constexpr float kRl = 40.0f, kRb = 80.0f, kRw = 30.0f, kRh = 40.0f;
const AlignCase kAlignCases[] = {
    {Align::NONE, kAx * kW + kL, 200 - (1 - kAy) * kH - kT},
    {Align::PARENT_TOP_LEFT, kAx * kW + kL, 200 - (1 - kAy) * kH - kT},
    {Align::PARENT_TOP_CENTER_HORIZONTAL, 50 - (0.5f - kAx) * kW, 200 - (1 - kAy) * kH - kT},
    {Align::PARENT_TOP_RIGHT, 100 - (1 - kAx) * kW - kR, 200 - (1 - kAy) * kH - kT},
    {Align::PARENT_LEFT_CENTER_VERTICAL, kAx * kW + kL, 100 - (0.5f - kAy) * kH},
    {Align::CENTER_IN_PARENT, 50 - (0.5f - kAx) * kW, 100 - (0.5f - kAy) * kH},
    {Align::PARENT_RIGHT_CENTER_VERTICAL, 100 - (1 - kAx) * kW - kR, 100 - (0.5f - kAy) * kH},
    {Align::PARENT_LEFT_BOTTOM, kAx * kW + kL, kAy * kH + kB},
    {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, 50 - (0.5f - kAx) * kW, kAy * kH + kB},
    {Align::PARENT_RIGHT_BOTTOM, 100 - (1 - kAx) * kW - kR, kAy * kH + kB},
    {Align::LOCATION_ABOVE_LEFTALIGN, kRl + kAx * kW + kL, kRb + kRh + kAy * kH + kB},
    {Align::LOCATION_ABOVE_CENTER, kRl + kRw / 2 + kAx * kW - kW / 2, kRb + kRh + kAy * kH + kB},
    {Align::LOCATION_ABOVE_RIGHTALIGN, kRl + kRw - (1 - kAx) * kW - kR,
     kRb + kRh + kAy * kH + kB},
    {Align::LOCATION_LEFT_OF_TOPALIGN, kRl - (1 - kAx) * kW - kR, kRb + kRh - (1 - kAy) * kH - kT},
    {Align::LOCATION_LEFT_OF_CENTER, kRl - (1 - kAx) * kW - kR, kRb + kRh / 2 + kAy * kH - kH / 2},
    {Align::LOCATION_LEFT_OF_BOTTOMALIGN, kRl - (1 - kAx) * kW - kR, kRb + kAy * kH + kB},
    {Align::LOCATION_RIGHT_OF_TOPALIGN, kRl + kRw + kAx * kW + kL,
     kRb + kRh - (1 - kAy) * kH - kT},
    {Align::LOCATION_RIGHT_OF_CENTER, kRl + kRw + kAx * kW + kL,
     kRb + kRh / 2 + kAy * kH - kH / 2},
    {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, kRl + kRw + kAx * kW + kL, kRb + kAy * kH + kB},
    {Align::LOCATION_BELOW_LEFTALIGN, kRl + kAx * kW + kL, kRb - (1 - kAy) * kH - kT},
    {Align::LOCATION_BELOW_CENTER, kRl + kRw / 2 + kAx * kW - kW / 2, kRb - (1 - kAy) * kH - kT},
    {Align::LOCATION_BELOW_RIGHTALIGN, kRl + kRw - (1 - kAx) * kW - kR,
     kRb - (1 - kAy) * kH - kT},
};

TEST_F(LayoutPass, RelativeAlignmentTableWithMargins)
{
    for (const AlignCase& c : kAlignCases) {
        // Tags any failure with the alignment's numeric value, since the cases share one loop.
        SCOPED_TRACE(testing::Message() << "align " << static_cast<int>(c.align));
        Layout* layout = Layout::create();
        layout->setContentSize(Size(100.0f, 200.0f));
        layout->setLayoutType(Layout::Type::RELATIVE);
        // The placed widget comes first, so it waits for R in a later pass.
        Widget* widget = child(layout, kW, kH, Vec2(kAx, kAy));
        Widget* target = child(layout, kRw, kRh, Vec2());
        auto* pr = static_cast<RelativeLayoutParameter*>(target->getLayoutParameter());
        pr->setRelativeName("R");
        pr->setAlign(Align::PARENT_LEFT_BOTTOM);
        // Left and bottom margins place R's anchor-zero corner at (40, 80) within the layout.
        pr->setMargin(Margin(kRl, 0.0f, 0.0f, kRb));
        auto* pw = static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        pw->setAlign(c.align);
        pw->setRelativeToWidgetName("R");
        pw->setMargin(Margin(kL, kT, kR, kB));
        layout->forceDoLayout();
        // Checks that R itself landed where the table assumes before the widget's position is
        // judged.
        EXPECT_FLOAT_EQ(target->getPositionX(), kRl);
        // Compared with a tolerance because the table's float expressions may round differently
        // from the layout's.
        EXPECT_NEAR(widget->getPositionX(), c.x, 1e-4f);
        EXPECT_NEAR(widget->getPositionY(), c.y, 1e-4f);
    }
}

TEST_F(LayoutPass, RelativeAgainstAMissingNameLandsAtOriginPlusMargins)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100.0f, 200.0f));
    Widget* widget = child(layout, 10.0f, 10.0f, Vec2());
    // The type is set after the child is added, and the assertion below checks that the child's
    // parameter became a relative one.
    layout->setLayoutType(Layout::Type::RELATIVE);
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    ASSERT_NE(parameter, nullptr);
    parameter->setAlign(Align::LOCATION_ABOVE_LEFTALIGN);
    parameter->setRelativeToWidgetName("nobody");
    parameter->setMargin(Margin(6.0f, 0.0f, 0.0f, 9.0f));
    layout->forceDoLayout();
    // With no widget named "nobody", the above-left alignment leaves only the margins, giving (6,
    // 9).
    EXPECT_FLOAT_EQ(widget->getPositionX(), 6.0f);
    EXPECT_FLOAT_EQ(widget->getPositionY(), 9.0f);
}

TEST_F(LayoutPass, LayoutComponentPinsAndStretches)
{
    Layout* parent = Layout::create();
    parent->setContentSize(Size(200.0f, 100.0f));
    scene->addChild(parent);
    Node* node = Node::create();
    node->setContentSize(Size(50.0f, 20.0f));
    node->setPosition(Vec2(140.0f, 10.0f));
    parent->addChild(node);
    // Binding returns the component that drives this node's position and size from its parent.
    LayoutComponent* pinned = LayoutComponent::bindLayoutComponent(node);
    ASSERT_NE(pinned, nullptr);
    pinned->setHorizontalEdge(LayoutComponent::HorizontalEdge::Right);
    pinned->setRightMargin(10.0f);
    // Widening the parent does not move the node until the component is refreshed.
    parent->setContentSize(Size(300.0f, 100.0f));
    pinned->refreshLayout();
    // A right edge pinned 10 from a 300-wide parent ends at 290.
    EXPECT_FLOAT_EQ(node->getPositionX() + node->getContentSize().width, 290.0f);

    pinned->setHorizontalEdge(LayoutComponent::HorizontalEdge::Center);
    pinned->setStretchWidthEnabled(true);
    pinned->setLeftMargin(200.0f);
    pinned->setRightMargin(200.0f);
    pinned->refreshLayout();
    // Centre placement with stretching in a 300-wide parent leaves 300 - 200 - 200, below zero, so
    // the width comes out as 0.
    EXPECT_FLOAT_EQ(node->getContentSize().width, 0.0f);

    pinned->setPercentOnlyEnabled(true);
    node->setPosition(Vec2(5.0f, 5.0f));
    pinned->refreshLayout();
    // In percent-only mode the refresh leaves the x set by hand at 5.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
}

TEST_F(LayoutPass, FactoryKnowsTheWidgetClasses)
{
    for (const char* name : {"Layout", "ScrollView", "ListView", "PageView"}) {
        SCOPED_TRACE(name);
        const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->findType(name);
        ASSERT_NE(info, nullptr);
        Ref* object = info->fun();
        ASSERT_NE(object, nullptr);
        // Each created object describes itself with the same name it was registered under.
        EXPECT_EQ(static_cast<Node*>(object)->getDescription(), name);
    }
}

// ---- clipping by scissor, followed through the view's scissor boxes

class ScissorClipping : public widgettest::WidgetFixture {
protected:
    // Makes a layout clip by scissor at the given frame under a parent.
    Layout* clipper(Node* parent, const Rect& frame)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(frame.size);
        layout->setPosition(frame.origin);
        layout->setClippingType(Layout::ClippingType::SCISSOR);
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        return layout;
    }
    // The boxes set while drawing one frame.
    std::vector<Rect> drawnBoxes()
    {
        // Cleared first so only boxes from this frame are returned.
        view->scissorBoxes.clear();
        frame();
        return view->scissorBoxes;
    }
};

TEST_F(ScissorClipping, NestedBoxesIntersectAndEmptyClipsEverything)
{
    Layout* outer = clipper(scene, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    Layout* inner = clipper(outer, Rect(50.0f, 60.0f, 100.0f, 100.0f));
    // Its left edge at 150.5 lies past the outer box's right edge at 100, so the two never
    // overlap.
    Layout* apart = clipper(outer, Rect(150.5f, 20.0f, 30.0f, 30.0f));
    std::vector<Rect> boxes = drawnBoxes();
    ASSERT_GE(boxes.size(), 3u) << boxes.size();
    EXPECT_TRUE(boxes[0].equals(Rect(0.0f, 0.0f, 100.0f, 100.0f)));
    // The inner box is cut by the outer one: width 100 - 50 = 50 and height 100 - 60 = 40.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(50.0f, 60.0f, 50.0f, 40.0f)));
    EXPECT_FLOAT_EQ(apart->getClippingRect().size.width, 0.0f);
    bool sawEmpty = false;
    for (const Rect& box : boxes) {
        // An empty intersection is drawn as an all-zero box rather than being skipped.
        sawEmpty = sawEmpty || (box.size.width == 0.0f && box.size.height == 0.0f &&
                                box.origin.x == 0.0f && box.origin.y == 0.0f);
    }
    EXPECT_TRUE(sawEmpty);
    // The outer box is restored after each inner layout.
    EXPECT_TRUE(boxes.back().equals(Rect(0.0f, 0.0f, 100.0f, 100.0f)));
}

// A plain node between two clipping layouts does not break the intersection with the outer box.
TEST_F(ScissorClipping, PlainNodeBetweenClippersKeepsTheOuterBox)
{
    Layout* outer = clipper(scene, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    Node* plain = Node::create();
    outer->addChild(plain);
    Layout* inner = clipper(plain, Rect(50.0f, 50.0f, 100.0f, 100.0f));
    drawnBoxes();
    // The inner box at (50, 50) in a 100-wide outer box is cut to 50 x 50.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(50.0f, 50.0f, 50.0f, 50.0f)));
}

TEST_F(ScissorClipping, ReparentedLayoutMeasuresAgainstItsNewParent)
{
    Layout* first = clipper(scene, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    Layout* second = clipper(scene, Rect(0.0f, 0.0f, 300.0f, 300.0f));
    Layout* moving = clipper(first, Rect(50.0f, 50.0f, 100.0f, 100.0f));
    drawnBoxes();
    EXPECT_TRUE(moving->getClippingRect().equals(Rect(50.0f, 50.0f, 50.0f, 50.0f)));
    // Retained so the layout outlives its removal before it is added to its new parent.
    moving->retain();
    moving->removeFromParentAndCleanup(false);
    // Removing the old parent as well leaves nothing of it that could still clip the moved layout.
    first->removeFromParent();
    second->addChild(moving);
    moving->release();
    drawnBoxes();
    // Inside the 300 x 300 parent the full 100 x 100 box fits, so the clipping rectangle is
    // measured again and not kept from the old parent.
    EXPECT_TRUE(moving->getClippingRect().equals(Rect(50.0f, 50.0f, 100.0f, 100.0f)));
}

// Switching the clipping type keeps clipping on: stencil mode creates a stencil, and scissor mode
// drops it again.
TEST_F(ScissorClipping, ChangingTheTypeKeepsClippingOn)
{
    Layout* layout = clipper(scene, Rect(0.0f, 0.0f, 100.0f, 100.0f));
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_NE(layout->getClippingStencil(), nullptr);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
}

}  // namespace
