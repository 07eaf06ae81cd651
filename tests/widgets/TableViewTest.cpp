/*
 * Tests a table view that shows rows from a data source as cells placed on a scroll view's
 * container, reusing cells that scroll out. makeTable builds a 100 by 200 table with a recording
 * delegate, loads it and clears the delegate's record, so tests see only later calls. A table of
 * cases checks the rows in use, the content size and each cell's position for both fill orders and
 * both directions. Other tests cover offset-to-row lookup, cell reuse, reload, updates, the order
 * of delegate calls for touches, and delegates that remove the table from inside a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/TableView.h"
#include "tests/widgets/WidgetTestSupport.h"

using namespace engine;
using engine::extension::ScrollView;
using engine::extension::TableView;
using engine::extension::TableViewCell;
using engine::extension::TableViewDelegate;
using widgettest::Finger;
using widgettest::RecordingDelegate;
using widgettest::TestSource;
using widgettest::usedIndices;

namespace {

using widgettest::kPastThreshold;
// Below the simulated phone's move threshold (see kPastThreshold).
constexpr float kShortMove = 7.0f;

using Calls = std::vector<std::string>;

// A 100 x 200 table at (50, 100): its top edge is at y = 300.
class TableViewTest : public widgettest::WidgetFixture {
protected:
    // Everything is configured before the single reloadData, so the first fill already uses the
    // given fill order and direction.
    TableView* makeTable(TestSource* source, int fillOrder, int direction = ScrollView::VERTICAL)
    {
        TableView* table = TableView::create(source, Size(100, 200));
        table->setDelegate(&delegate);
        table->setPosition(Vec2(50, 100));
        table->setVerticalFillOrder(fillOrder);
        if (direction != ScrollView::VERTICAL) {
            table->setDirection(direction);
        }
        scene->addChild(table);
        table->reloadData();
        delegate.calls.clear();
        return table;
    }

    RecordingDelegate delegate;
};

// by is added to the offset the table starts with, so {0, 75} scrolls one and a half 50-point
// rows.
struct PassCase {
    const char* name;
    std::vector<float> extents;  // points along the axis, one per row
    int fillOrder;
    int direction;
    bool scrolled;  // moved by `by` from the start before the pass
    Vec2 by;
    std::vector<long> visible;
    Size contentSize;
};

std::vector<float> rows(int count, float extent)
{
    return std::vector<float>(static_cast<size_t>(count), extent);
}

// Ten 50-point rows in a 200-point view leave five rows in use. Top-down starts with rows 0 to 4
// and bottom-up with 5 to 9; a 75-point scroll moves the top-down set to rows 1 to 5. Horizontal
// rows of 30 across a 100-point width give 4 in use and a 300 by 200 content size. With no rows
// the content size is zero, and nothing is asked of the source or the delegate.
const PassCase kPassCases[] = {
    {"top-down at the start",
     rows(10, 50),
     TableView::TOP_DOWN,
     ScrollView::VERTICAL,
     false,
     {},
     {0, 1, 2, 3, 4},
     {100, 500}},
    {"bottom-up at the start",
     rows(10, 50),
     TableView::BOTTOM_UP,
     ScrollView::VERTICAL,
     false,
     {},
     {5, 6, 7, 8, 9},
     {100, 500}},
    {"top-down scrolled",
     rows(10, 50),
     TableView::TOP_DOWN,
     ScrollView::VERTICAL,
     true,
     {0, 75},
     {1, 2, 3, 4, 5},
     {100, 500}},
    {"bottom-up scrolled to the bottom",
     rows(10, 50),
     TableView::BOTTOM_UP,
     ScrollView::VERTICAL,
     true,
     {0, 300},
     {0, 1, 2, 3, 4},
     {100, 500}},
    {"shorter than the view",
     rows(3, 50),
     TableView::TOP_DOWN,
     ScrollView::VERTICAL,
     false,
     {},
     {0, 1, 2},
     {100, 150}},
    {"rows of several heights",
     {30, 70, 100, 20, 80},
     TableView::TOP_DOWN,
     ScrollView::VERTICAL,
     false,
     {},
     {0, 1, 2},
     {100, 300}},
    {"horizontal",
     rows(10, 30),
     TableView::TOP_DOWN,
     ScrollView::HORIZONTAL,
     false,
     {},
     {0, 1, 2, 3},
     {300, 200}},
    {"horizontal scrolled",
     rows(10, 30),
     TableView::BOTTOM_UP,
     ScrollView::HORIZONTAL,
     true,
     {-45, 0},
     {1, 2, 3, 4},
     {300, 200}},
    {"no rows", {}, TableView::TOP_DOWN, ScrollView::VERTICAL, false, {}, {}, {0, 0}},
};

TEST_F(TableViewTest, VisibilityPassTable)
{
    for (const PassCase& c : kPassCases) {
        SCOPED_TRACE(c.name);
        TestSource source(0, 0);
        source.extents = c.extents;
        TableView* table = makeTable(&source, c.fillOrder, c.direction);
        if (c.scrolled) {
            // Applied after makeTable cleared the record, so scroll calls from it may be recorded;
            // only the no-rows case checks the record.
            table->setContentOffset(table->getContentOffset() + c.by);
        }
        EXPECT_EQ(usedIndices(table), c.visible);
        EXPECT_TRUE(table->getContentSize().equals(c.contentSize));
        EXPECT_EQ(table->getUsedCells().size(), table->getContainer()->getChildrenCount());

        // Every cell in use sits at its row's place on the container.
        const bool horizontal = c.direction == ScrollView::HORIZONTAL;
        // Vertical bottom-up and horizontal tables place row i at the sum of the extents before it
        // along the axis; fill order is ignored horizontally. Top-down flips y: with ten 50-point
        // rows, row 0 sits at 500 − 0 − 50 = 450 and row 9 at 0.
        for (TableViewCell* cell : table->getUsedCells()) {
            float start = 0;
            for (long i = 0; i < cell->getIdx(); ++i) {
                start += c.extents[static_cast<size_t>(i)];
            }
            const float extent = c.extents[static_cast<size_t>(cell->getIdx())];
            Vec2 expected = horizontal ? Vec2(start, 0) : Vec2(0, start);
            if (!horizontal && c.fillOrder == TableView::TOP_DOWN) {
                expected.y = c.contentSize.height - start - extent;
            }
            EXPECT_TRUE(cell->getPosition().equals(expected)) << "cell " << cell->getIdx();
        }
        if (c.extents.empty()) {
            EXPECT_EQ(source.cellRequests, 0);
            EXPECT_TRUE(delegate.calls.empty());
        }
        // Taken out of the scene so that the next case starts with only its own table.
        table->removeFromParent();
    }
}

// Three 50-point rows fill 150 of the 200-point view, and top-down order shifts the container up
// by 50 so the first row meets the top. Tracing row 0's top: 150 − 0 − 50 = 100 on the container,
// plus the 50 asked for gives 150. Adding the offset of 50 and the table's y of 100 gives 300.
TEST_F(TableViewTest, TopDownShowsTheFirstRowAtTheTop)
{
    TestSource source(3, 50);
    TableView* table = makeTable(&source, TableView::TOP_DOWN);
    TableViewCell* first = table->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    const Vec2 top = first->convertToWorldSpace(Vec2(0, 50));
    EXPECT_FLOAT_EQ(top.y, 300.0f);  // the view's top edge
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 50.0f);
}

// Four 25-point rows make a 100-point column. Bottom-up, offsets below 0 still give row 0, 100
// gives the last row, 3, and anything past 100 gives −1. Top-down measures from the other end, so
// 90, 10 points from the top, gives row 0, and 10 gives row 3.
TEST_F(TableViewTest, IndexFromOffset)
{
    TestSource source(4, 25);
    TableView* table = makeTable(&source, TableView::BOTTOM_UP);
    struct Case {
        float y;
        long idx;
    };
    const Case cases[] = {{-10, 0}, {0, 0}, {10, 0}, {30, 1}, {99, 3}, {100, 3}, {101, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(table->indexFromOffset(Vec2(0, c.y)), c.idx) << "y " << c.y;
    }
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    EXPECT_EQ(table->indexFromOffset(Vec2(0, 90)), 0);
    EXPECT_EQ(table->indexFromOffset(Vec2(0, 10)), 3);
}

// 500 steps of 10 points scroll 5000 points, a hundred rows. Yet at most one cell beyond the first
// fill is made, and no more than 6 are in use. Cells waiting for reuse carry no index and have no
// parent.
TEST_F(TableViewTest, ScrollingReusesCells)
{
    TestSource source(300, 50);
    TableView* table = makeTable(&source, TableView::TOP_DOWN);
    const int first = source.cellsMade;
    for (int step = 0; step < 500; ++step) {
        table->setContentOffset(table->getContentOffset() + Vec2(0, 10));
    }
    EXPECT_LE(source.cellsMade, first + 1);
    EXPECT_LE(table->getUsedCells().size(), 6);
    for (TableViewCell* cell : table->getFreeCells()) {
        EXPECT_EQ(cell->getIdx(), TableViewCell::kNoIndex);
        EXPECT_EQ(cell->getParent(), nullptr);
    }
}

// After scrolling 120 points, rows 2 to 6 are in use. Reloading with 20 rows hands each of those 5
// cells to the delegate as recycled, reports one scroll last, and returns to the top: 200 − 20 ×
// 50 = −800. The new rows 0 to 4 come from the freed cells, so the source makes none.
TEST_F(TableViewTest, ReloadRecyclesEveryCellAndStartsOver)
{
    TestSource source(10, 50);
    TableView* table = makeTable(&source, TableView::TOP_DOWN);
    table->setContentOffset(table->getContentOffset() + Vec2(0, 120));
    delegate.calls.clear();
    const int made = source.cellsMade;

    source.extents = rows(20, 50);
    table->reloadData();
    const Calls cells = delegate.cellCalls();
    ASSERT_EQ(cells.size(), 5u);  // rows 2 to 6
    for (const std::string& call : cells) {
        // rfind at position 0 matches only at the start, so each call must begin with the recycle
        // prefix.
        EXPECT_EQ(call.rfind("recycle ", 0), 0u) << call;
    }
    EXPECT_EQ(delegate.calls.back(), "scroll");
    EXPECT_EQ(usedIndices(table), (std::vector<long>{0, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 200.0f - 1000.0f);
    EXPECT_EQ(source.cellsMade, made);  // refilled from the free queue
}

// With no cells in use, changing the fill order only stores it and calls no delegate. With cells
// in use it reloads and fills rows 0 to 4 from the top.
TEST_F(TableViewTest, FillOrderChangeReloadsOnlyWithCellsInUse)
{
    TestSource empty(0, 50);
    TableView* bare = makeTable(&empty, TableView::BOTTOM_UP);
    bare->setVerticalFillOrder(TableView::TOP_DOWN);
    EXPECT_EQ(bare->getVerticalFillOrder(), TableView::TOP_DOWN);
    EXPECT_TRUE(delegate.calls.empty());

    TestSource source(10, 50);
    TableView* table = makeTable(&source, TableView::BOTTOM_UP);
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    EXPECT_EQ(delegate.cellCalls().size(), 5u);  // the reload recycled 5..9
    EXPECT_EQ(usedIndices(table), (std::vector<long>{0, 1, 2, 3, 4}));
}

// Indices below 0 or past the rows known at the last reload are ignored, so the source is not
// asked. Row 4 exists in the source, but the table still knows only 3 rows. An update in range
// recycles that row's cell and asks for it again, leaving rows 0 to 2 in use.
TEST_F(TableViewTest, UpdateCellAtIndexIgnoresRowsOutOfRange)
{
    TestSource source(3, 50);
    TableView* table = makeTable(&source, TableView::TOP_DOWN);
    const int requests = source.cellRequests;
    for (long idx : {-1L, 3L, 40L}) {
        table->updateCellAtIndex(idx);
    }
    EXPECT_EQ(source.cellRequests, requests);
    // Rows added without a reload have no place yet.
    source.extents = rows(5, 50);
    table->updateCellAtIndex(4);
    EXPECT_EQ(source.cellRequests, requests);

    table->updateCellAtIndex(1);
    EXPECT_EQ(delegate.cellCalls(), (Calls{"recycle 1"}));
    EXPECT_EQ(usedIndices(table), (std::vector<long>{0, 1, 2}));
}

// ---- touches: rows are 50 points; with top-down order row 0 spans y 250 to 300.

struct TouchCase {
    const char* name;
    std::function<void()> play;
    Calls expected;
};

// Each case plays a touch sequence on the table at its top, offset −300 (200 − 10 × 50), and
// compares the highlight, unhighlight and touched calls. A tap highlights on down; on release it
// unhighlights and then reports touched. A drag past the threshold, a second finger, a cancel, a
// release outside, or a cell no longer showing that row ends with unhighlight alone.
TEST_F(TableViewTest, DelegateCallOrderForTouches)
{
    TestSource source(10, 50);
    TableView* table = makeTable(&source, TableView::TOP_DOWN);
    const Vec2 top(0, -300);
    Finger a(0);
    Finger b(1);
    const TouchCase cases[] = {
        {"tap",
         [&] {
             a.down(100, 280);
             a.up();
         },
         {"highlight 0", "unhighlight 0", "touched 0"}},
        {"tap that wobbles below the threshold",
         [&] {
             // y 230 lies in row 1, 200 to 250. A move of 7 points stays under the threshold, so
             // the release still taps.
             a.down(100, 230);
             a.move(100, 230 + kShortMove);
             a.up();
         },
         {"highlight 1", "unhighlight 1", "touched 1"}},
        {"drag",
         [&] {
             a.down(100, 280);
             a.move(100, 280 - kPastThreshold);
             a.move(100, 280 - kPastThreshold - 10);
             a.up();
         },
         {"highlight 0", "unhighlight 0"}},
        {"released outside the table",
         [&] {
             // From 296, 7 points up is 303, past the table's top edge at 300, so the release is
             // outside.
             a.down(100, 296);
             a.move(100, 296 + kShortMove);
             a.up();
         },
         {"highlight 0", "unhighlight 0"}},
        {"cancelled",
         [&] {
             a.down(100, 280);
             a.cancel();
         },
         {"highlight 0", "unhighlight 0"}},
        {"second finger",
         [&] {
             a.down(100, 280);
             b.down(100, 180);
             a.up();
             b.up();
         },
         {"highlight 0", "unhighlight 0"}},
        {"second finger refused while dragging",
         [&] {
             a.down(100, 280);
             a.move(100, 280 - kPastThreshold);
             b.down(100, 180);
             a.up();
         },
         {"highlight 0", "unhighlight 0"}},
        {"second finger refused outside the view",
         [&] {
             a.down(100, 280);
             // (10, 10) is outside the table, which refuses that finger; the first finger's tap
             // then completes.
             b.down(10, 10);
             b.up();
             a.up();
         },
         {"highlight 0", "unhighlight 0", "touched 0"}},
        {"no row under the finger",
         [&] {
             a.down(100, 105);  // row 3 of a table scrolled to its top
             a.up();
         },
         {"highlight 3", "unhighlight 3", "touched 3"}},
        // The cell under the finger goes back to the free queue and comes out for another
        // row: the lift must not tap that row.
        {"reload while the finger rests",
         [&] {
             // Offset −200 puts the content at y 330 under the finger at 230, which is row 3.
             table->setContentOffset(top + Vec2(0, 100));  // rows 2 to 6
             a.down(100, 230);
             table->reloadData();  // back to the top: row 3's cell now shows row 1
             a.up();
         },
         {"highlight 3", "unhighlight 3"}},
        {"reload that leaves fewer rows",
         [&] {
             // y 130 is in row 3. Reloading with 2 rows removes that row, so the lift taps
             // nothing. Reloading 10 rows afterwards sets the table back for the next case.
             a.down(100, 130);
             source.extents = rows(2, 50);
             table->reloadData();
             a.up();
             source.extents = rows(10, 50);
             table->reloadData();
         },
         {"highlight 3", "unhighlight 3"}},
        // Out of the running scene the table hears nothing of the touch: it lets go of the
        // cell as it leaves.
        {"table taken out of the tree while the finger rests, and put back",
         [&] {
             a.down(100, 280);
             table->retain();
             table->removeFromParent();
             a.up();
             scene->addChild(table);
             table->release();
         },
         {"highlight 0", "unhighlight 0"}},
        {"row scrolled away by the program while the finger rests",
         [&] {
             a.down(100, 280);
             // Row 0 has scrolled out of use by the time the finger lifts, so the lift taps
             // nothing.
             table->setContentOffset(top + Vec2(0, 200));  // rows 4 to 8
             a.up();
         },
         {"highlight 0", "unhighlight 0"}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.calls.clear();
        c.play();
        EXPECT_EQ(delegate.touchCalls(), c.expected);
        frames(30);  // let any flick settle and go back to the top
        // Each case starts again from the top offset.
        table->setContentOffset(top);
    }
}

// Drops the table from the scene, its only holder, in the delegate call named.
class ClosingDelegate : public TableViewDelegate {
public:
    explicit ClosingDelegate(const std::string& when) : when_(when) {}
    void tableCellTouched(TableView* table, TableViewCell*) override { close("touched", table); }
    void tableCellUnhighlight(TableView* table, TableViewCell*) override
    {
        close("unhighlight", table);
    }
    void scrollViewDidScroll(ScrollView* view) override { close("scroll", view); }
    void tableCellWillRecycle(TableView* table, TableViewCell*) override
    {
        close("recycle", table);
    }

    int closed = 0;
    // Lets a test build up a drag or animation without the callbacks that this triggers dropping
    // the table early.
    bool armed = true;

private:
    // Removes the view only while armed, when the name matches and the view still has a parent.
    // The parent check keeps later matching calls from counting again. With the scene as the
    // table's only holder, the table may end while its own callback is still running.
    void close(const char* what, ScrollView* view)
    {
        if (armed && when_ == what && view->getParent() != nullptr) {
            ++closed;
            view->removeFromParent();
        }
    }
    std::string when_;
};

// Each case drops the table at a different step of a touch: the tap's touched call, the
// unhighlight, or a scroll during a drag. Exactly one drop must happen, and the scene must return
// to its child count from before the table was added.
TEST_F(TableViewTest, ADelegateMayDropTheTableFromItsOwnTouch)
{
    const struct {
        const char* when;
        bool drag;
    } cases[] = {{"touched", false}, {"unhighlight", false}, {"scroll", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TestSource source(10, 50);
        ClosingDelegate closing(c.when);
        // Taken before makeTable adds the table, so equality after the drop shows that the table
        // left the scene.
        const auto childrenBefore = scene->getChildrenCount();
        TableView* table = makeTable(&source, TableView::TOP_DOWN);
        table->setDelegate(&closing);
        frame();  // the scene is now the table's only holder
        Finger a(0);
        a.down(100, 280);
        if (c.drag) {
            a.move(100, 280 - kPastThreshold);
        }
        a.up();
        frames(2);
        EXPECT_EQ(closing.closed, 1);
        EXPECT_EQ(scene->getChildrenCount(), childrenBefore);
    }
}

// The table also scrolls by itself, from the scheduler, where nothing else holds it: after a
// flick and in an animated offset change. A delegate may drop it there too, as the table
// scrolls or recycles a cell, and where a new animated offset ends the one before.
TEST_F(TableViewTest, ADelegateMayDropTheTableWhileItScrollsByItself)
{
    enum class Kind { Flick, Animation, NewAnimation };
    const struct {
        const char* name;
        Kind kind;
        const char* when;  // the delegate call that drops the table
    } cases[] = {{"slowing after a flick", Kind::Flick, "scroll"},
                 {"a cell recycled while slowing after a flick", Kind::Flick, "recycle"},
                 {"an animated offset", Kind::Animation, "scroll"},
                 {"a cell recycled in an animated offset", Kind::Animation, "recycle"},
                 {"a new animated offset ends the one before", Kind::NewAnimation, "scroll"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source(10, 50);
        ClosingDelegate closing(c.when);
        // Disarmed during setup, so the drag or the start of the first animation cannot drop the
        // table before the case's own moment.
        closing.armed = false;
        const auto childrenBefore = scene->getChildrenCount();
        TableView* table = makeTable(&source, TableView::TOP_DOWN);
        table->setDelegate(&closing);
        frame();  // the scene is now the table's only holder
        Finger a(0);
        if (c.kind == Kind::Flick) {
            a.down(100, 150);
            a.move(100, 150 + kPastThreshold);
            // The first move only crosses the threshold, and the second scrolls a full threshold's
            // length, giving the release a speed to flick with.
            a.move(100, 150 + 2 * kPastThreshold);
            closing.armed = true;
            a.up();
        } else {
            table->setContentOffset(Vec2(0, -150), true);
            closing.armed = true;
            if (c.kind == Kind::NewAnimation) {
                // Issued before any frame has run, so it lands while the first animation is still
                // in progress.
                table->setContentOffset(Vec2(0, -200), true);
            }
        }
        // Sixty frames let the flick or animation run to its end. One drop is expected however
        // many matching callbacks occur, since the parent check stops the rest.
        frames(60);
        EXPECT_EQ(closing.closed, 1);
        EXPECT_EQ(scene->getChildrenCount(), childrenBefore);
    }
}

}  // namespace
