/*
 * Drives block dragging on a live game: each test starts a game, swaps the puzzle's blocks for a
 * small hand-made board through setBoard, then feeds touches and frames through the fixture and
 * checks where blocks end up, the move counters, the undo list and what the game records. Touch
 * points are world coordinates from centreOf, while block positions are read in the puzzle's own
 * space. The tests run frames after touches before reading any position, and ten or more after a
 * release so the snap or slide has finished.
 */
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/Statistics.h"
#include "game/play/Achievements.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "game/puzzle/BoardCodes.h"
#include "tests/play/PlayFixture.h"

#include <vector>

using namespace engine;
using boardcodes::BlockSpec;

namespace playtest {

namespace {

// A board of the given blocks (tags 2000 + i) in place of the puzzle's, touch on.
class BlockTest : public PlayFixture {
protected:
    // Empties both the puzzle node and the board model before adding blocks, so no block of the
    // started puzzle is left to collide with the new ones. A failing ASSERT_NE returns only from
    // this helper, so the calling test goes on and then meets a missing block at its own checks.
    void setBoard(const std::vector<BlockSpec>& blocks)
    {
        Puzzle* puzzle = game->getPuzzle();
        puzzle->removeAllChildrenWithCleanup(true);
        game->getBoard()->clear();
        // Tags follow list order, so the nth spec's block gets kFirstBlockTag + n.
        int tag = Puzzle::kFirstBlockTag;
        for (const BlockSpec& spec : blocks) {
            Block* block = Block::create(game, boardcodes::makeBlockValue(spec), 0);
            ASSERT_NE(block, nullptr);
            block->setTag(tag++);
            puzzle->addBlock(block);
        }
        // Touch is switched on only once every block is in place, and one frame runs before the
        // test looks blocks up.
        puzzle->setBlocksTouchEnabled(true);
        frames(1);
    }

    // Touches are given in world points, so a block's position in the puzzle is converted through
    // the puzzle node.
    Vec2 centreOf(const Block* block) const
    {
        return game->getPuzzle()->convertToWorldSpace(block->getPosition());
    }
};

// The goal lies across columns 0 and 1 of row 2; with the wall in column 4 it can only travel
// right through columns 2 and 3.
const BlockSpec kGoalAt02{0, 2, 1, 1, 2};
const BlockSpec kWallAt41{4, 1, 0, 0, 2};  // vertical, rows 1 and 2 of column 4

TEST_F(BlockTest, DragStopsAtTheNeighbourAndCountsOneMove)
{
    startGame(kPlayModeChallenge, 0, 0);
    setBoard({kGoalAt02, kWallAt41});
    Block* goal = blockAt(0, 2);
    ASSERT_NE(goal, nullptr);
    const Vec2 start = centreOf(goal);
    const double movesBefore = AppGlobals::getInstance()->statistics->getValue(Statistics::kMoves);

    touchDown(start);
    frames(1);
    float furthest = 0.0f;
    // Eight steps of half a cell carry the finger four cells right, twice the free room, so the
    // later steps check the clamp.
    for (int i = 1; i <= 8; ++i) {
        touchMove(start + Vec2(4 * kCell * static_cast<float>(i) / 8, 0));
        frames(1);
        furthest = std::max(furthest, goal->getPositionX());
        // Follows the finger on the frame it moved, never past the free range.
        EXPECT_LE(centreOf(goal).x, start.x + 2 * kCell + 0.01f);
    }
    // furthest is in puzzle space, so the world start is brought back by subtracting the puzzle's
    // offset; the peak must be exactly the two free cells.
    EXPECT_FLOAT_EQ(furthest - (start.x - game->getPuzzle()->getPositionX()), 2 * kCell);
    touchUp(start + Vec2(4 * kCell, 0));
    frames(10);

    EXPECT_EQ(goal->getColumn(), 2.0f);
    EXPECT_EQ(game->getMoves(), 1);
    ASSERT_EQ(game->getPuzzle()->getUndoCount(), 1u);
    // The entry holds the block's starting cell (0, 2) together with its tag.
    EXPECT_EQ(game->getPuzzle()->getUndoList().back(),
              boardcodes::makeUndoEntry(0, 2, goal->getTag()));
    EXPECT_EQ(AppGlobals::getInstance()->statistics->getValue(Statistics::kMoves),
              movesBefore + 1);
    EXPECT_FALSE(game->getBoard()->isDragging());
    // Snapped onto the cell.
    EXPECT_TRUE(samePoint(goal->getPosition(), goal->getCellPosition()));
}

// One release case: the block, the drag in points from its centre, the cell it must end on and the
// moves it must add.
struct SnapCase {
    const char* name;
    BlockSpec block;
    Vec2 drag;  // points
    int column, row;
    int moves;
};

// Drags of 24 and 26 points sit on either side of the half-cell mark the names describe, so they
// end on different cells. A drag of two cells still adds one move. Positive y moves toward row 0:
// the vertical block from row 3 ends on row 2, and 150 points down takes the one from row 1 to row
// 4.
const SnapCase kSnapCases[] = {
    {"just short of half a cell right", {1, 0, 1, 0, 2}, {24, 0}, 1, 0, 0},
    {"just past half a cell right", {1, 0, 1, 0, 2}, {26, 0}, 2, 0, 1},
    {"one and a half cells less a bit", {1, 0, 1, 0, 2}, {74, 0}, 2, 0, 1},
    {"two cells is still one move", {1, 0, 1, 0, 2}, {100, 0}, 3, 0, 1},
    {"left past half a cell", {1, 0, 1, 0, 2}, {-26, 0}, 0, 0, 1},
    {"up toward row 0", {5, 3, 0, 0, 3}, {0, 30}, 5, 2, 1},
    {"down short of half", {5, 1, 0, 0, 2}, {0, -20}, 5, 1, 0},
    {"down three cells", {5, 1, 0, 0, 2}, {0, -150}, 5, 4, 1},
};

TEST_F(BlockTest, ReleaseSnapsToTheNearestCell)
{
    startGame(kPlayModeRelax, 0, 0);
    for (const SnapCase& c : kSnapCases) {
        SCOPED_TRACE(c.name);
        // The game is reused between cases, so the move count and the blocks are reset before each
        // new board.
        game->setMoves(0);
        game->getPuzzle()->resetBlocks();
        setBoard({kGoalAt02, c.block});
        Block* block = blockAt(c.block.column, c.block.row);
        ASSERT_NE(block, nullptr);
        drag(centreOf(block), centreOf(block) + c.drag);
        frames(10);
        EXPECT_EQ(static_cast<int>(block->getColumn()), c.column);
        EXPECT_EQ(static_cast<int>(block->getRow()), c.row);
        EXPECT_EQ(game->getMoves(), c.moves);
        EXPECT_TRUE(samePoint(block->getPosition(), block->getCellPosition()));
        // The board model must mark the final cell as taken, not only show the sprite there.
        EXPECT_EQ(game->getBoard()->getCell(c.column, c.row) != Board::kCellEmpty, true);
    }
}

TEST_F(BlockTest, GoalReachingTheExitSolvesAndSlidesOut)
{
    startGame(kPlayModeChallenge, 0, 0);
    // Alone on the board, the goal covers columns 2 and 3 of row 2 with nothing between it and the
    // right edge.
    setBoard({{2, 2, 1, 1, 2}});
    Block* goal = blockAt(2, 2);
    ASSERT_NE(goal, nullptr);
    const Vec2 start = centreOf(goal);
    touchDown(start);
    frames(1);
    // Within half a cell of the edge: the block jumps onto the exit cell.
    touchMove(start + Vec2(1.6f * kCell, 0));
    frames(10);
    EXPECT_TRUE(game->getPuzzle()->isSolved());
    const float atExit = goal->getPositionX();
    // The exit position is five cells from the puzzle's origin.
    EXPECT_FLOAT_EQ(atExit, 4 * kCell + kCell);
    // Further drags change nothing.
    touchMove(start);
    frames(1);
    EXPECT_FLOAT_EQ(goal->getPositionX(), atExit);
    touchUp(start);
    // Thirty frames after the release give the solved goal time to slide past six cells and hide.
    frames(30);

    // The jump onto the exit counted as the single move.
    EXPECT_EQ(game->getMoves(), 1);
    EXPECT_FALSE(goal->isVisible());
    EXPECT_GT(goal->getPositionX(), 6 * kCell);
    ASSERT_NE(game->getChildByTag(Game::kSolvedTag), nullptr);
    // The record of the profile's puzzle is stored.
    EXPECT_EQ(AppGlobals::getInstance()->getPuzzleRecord(0, 0, kPlayModeChallenge), 1);
}

TEST_F(BlockTest, TouchesAreRefusedWhereTheyMustBe)
{
    startGame(kPlayModeRelax, 0, 0);
    // Besides the goal, there is a block at (3, 0) that its spec makes fixed, one at (5, 0) locked
    // below, and one at (0, 4) hidden below.
    setBoard({kGoalAt02, {3, 0, 0, 0, 1}, {5, 0, 0, 0, 2}, {0, 4, 1, 0, 2}});
    Block* fixed = blockAt(3, 0);
    Block* locked = blockAt(5, 0);
    Block* hidden = blockAt(0, 4);
    Block* goal = blockAt(0, 2);
    ASSERT_TRUE(fixed && locked && hidden && goal);
    EXPECT_TRUE(fixed->isFixed());
    locked->setLocked(true);
    hidden->setVisible(false);

    struct Refusal {
        const char* name;
        Block* block;
        Vec2 drag;
    };
    const Refusal refusals[] = {{"fixed", fixed, {0, -kCell}},
                                {"locked", locked, {0, -kCell}},
                                {"hidden", hidden, {kCell, 0}}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const Vec2 before = r.block->getPosition();
        // Each refused drag must leave the block where it was and add no move.
        drag(centreOf(r.block), centreOf(r.block) + r.drag);
        EXPECT_TRUE(samePoint(r.block->getPosition(), before));
        EXPECT_EQ(game->getMoves(), 0);
    }

    // A second finger while the first drags: only the first finger's block moves.
    touchDown(centreOf(goal), 1);
    frames(1);
    locked->setLocked(false);
    touchDown(centreOf(locked), 2);
    frames(1);
    EXPECT_TRUE(goal->isDragging());
    EXPECT_FALSE(locked->isDragging());
    // Both fingers lift so no drag is left open.
    touchUp(centreOf(locked), 2);
    touchUp(centreOf(goal), 1);
    frames(1);
}

TEST_F(BlockTest, UndoRestoresTheCellAndTheCounter)
{
    startGame(kPlayModeChallenge, 0, 0);
    // With the undo lesson marked as seen, the undo button acts at once and shows no popup.
    AppGlobals::getInstance()->config->tutorialUndo = 0;
    // The bar covers columns 1 to 3 of row 0, and two cells right puts it on columns 3 to 5.
    setBoard({kGoalAt02, {1, 0, 1, 0, 3}});
    Block* bar = blockAt(1, 0);
    drag(centreOf(bar), centreOf(bar) + Vec2(2 * kCell, 0));
    frames(10);
    ASSERT_EQ(bar->getColumn(), 3.0f);
    ASSERT_EQ(game->getMoves(), 1);
    EXPECT_TRUE(game->getUndoButton()->isEnabled());

    tap(game->getUndoButton());
    frames(2);
    EXPECT_EQ(bar->getColumn(), 1.0f);
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(game->getPuzzle()->getUndoCount(), 0u);
    // Column 4 was inside the moved bar and is free again, while column 1 is taken back.
    EXPECT_EQ(game->getBoard()->getCell(1, 0), Board::kCellHorizontalOther);
    EXPECT_EQ(game->getBoard()->getCell(4, 0), Board::kCellEmpty);
    EXPECT_FALSE(game->getUndoButton()->isEnabled());
}

TEST_F(BlockTest, FirstUndoExplainsItselfThenUndoes)
{
    startGame(kPlayModeChallenge, 0, 0);
    // A fresh game starts with the undo lesson still due.
    ASSERT_EQ(AppGlobals::getInstance()->config->tutorialUndo, 1);
    setBoard({kGoalAt02, {1, 0, 1, 0, 3}});
    Block* bar = blockAt(1, 0);
    drag(centreOf(bar), centreOf(bar) + Vec2(kCell, 0));
    frames(10);
    // This first tap only opens the lesson popup and clears its flag, so the bar stays moved.
    tap(game->getUndoButton());
    Node* popup = game->getChildByTag(Game::kUndoPopupTag);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(bar->getColumn(), 2.0f);
    EXPECT_EQ(AppGlobals::getInstance()->config->tutorialUndo, 0);
    frames(30);  // the popup slides in
    // Any tap closes the popup, and the undo runs once the popup is gone.
    touchDown(Vec2(160, 240));
    frames(1);
    touchUp(Vec2(160, 240));
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kUndoPopupTag) == nullptr; }));
    EXPECT_EQ(bar->getColumn(), 1.0f);
    EXPECT_EQ(game->getMoves(), 0);
}

TEST_F(BlockTest, UndoOfAnEntryWithoutItsBlockDropsTheEntry)
{
    startGame(kPlayModeRelax, 0, 0);
    setBoard({kGoalAt02, {1, 0, 1, 0, 3}});
    Block* bar = blockAt(1, 0);
    drag(centreOf(bar), centreOf(bar) + Vec2(kCell, 0));
    frames(10);
    // No block on this two-block board carries tag 2999.
    game->getPuzzle()->addUndoEntry(boardcodes::makeUndoEntry(0, 0, 2999));
    // Undoing that entry only drops it: the real entry, the move count and the bar all stay.
    game->getPuzzle()->undoMove();
    EXPECT_EQ(game->getPuzzle()->getUndoCount(), 1u);
    EXPECT_EQ(game->getMoves(), 1);
    EXPECT_EQ(bar->getColumn(), 2.0f);
    // The real move can still be undone.
    game->getPuzzle()->undoMove();
    EXPECT_EQ(bar->getColumn(), 1.0f);
    EXPECT_EQ(game->getMoves(), 0);
}

TEST_F(BlockTest, MoveTheWorldIsReportedOnce)
{
    startGame(kPlayModeRelax, 0, 0);
    setBoard({kGoalAt02, {1, 0, 1, 0, 2}});
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    // Starting two moves short of the threshold, the second drag reaches it and two more drags go
    // past it.
    statistics->setValue(Statistics::kMoves, Block::kMoveTheWorldMoves - 2);
    Block* bar = blockAt(1, 0);
    for (int i = 0; i < 4; ++i) {
        // Alternating right and left keeps the bar between columns 1 and 2, and each drag is a
        // move.
        const float step = i % 2 == 0 ? kCell : -kCell;
        drag(centreOf(bar), centreOf(bar) + Vec2(step, 0));
        frames(10);
    }
    EXPECT_EQ(game->getMoves(), 4);
    EXPECT_TRUE(achievements::isEarned(achievements::kMoveTheWorld));
    // The moves past the threshold must not report the achievement again.
    EXPECT_EQ(log.count("updateAchievement move_the_world"), 1);
}

}  // namespace

}  // namespace playtest
