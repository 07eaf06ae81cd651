/*
 * Checks how a page indicator lays out one dot per page around its origin and moves a single
 * marker over the dot of the current page. The fixture adds a fresh indicator to the test scene.
 * It reads back each dot's position or visibility in page order, and expectPositions compares the
 * positions point by point. Each test calls reset, which rebuilds the dots for a page count, then
 * indicate or a direction, scale or spacing setter, and checks the dots and the marker.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/widgets/PageViewIndicator.h"
#include "tests/widgets/WidgetTestSupport.h"

using namespace engine;
using engine::ui::PageViewIndicator;

namespace {

// The built-in dot is 32 pixels square: 32 points at content scale 1.
constexpr float kDot = 32.0f;
// One dot's width plus the default gap is the distance between neighbouring dot centres. The
// spacing test shows the unscaled 32 points are used even at scale 2: with a gap of 8 the centres
// sit 32 + 8 = 40 apart.
constexpr float kStep = kDot + PageViewIndicator::kDefaultSpace;

class PageViewIndicatorTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        indicator = PageViewIndicator::create();
        ASSERT_NE(indicator, nullptr);
        scene->addChild(indicator);
    }

    // Returns dot positions in the order getIndexNodes gives them; the tests rely on that order
    // matching page numbers.
    std::vector<Vec2> positions() const
    {
        std::vector<Vec2> out;
        for (Sprite* dot : indicator->getIndexNodes()) {
            out.push_back(dot->getPosition());
        }
        return out;
    }

    // Which dots are shown, in page order.
    std::vector<bool> shown() const
    {
        std::vector<bool> out;
        for (Sprite* dot : indicator->getIndexNodes()) {
            out.push_back(dot->isVisible());
        }
        return out;
    }

    PageViewIndicator* indicator = nullptr;  // weak: the scene holds it
};

// The ASSERT stops on a size mismatch, so the loop never indexes past either vector. Each dot that
// differs is reported with its index and coordinates.
void expectPositions(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].equals(expected[i]))
            << "dot " << i << " at " << actual[i].x << "," << actual[i].y;
    }
}

TEST_F(PageViewIndicatorTest, StartsWithAHiddenMarkerAndNoDots)
{
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    ASSERT_NE(indicator->getCurrentIndexNode(), nullptr);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    EXPECT_TRUE(indicator->getCurrentIndexNode()->getContentSize().equals(Size(kDot, kDot)));
    EXPECT_EQ(indicator->getChildrenCount(), 0);  // the marker is a protected child
}

// Dots are one step apart, centred on x = 0, each half a dot above the origin. With n pages, dot i
// sits at (i − (n − 1)/2) × kStep. For 2 pages that gives ±kStep/2, and for 1 page just 0.
// Direction 1 lays the same steps along y, with x at half a dot.
TEST_F(PageViewIndicatorTest, DotPositionsAreCentredOnTheOrigin)
{
    struct Case {
        int direction;
        long pages;
        std::vector<Vec2> expected;
    };
    const Case cases[] = {
        {PageViewIndicator::kHorizontal, 3, {{-kStep, kDot / 2}, {0, kDot / 2}, {kStep, kDot / 2}}},
        {PageViewIndicator::kHorizontal, 2, {{-kStep / 2, kDot / 2}, {kStep / 2, kDot / 2}}},
        {PageViewIndicator::kHorizontal, 1, {{0, kDot / 2}}},
        {1, 3, {{kDot / 2, kStep}, {kDot / 2, 0}, {kDot / 2, -kStep}}},  // first on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", " << c.pages);
        // The same indicator is reused for every case, and reset rebuilds its dots for each page
        // count.
        indicator->setDirection(c.direction);
        indicator->reset(c.pages);
        expectPositions(positions(), c.expected);
    }
}

// After the first reset the marker becomes visible. Every dot gets the same faint opacity, white
// colour and a texture other than the marker's. Neither dots nor marker count as ordinary
// children, so getChildrenCount stays 0.
TEST_F(PageViewIndicatorTest, NewDotsAreFaintAndTheMarkerIsOpaque)
{
    indicator->reset(2);
    for (Sprite* dot : indicator->getIndexNodes()) {
        EXPECT_EQ(dot->getOpacity(), 76);
        EXPECT_EQ(dot->getColor(), Color3B::WHITE);
        EXPECT_NE(dot->getTexture(), indicator->getCurrentIndexNode()->getTexture());
    }
    EXPECT_EQ(indicator->getCurrentIndexNode()->getOpacity(), 255);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    EXPECT_EQ(indicator->getChildrenCount(), 0);
}

// The marker moves to the indicated dot's place and hides that dot, while the dot it covered
// before shows again. Repeating a page leaves the covered dot unchanged. So do -1, 3 or 99 for
// three pages, which leave dot 2 covered.
TEST_F(PageViewIndicatorTest, IndicateCoversOneDotWithTheMarker)
{
    indicator->reset(3);
    indicator->indicate(1);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(indicator->getCurrentIndexNode()->getPosition().equals(Vec2(0, kDot / 2)));

    indicator->indicate(1);  // the same page changes nothing
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));

    indicator->indicate(2);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(indicator->getCurrentIndexNode()->getPosition().equals(Vec2(kStep, kDot / 2)));

    for (long outside : {-1L, 3L, 99L}) {
        indicator->indicate(outside);
    }
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(indicator->getCurrentOverlappingIndexNode(), indicator->getIndexNodes().at(2));
}

// reset uncovers every dot and forgets the covered one until the next indicate, but keeps the
// marker visible while there are pages. Five pages give centres at −2, −1, 0, 1 and 2 steps. With
// 0 pages no dots remain and the marker is hidden again.
TEST_F(PageViewIndicatorTest, ResetUncoversTheDotUntilTheNextIndicate)
{
    indicator->reset(2);
    indicator->indicate(0);
    indicator->reset(5);
    EXPECT_EQ(shown(), std::vector<bool>(5, true));
    EXPECT_EQ(indicator->getCurrentOverlappingIndexNode(), nullptr);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    expectPositions(positions(), {{-2 * kStep, kDot / 2},
                                  {-kStep, kDot / 2},
                                  {0, kDot / 2},
                                  {kStep, kDot / 2},
                                  {2 * kStep, kDot / 2}});

    indicator->indicate(4);
    indicator->reset(0);
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
}

// Scaling reaches the marker, each dot and dots created by later resets, but dot centres stay
// kStep apart. Only the spacing setter changes the step, here to 32 + 8 = 40.
TEST_F(PageViewIndicatorTest, ScaleResizesDotsButNotTheirSpacing)
{
    indicator->reset(3);
    indicator->setIndexNodesScale(2.0f);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getScale(), 2.0f);
    for (Sprite* dot : indicator->getIndexNodes()) {
        EXPECT_EQ(dot->getScale(), 2.0f);
    }
    expectPositions(positions(), {{-kStep, kDot / 2}, {0, kDot / 2}, {kStep, kDot / 2}});

    indicator->setSpaceBetweenIndexNodes(8.0f);
    expectPositions(positions(), {{-40, kDot / 2}, {0, kDot / 2}, {40, kDot / 2}});
    indicator->reset(4);  // added dots take the scale too
    EXPECT_EQ(indicator->getIndexNodes().back()->getScale(), 2.0f);
}

}  // namespace
