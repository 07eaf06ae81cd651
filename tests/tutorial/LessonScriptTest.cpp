/*
 * Tests the tutorial lesson script against the puzzle engine. A table-driven test feeds mode,
 * step, sub-step and menu mode into advance and checks the next state and its delay. Lesson boards
 * are turned into solver board strings through boardcodes. Each guided solution is replayed using
 * only moves that listSuccessors offers, and searchSolution is run on the start position and again
 * on the end position. A last test checks that every explanation arrow starts on a game-lesson
 * block and keeps that block inside the board.
 */
#include "game/play/TutorialLesson.h"
#include "game/puzzle/Board.h"
#include "game/puzzle/BoardCodes.h"
#include "game/puzzle/SolverSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tutoriallesson;

namespace {

// One row of the advance table: the current mode, step, sub-step and menu mode, then the next
// mode, step, sub-step and delay that advance must answer.
struct AdvanceCase {
    int mode, step, sub, menuMode;
    int nextMode, nextStep, nextSub;
    float delay;
};

TEST(LessonScript, AdvanceTable)
{
    // In the game lesson, step 1 takes a second sub-step before step 2. At step 3, menu mode 2
    // gives the same next step as menu mode 1, while menu mode 0 jumps to step 5. Steps missing
    // from the table are not checked.
    const AdvanceCase cases[] = {
        // Game lesson.
        {kGameLesson, 0, 0, 1, kGameLesson, 1, 0, 0.5f},
        {kGameLesson, 1, 0, 1, kGameLesson, 1, 1, 0.5f},
        {kGameLesson, 1, 1, 1, kGameLesson, 2, 0, 0.5f},
        {kGameLesson, 2, 0, 1, kGameLesson, 3, 0, 0.5f},
        {kGameLesson, 3, 0, 1, kGameLesson, 4, 0, 0.5f},
        {kGameLesson, 3, 0, 2, kGameLesson, 4, 0, 0.5f},
        // Relax skips the challenge explanation.
        {kGameLesson, 3, 0, 0, kGameLesson, 5, 0, 0.5f},
        {kGameLesson, 4, 0, 1, kGameLesson, 5, 0, 0.5f},
        {kGameLesson, 5, 0, 1, kGameLesson, 6, 0, 0.5f},
        {kGameLesson, 6, 0, 1, kGameLesson, 7, 0, 0.2f},
        {kGameLesson, 10, 0, 1, kGameLesson, 11, 0, 0.2f},
        {kGameLesson, 11, 0, 1, kGameLesson, 12, 0, 0.0f},
        // Hint lesson.
        {kHintLesson, 0, 0, 1, kHintLesson, 1, 0, 0.0f},
        {kHintLesson, 1, 0, 1, kHintLesson, 2, 0, 0.5f},
        {kHintLesson, 2, 0, 1, kHintLesson, 3, 0, 0.0f},
        {kHintLesson, 3, 0, 1, kHintLesson, 4, 0, 0.5f},
        {kHintLesson, 4, 0, 1, kHintLesson, 5, 0, 0.2f},
        {kHintLesson, 7, 0, 1, kHintLesson, 8, 0, 0.2f},
        {kHintLesson, 8, 0, 1, kHintLesson, 9, 0, 0.0f},
        {kHintLesson, 9, 0, 1, kHintLesson, 10, 0, 0.0f},
        // The completion does not move on.
        {kCompletion, 0, 0, 1, kCompletion, 0, 0, 0.0f},
    };
    for (const AdvanceCase& c : cases) {
        const Advance next = advance(c.mode, c.step, c.sub, c.menuMode);
        // The trace names the input row, so a failure inside the loop shows which case broke.
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " step " + std::to_string(c.step) +
                     " sub " + std::to_string(c.sub) + " menu mode " +
                     std::to_string(c.menuMode));
        EXPECT_EQ(next.mode, c.nextMode);
        EXPECT_EQ(next.step, c.nextStep);
        EXPECT_EQ(next.sub, c.nextSub);
        EXPECT_FLOAT_EQ(next.delay, c.delay);
    }
}

// The blocks of a lesson board as the board string the solver reads.
std::string boardString(const std::vector<BlockValue>& values)
{
    std::vector<boardcodes::BlockSpec> blocks;
    for (BlockValue value : values) {
        blocks.push_back(boardcodes::blockSpecFromValue(value));
    }
    std::string error;
    // A failed validation is recorded, but the string is still built and returned, so the caller
    // carries on with it.
    EXPECT_TRUE(boardcodes::validateBlocks(blocks, &error)) << error;
    return boardcodes::blocksToBoardString(blocks);
}

// Plays each move on the board string; every move must be one the solver itself would try
// from that position. Answers the position after the last move.
std::string playMoves(std::string board, const std::vector<MoveCode>& moves)
{
    // A move counts only when its code equals a successor's code exactly. An unmatched move
    // records a failure and leaves the board unchanged, so later moves are tried from the same
    // position.
    for (MoveCode move : moves) {
        bool legal = false;
        for (const Successor& next : listSuccessors(board)) {
            if (next.move == move) {
                board = next.board;
                legal = true;
                break;
            }
        }
        EXPECT_TRUE(legal) << "move " << std::hex << move << " is not legal on " << board;
    }
    return board;
}

// Pairs a lesson name with its block list and guided moves, so both lessons share one loop.
struct Lesson {
    const char* name;
    const std::vector<BlockValue>& board;
    const std::vector<MoveCode>& solution;
};

TEST(LessonScript, GuidedSolutionsAreLegalAndShortest)
{
    const Lesson lessons[] = {{"game", gameLessonBoard(), gameLessonSolution()},
                              {"hint", hintLessonBoard(), hintLessonSolution()}};
    for (const Lesson& lesson : lessons) {
        SCOPED_TRACE(lesson.name);
        const std::string start = boardString(lesson.board);
        ASSERT_EQ(start.size(), static_cast<size_t>(boardcodes::kBoardCells));
        // The goal block is on row 2; the exit is on the right.
        int exitColumn = 0;
        int exitRow = 0;
        // The search and the goal check below both use this one exit cell.
        ASSERT_TRUE(boardcodes::exitCellForType(0, 2, &exitColumn, &exitRow));
        const SearchResult solved = searchSolution(start, exitColumn, exitRow);
        ASSERT_EQ(solved.status, SearchStatus::kSolved);
        // The lesson's guided solution is a short one.
        EXPECT_LE(solved.moves.size(), lesson.solution.size());

        // The guided moves are replayed even if the search found a path, so an illegal guided step
        // fails here.
        const std::string end = playMoves(start, lesson.solution);
        // The goal block stands on the exit cell.
        std::vector<boardcodes::BlockSpec> blocks;
        ASSERT_TRUE(boardcodes::boardStringToBlocks(end, &blocks, nullptr));
        bool goalOut = false;
        for (const boardcodes::BlockSpec& block : blocks) {
            // A goal block is out when its last cell, column + length - 1, equals the exit column
            // on the exit row. For example, a block of length 2 at column 4 ends at column 5. If
            // several blocks carry a goal flag, the last one decides.
            if (block.goal != 0) {
                goalOut = block.column + block.length - 1 == exitColumn && block.row == exitRow;
            }
        }
        EXPECT_TRUE(goalOut) << end;
        // Nothing is left to solve from there.
        const SearchResult after = searchSolution(end, exitColumn, exitRow);
        EXPECT_EQ(after.status, SearchStatus::kSolved);
        EXPECT_TRUE(after.moves.empty());
    }
}

TEST(LessonScript, ExplanationArrowsStartOnLessonBlocksAndStayOnTheBoard)
{
    // Horizontal arrows, vertical arrows and the goal arrow are all checked in one pass.
    std::vector<MoveCode> arrows = horizontalArrows();
    arrows.insert(arrows.end(), verticalArrows().begin(), verticalArrows().end());
    arrows.push_back(kGoalArrow);
    std::vector<boardcodes::BlockSpec> blocks;
    for (BlockValue value : gameLessonBoard()) {
        blocks.push_back(boardcodes::blockSpecFromValue(value));
    }
    for (MoveCode arrow : arrows) {
        SCOPED_TRACE("arrow " + std::to_string(arrow));
        const boardcodes::BlockSpec* block = nullptr;
        // The arrow's column and row must be a block's own column and row; a match on another cell
        // of the block does not count.
        for (const boardcodes::BlockSpec& candidate : blocks) {
            if (candidate.column == boardcodes::moveCodeColumn(arrow) &&
                candidate.row == boardcodes::moveCodeRow(arrow)) {
                block = &candidate;
            }
        }
        ASSERT_NE(block, nullptr);
        const int direction = boardcodes::moveCodeDirection(arrow);
        const int distance = boardcodes::moveCodeDistance(arrow);
        const bool horizontal =
            direction == boardcodes::kMoveLeft || direction == boardcodes::kMoveRight;
        EXPECT_EQ(horizontal, block->horizontal != 0);
        // The block's leading coordinate after the move must stay on the board. For example, a
        // block of length 2 at column 1 moved right by 3 starts at 4 and needs 4 + 2 <=
        // kBoardSize.
        int first = horizontal ? block->column : block->row;
        if (direction == boardcodes::kMoveLeft || direction == boardcodes::kMoveUp) {
            first -= distance;
        } else {
            first += distance;
        }
        EXPECT_GE(first, 0);
        EXPECT_LE(first + block->length, boardcodes::kBoardSize);
    }
}

}  // namespace
