/*
 * Tests the scroll-hint strips of ArrowTableViewController and the tap and paging behaviour of
 * PVPageViewIndicator. ListScreen is both the controller and its table's data source, answering a
 * fixed row count. ArrowTableTest builds screens through enter, moves the clock with advance and
 * reads strip opacity by tag. PageDotsTest sets up five dots, collects every page the callback
 * reports, and points PARVOLUX_ANALYTICS at a file whose text is searched for event names.
 */
#include "game/ui/ArrowTableViewController.h"
#include "game/ui/PVPageViewIndicator.h"

#include "engine/foundation/Director.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

using namespace engine;
using namespace engine::extension;
using namespace uitest;

namespace {

constexpr float kRowHeight = 46;
const Size kView(300, 200);

// A list screen of `rows` rows of 46 points, its table centred under the bar.
class ListScreen : public ArrowTableViewController, public TableViewDataSource {
public:
    // A failed allocation or init yields nullptr. Otherwise rows is set and the screen is
    // autoreleased before it is returned.
    static ListScreen* create(long rows)
    {
        auto* screen = new (std::nothrow) ListScreen();
        if (screen == nullptr || !screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->rows = rows;
        screen->autorelease();
        return screen;
    }
    // The table is 300 by 200 at (10, 100), so its top edge is at 300. That value is passed to
    // setTableView along with the view size.
    void initMenus() override
    {
        MenuLayer::initMenus();
        ArrowTableView* table = ArrowTableView::create(this, kView);
        table->setDirection(ScrollView::VERTICAL);
        table->setVerticalFillOrder(TableView::TOP_DOWN);
        table->setPosition(10, 100);
        addChild(table);
        table->reloadData();
        setTableView(table, kView, 100 + kView.height);
    }
    Size tableCellSizeForIndex(TableView*, long) override { return Size(kView.width, kRowHeight); }
    // Reuses a dequeued cell when one is free and creates a blank cell otherwise.
    TableViewCell* tableCellAtIndex(TableView* table, long) override
    {
        TableViewCell* cell = table->dequeueCell();
        return cell != nullptr ? cell : TableViewCell::create();
    }
    long numberOfCellsInTableView(TableView*) override { return rows; }
    long rows = 0;
};

class ArrowTableTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        addKitFrames();
        // firstMenuEntry is cleared for every test here and set back to true in TearDown.
        AppGlobals::getInstance()->firstMenuEntry = false;
    }
    void TearDown() override
    {
        AppGlobals::getInstance()->firstMenuEntry = true;
        UiFixture::TearDown();
    }

    // initMenus is called before runLayer, so the table already exists when the layer starts
    // running.
    ListScreen* enter(long rows)
    {
        ListScreen* screen = ListScreen::create(rows);
        screen->initMenus();
        runLayer(screen);
        return screen;
    }
    // Opacity of a strip, or -1 when it was never made.
    int strip(ListScreen* screen, int tag)
    {
        Node* node = screen->getChildByTag(tag);
        return node != nullptr ? node->getOpacity() : -1;
    }
};

TEST_F(ArrowTableTest, RowsThatFitShowNoStrip)
{
    ListScreen* screen = enter(3);
    // Three rows of 46 points make 138 points, which is less than the 200-point view, so no strip
    // is made even after two seconds.
    advance(2.0f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kUpperStripTag), -1);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), -1);
}

TEST_F(ArrowTableTest, StripsShowWhereRowsRemain)
{
    ListScreen* screen = enter(20);
    // Nothing shows after half a second. By 1.5 seconds the lower strip is at opacity 70 with a
    // full-opacity arrow, at the table's bottom edge y = 100. The upper strip is absent at the top
    // of the list.
    advance(0.5f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), -1);  // one second first
    advance(1.0f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kUpperStripTag), -1);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), 70);
    Node* lower = screen->getChildByTag(ArrowTableViewController::kLowerStripTag);
    EXPECT_EQ(lower->getChildByTag(ArrowTableViewController::kArrowTag)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(lower->getPositionY(), 100);

    ArrowTableView* table = screen->getTableView();
    // Twenty rows make 920 points of content. Offset 0 is the bottom of the list and -720 is the
    // top, so -200 leaves rows both above and below.
    table->setContentOffset(Vec2(0, -200));  // in between
    screen->updateArrows(true);
    advance(0.5f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kUpperStripTag), 70);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), 70);

    // At the bottom, after hideArrows and 1.5 seconds, the lower strip has faded to 0 while the
    // upper one is back at 70.
    table->setContentOffset(Vec2(0, 0));  // the bottom
    screen->hideArrows();
    advance(1.5f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kUpperStripTag), 70);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), 0);
}

TEST_F(ArrowTableTest, DragHidesStripsUntilASecondAfterRelease)
{
    ListScreen* screen = enter(20);
    advance(1.5f);
    // The point lies inside the table's rect of x 10 to 310 and y 100 to 300. The drag then moves
    // it 60 points up.
    const Vec2 inside(160, 200);
    touchDown(inside);
    touchMove(Vec2(160, 240));
    touchMove(Vec2(160, 260));
    EXPECT_TRUE(screen->getTableView()->isUserDragging());
    advance(2.0f);  // the finger rests: the strips stay hidden
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), 0);
    touchUp(Vec2(160, 260));
    EXPECT_FALSE(screen->getTableView()->isUserDragging());
    // The strips are still hidden half a second after release, and back two seconds after it.
    advance(0.5f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kLowerStripTag), 0);
    advance(1.5f);
    EXPECT_EQ(strip(screen, ArrowTableViewController::kUpperStripTag), 70);
}

TEST_F(ArrowTableTest, VisibleCellRange)
{
    ListScreen* screen = enter(20);
    long first = -1, last = -1;
    screen->getTableView()->getVisibleCellRange(&first, &last);
    EXPECT_EQ(first, 0);
    // At offset 0 the last five rows show. A screen with no rows answers 0 for both ends, even
    // though it never ran.
    EXPECT_EQ(last, 4);  // 200 / 46: rows 0 to 4 show
    screen->getTableView()->setContentOffset(Vec2(0, 0));
    screen->getTableView()->getVisibleCellRange(&first, &last);
    EXPECT_EQ(first, 15);
    EXPECT_EQ(last, 19);

    ListScreen* empty = ListScreen::create(0);
    empty->initMenus();
    empty->getTableView()->getVisibleCellRange(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

class PageDotsTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Analytics events go to a per-test file that events() reads back whole.
        setenv("PARVOLUX_ANALYTICS", data.file("events.jsonl").c_str(), 1);
        dots = PVPageViewIndicator::create();
        dots->setSpaceBetweenIndexNodes(25);
        dots->setContentSize(Size(320, 40));
        dots->setPosition(160, 20);
        // Five dots spaced 25 apart, with dot 0 selected and the whole 320-by-40 area taking taps.
        dots->reset(5);
        dots->setCurrentIndex(0);
        dots->setTouchRect(Rect(0, 0, 320, 40));
        dots->setPageCallback([this](int64_t page) { pages.push_back(page); });
        runLayer(dots);
    }
    void TearDown() override
    {
        unsetenv("PARVOLUX_ANALYTICS");
        UiFixture::TearDown();
    }
    // The world point of dot i.
    Vec2 dotPoint(long i)
    {
        Node* dot = dots->getIndexNodes().at(i);
        return dots->convertToWorldSpace(dot->getPosition());
    }
    std::string events()
    {
        std::ifstream in(data.file("events.jsonl"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    PVPageViewIndicator* dots = nullptr;
    std::vector<int64_t> pages;
};

TEST_F(PageDotsTest, TapOnADotJumpsToItsPage)
{
    touchDown(dotPoint(3));
    EXPECT_EQ(pages, std::vector<int64_t>{3});
    EXPECT_EQ(dots->getCurrentIndex(), 3);
}

// A tap on the selected dot pages by the side of the anchor it lies on.
TEST_F(PageDotsTest, TapOnTheSelectedDotPagesBySide)
{
    dots->setCurrentIndex(2);
    // A tap 3 points right of the selected dot 2 pages right to 3. A tap at the far left, on no
    // dot, then pages left from 3 back to 2.
    touchDown(dotPoint(2) + Vec2(3, 0));
    EXPECT_EQ(pages, std::vector<int64_t>{3});
    touchDown(Vec2(5, 20));  // left of the anchor, on no dot
    EXPECT_EQ(pages, (std::vector<int64_t>{3, 2}));
    EXPECT_NE(events().find("Pagination_Right"), std::string::npos);
    EXPECT_NE(events().find("Pagination_Left"), std::string::npos);
}

TEST_F(PageDotsTest, PagingStopsAtTheEnds)
{
    // At index 0, pageLeft neither calls back nor moves, but it still logs the
    // Puzzle_Select_Button event. At index 4, pageRight likewise stays put.
    dots->pageLeft();
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dots->getCurrentIndex(), 0);
    EXPECT_NE(events().find("Puzzle_Select_Button"), std::string::npos);
    dots->setCurrentIndex(4);
    dots->pageRight();
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dots->getCurrentIndex(), 4);
}

TEST_F(PageDotsTest, TouchOutsideTheAreaIsNotClaimed)
{
    // The layer behind sits at z -1. The touch at y = 300 is above the 40-point touch rect, so the
    // dots leave it and it reaches that layer.
    TestLayer* behind = TestLayer::create(true);
    dots->getParent()->addChild(behind, -1);
    behind->setTouchListenerEnabled(true);
    touchDown(Vec2(160, 300));
    EXPECT_EQ(behind->touchesBegan, 1);
    EXPECT_TRUE(pages.empty());
}

}  // namespace
