/*
 * Tests the Board cell grid through TestBlock, a minimal BoardBlock that keeps whole-cell
 * positions. The tests check that a board created with a content size divides it into cell sizes,
 * and that placeBlock writes a kind code into every covered cell. They also check that
 * getMoveRange reports free space in pixels on each side, and that moveBlock updates both the grid
 * and the block's own position.
 */
#include "game/puzzle/Board.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Board reads positions as floats, but this stub stores whole cells. moveBlock writes the new cell
// back through setColumn and setRow, so the test can read the moved position from the block
// itself.
class TestBlock : public BoardBlock {
public:
    TestBlock(int column, int row, int length, bool horizontal, bool goal = false)
        : column_(column), row_(row), length_(length), horizontal_(horizontal), goal_(goal)
    {
    }
    float getColumn() const override { return static_cast<float>(column_); }
    float getRow() const override { return static_cast<float>(row_); }
    int getLength() const override { return length_; }
    bool isGoal() const override { return goal_; }
    bool isHorizontal() const override { return horizontal_; }
    void setColumn(int column) override { column_ = column; }
    void setRow(int row) override { row_ = row; }

private:
    int column_, row_, length_;
    bool horizontal_, goal_;
};

// 300 by 240 pixels over 6 by 6 cells gives cells 50 wide and 40 high. Every expected range below
// is built from these two sizes.
std::unique_ptr<Board> makeBoard()
{
    std::unique_ptr<Board> board(Board::create(6, 6));
    board->setContentSize(engine::Size(300.0f, 240.0f));
    return board;
}

}  // namespace

TEST(Board, CreateSizesCellsFromContent)
{
    auto board = makeBoard();
    EXPECT_FLOAT_EQ(board->getCellWidth(), 50.0f);
    EXPECT_FLOAT_EQ(board->getCellHeight(), 40.0f);
    EXPECT_FALSE(board->isDragging());
    // i % 6 is the column and i / 6 the row, so all 36 cells are checked.
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(board->getCell(i % 6, i / 6), Board::kCellEmpty);
    }
}

TEST(Board, PlaceWritesKindCodes)
{
    auto board = makeBoard();
    board->placeBlock(TestBlock(0, 2, 2, true, true));
    board->placeBlock(TestBlock(2, 0, 3, true));
    board->placeBlock(TestBlock(5, 0, 2, false));
    board->placeBlock(TestBlock(5, 3, 3, false));
    board->placeBlock(TestBlock(0, 0, 2, true));
    board->placeBlock(TestBlock(3, 4, 1, false));
    // Codes separate the goal from other blocks, and two-cell blocks from longer ones on each
    // axis. The length-1 block at (3,4) gets kCellVerticalOther, the same code as a vertical
    // truck.
    EXPECT_EQ(board->getCell(1, 2), Board::kCellGoal);
    EXPECT_EQ(board->getCell(4, 0), Board::kCellHorizontalOther);
    EXPECT_EQ(board->getCell(5, 1), Board::kCellVertical2);
    EXPECT_EQ(board->getCell(5, 5), Board::kCellVerticalOther);
    EXPECT_EQ(board->getCell(1, 0), Board::kCellHorizontal2);
    EXPECT_EQ(board->getCell(3, 4), Board::kCellVerticalOther);
    board->clear();
    EXPECT_EQ(board->getCell(1, 2), Board::kCellEmpty);
}

TEST(Board, MoveRangeAtEdgesAndBetweenBlocks)
{
    auto board = makeBoard();
    TestBlock atLeftEdge(0, 0, 2, true);
    TestBlock atRightEdge(3, 1, 3, true);
    TestBlock truck(2, 3, 3, false);  // rows 3-5, column 2
    TestBlock between(2, 2, 2, true);   // columns 2-3 of row 2
    TestBlock leftWall(0, 2, 1, false);
    TestBlock rightWall(5, 2, 1, false);
    for (const TestBlock* b : {&atLeftEdge, &atRightEdge, &truck, &between, &leftWall, &rightWall}) {
        board->placeBlock(*b);
    }
    struct Case {
        const char* name;
        const TestBlock* block;
        float before, after;
    };
    // first is the free distance toward lower cells and second toward higher cells. The left-edge
    // pair has columns 2 to 5 free (4 * 50) and the right-edge truck columns 0 to 2 (3 * 50). The
    // pair in columns 2 and 3 of row 2 has one free cell on each side of it.
    const Case cases[] = {
        {"left edge", &atLeftEdge, 0.0f, 4 * 50.0f},
        {"right edge", &atRightEdge, 3 * 50.0f, 0.0f},
        {"truck at the bottom", &truck, 0.0f, 0.0f},  // the block in row 2 sits above it
        {"between two walls", &between, 1 * 50.0f, 1 * 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto range = board->getMoveRange(*c.block);
        EXPECT_FLOAT_EQ(range.first, c.before);
        EXPECT_FLOAT_EQ(range.second, c.after);
    }
    // A truck in rows 3-5 with three free rows above it.
    auto open = makeBoard();
    TestBlock lone(1, 3, 3, false);
    open->placeBlock(lone);
    const auto range = open->getMoveRange(lone);
    // A vertical range uses the cell height: rows 0 to 2 are free above, so 3 * 40.
    EXPECT_FLOAT_EQ(range.first, 3 * 40.0f);
    EXPECT_FLOAT_EQ(range.second, 0.0f);
}

TEST(Board, MoveOverlappingCellsBothWays)
{
    auto board = makeBoard();
    TestBlock truck(0, 1, 3, true);
    board->placeBlock(truck);
    // Shifting the truck one cell right overlaps its old cells 1 and 2. The checks confirm that
    // only the vacated cell 0 is emptied and that no cell of the new span is lost. The move back
    // checks the same in the other direction.
    board->moveBlock(truck, 1, 1);
    EXPECT_EQ(truck.getColumn(), 1.0f);
    EXPECT_EQ(board->getCell(0, 1), Board::kCellEmpty);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(board->getCell(c, 1), Board::kCellHorizontalOther) << c;
    }
    board->moveBlock(truck, 0, 1);
    for (int c = 0; c <= 2; ++c) {
        EXPECT_EQ(board->getCell(c, 1), Board::kCellHorizontalOther) << c;
    }
    EXPECT_EQ(board->getCell(3, 1), Board::kCellEmpty);

    TestBlock pair(4, 0, 2, false);
    board->placeBlock(pair);
    board->moveBlock(pair, 4, 1);
    EXPECT_EQ(pair.getRow(), 1.0f);
    EXPECT_EQ(board->getCell(4, 0), Board::kCellEmpty);
    EXPECT_EQ(board->getCell(4, 1), Board::kCellVertical2);
    EXPECT_EQ(board->getCell(4, 2), Board::kCellVertical2);
    // A jump from rows 1-2 to rows 4-5 leaves no overlap, so both old cells must be empty.
    board->moveBlock(pair, 4, 4);  // a long slide that does not overlap
    EXPECT_EQ(board->getCell(4, 1), Board::kCellEmpty);
    EXPECT_EQ(board->getCell(4, 2), Board::kCellEmpty);
    EXPECT_EQ(board->getCell(4, 5), Board::kCellVertical2);
}

TEST(Board, MoveToSameCellChangesNothing)
{
    auto board = makeBoard();
    TestBlock goal(1, 2, 2, true, true);
    board->placeBlock(goal);
    board->moveBlock(goal, 1, 2);
    EXPECT_EQ(goal.getColumn(), 1.0f);
    EXPECT_EQ(board->getCell(1, 2), Board::kCellGoal);
    EXPECT_EQ(board->getCell(2, 2), Board::kCellGoal);
    // Only the coordinate along the axis counts: a changed row of a horizontal block is not a move.
    board->moveBlock(goal, 1, 4);
    EXPECT_EQ(board->getCell(1, 2), Board::kCellGoal);
    EXPECT_EQ(board->getCell(1, 4), Board::kCellEmpty);
}
