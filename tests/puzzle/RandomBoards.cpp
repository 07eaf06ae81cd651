/*
 * Test helpers for the solver. randomBoard builds a valid board from a seed, and play applies move
 * codes to a board string and checks for collisions. compareWithReference checks searchSolution
 * against ReferenceSolver over a run of seeds, and countReachable counts every board a
 * breadth-first search can reach from a start.
 */
#include "tests/puzzle/RandomBoards.h"

#include "game/puzzle/ReferenceSolver.h"
#include "game/puzzle/SolverSearch.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <unordered_set>
#include <vector>

using namespace boardcodes;

namespace puzzletest {

std::string randomBoard(uint64_t seed, int blocks, bool fixedBlocks)
{
    std::mt19937_64 random(seed);
    std::vector<BlockSpec> list;
    BlockSpec goal;
    // The goal sits in row 2 at column 0 to 4, so both of its cells fit.
    goal.column = static_cast<int>(random() % 5);
    goal.row = 2;
    goal.horizontal = 1;
    goal.goal = 1;
    goal.length = 2;
    list.push_back(goal);
    // The loop ends once the list holds the goal plus the requested number of blocks, or after
    // blocks * 20 attempts, so crowded boards may end up with fewer blocks.
    for (int attempt = 0; attempt < blocks * 20 && static_cast<int>(list.size()) <= blocks;
         ++attempt) {
        BlockSpec b;
        const int kind = static_cast<int>(random() % 10);
        // With fixed blocks, kind 0 (one in ten) gives a length-1 block. Kinds 1 to 6 give pairs
        // and kinds 7 to 9 give trucks.
        b.length = (fixedBlocks && kind == 0) ? 1 : (kind < 7 ? 2 : 3);
        b.horizontal = b.length > 1 ? static_cast<int>(random() % 2) : 0;
        // A length-1 block is always vertical, because validation refuses a horizontal one. The
        // limit 7 - length keeps the block on the grid: a horizontal truck starts at columns 0 to
        // 3.
        b.column = static_cast<int>(random() % (b.horizontal ? 7 - b.length : 6));
        b.row = static_cast<int>(random() % (b.horizontal ? 6 : 7 - b.length));
        list.push_back(b);
        // A candidate that overlaps earlier blocks is removed, and the attempt still counts.
        if (!validateBlocks(list, nullptr)) {
            list.pop_back();
        }
    }
    return blocksToBoardString(list);
}

}  // namespace puzzletest

namespace puzzletest {

// The board is taken by value and returned moved. Each code must name the top or left cell of its
// block, because cells are cleared from there along the block's axis. All old cells are cleared
// before any new one is written, so a short slide over the block's own cells is not a collision.
std::string play(std::string board, const std::vector<MoveCode>& moves)
{
    for (MoveCode m : moves) {
        const int column = moveCodeColumn(m);
        const int row = moveCodeRow(m);
        const char c = board[column + 6 * row];
        const int length = blockCharLength(c);
        const int direction = moveCodeDirection(m);
        const int dc = direction == kMoveLeft ? -1 : direction == kMoveRight ? 1 : 0;
        const int dr = direction == kMoveUp ? -1 : direction == kMoveDown ? 1 : 0;
        const int ac = isHorizontalChar(c) ? 1 : 0;
        const int ar = 1 - ac;
        for (int i = 0; i < length; ++i) {
            board[column + ac * i + 6 * (row + ar * i)] = kEmpty;
        }
        const int d = moveCodeDistance(m);
        for (int i = 0; i < length; ++i) {
            const int cc = column + dc * d + ac * i;
            const int rr = row + dr * d + ar * i;
            EXPECT_EQ(board[cc + 6 * rr], kEmpty) << "move " << std::hex << m << " collides";
            board[cc + 6 * rr] = c;
        }
    }
    return board;
}

int compareWithReference(uint64_t firstSeed, int count)
{
    int solved = 0;
    for (uint64_t seed = firstSeed; seed < firstSeed + static_cast<uint64_t>(count); ++seed) {
        const std::string board =
            randomBoard(seed, 11 + static_cast<int>(seed % 5), seed % 5 == 0);
        SCOPED_TRACE(board);
        const std::vector<MoveCode> expected = ReferenceSolver::solve(board, 5, 2);
        const SearchResult result = searchSolution(board, 5, 2);
        EXPECT_EQ(result.moves, expected);
        if (result.moves != expected) {
            // Stops at the first disagreement, so a single trace shows the failing board.
            break;
        }
        if (!expected.empty()) {
            ++solved;
            // After the search's moves are replayed, the goal must reach column 5 of row 2, index
            // 5 + 6 * 2.
            EXPECT_EQ(play(board, movesInPlayOrder(result))[5 + 6 * 2], kGoal);
        }
    }
    return solved;
}

size_t countReachable(const std::string& board)
{
    // The start board counts as seen, so the result includes it.
    std::unordered_set<std::string> seen{board};
    std::deque<std::string> queue{board};
    while (!queue.empty()) {
        for (const std::string& next : ReferenceSolver::generatedSuccessors(queue.front())) {
            if (seen.insert(next).second) {
                queue.push_back(next);
            }
        }
        queue.pop_front();
    }
    return seen.size();
}

}  // namespace puzzletest
