#include "game/puzzle/SolverSearch.h"

#include "game/puzzle/ReferenceSolver.h"
#include "tests/puzzle/RandomBoards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using namespace boardcodes;

namespace {

using puzzletest::rows;

}  // namespace

TEST(SolverSearch, AlreadySolvedNeedsNoMove)
{
    const std::string board = rows("......", "......", "....XX", "......", "......", "......");
    const SearchResult result = searchSolution(board, 5, 2);
    EXPECT_EQ(result.status, SearchStatus::kSolved);
    EXPECT_TRUE(result.moves.empty());
    EXPECT_EQ(result.statesSeen, 1u);
}

TEST(SolverSearch, UnreachableExitSearchesEverything)
{
    // A truck in the goal row can never leave it.
    const std::string board = rows("......", "......", "XX.333", "......", "......", "......");
    const SearchResult result = searchSolution(board, 5, 2);
    EXPECT_EQ(result.status, SearchStatus::kUnsolvable);
    EXPECT_TRUE(result.moves.empty());
    EXPECT_EQ(result.statesSeen, 3u);  // goal at column 0 or 1, truck at column 3 or 2
    EXPECT_TRUE(ReferenceSolver::solve(board, 5, 2).empty());
    // An exit outside the grid is never reached either.
    EXPECT_EQ(searchSolution(board, 6, 2).status, SearchStatus::kUnsolvable);
}

TEST(SolverSearch, OneMoveToEitherExit)
{
    const std::string right = rows("......", "......", "...XX.", "......", "......", "......");
    SearchResult result = searchSolution(right, 5, 2);
    ASSERT_EQ(result.moves.size(), 1u);
    EXPECT_EQ(result.moves[0], makeMoveCode(3, 2, kMoveRight, 1));
    const std::string left = rows("......", "......", ".XX...", "......", "......", "......");
    result = searchSolution(left, 0, 2);
    ASSERT_EQ(result.moves.size(), 1u);
    EXPECT_EQ(result.moves[0], makeMoveCode(1, 2, kMoveLeft, 1));
}

TEST(SolverSearch, RepeatedSlidesFromOneRunAreDropped)
{
    // A truck above two free cells: the run's top and bottom anchors both offer the same two
    // slides; only the first two count.
    const std::string board = rows("C.....", "C.....", "C.....", "......", "......", "XX....");
    const std::vector<std::string> generated = ReferenceSolver::generatedSuccessors(board);
    const std::vector<Successor> list = listSuccessors(board);
    std::vector<std::string> firsts;
    for (const std::string& s : generated) {
        if (std::find(firsts.begin(), firsts.end(), s) == firsts.end()) {
            firsts.push_back(s);
        }
    }
    EXPECT_GT(generated.size(), firsts.size());
    ASSERT_EQ(list.size(), firsts.size());
    int truckSlides = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].board, firsts[i]) << i;
        EXPECT_EQ(list[i].move, ReferenceSolver::getMoveCode(list[i].board, board)) << i;
        truckSlides += moveCodeColumn(list[i].move) == 0 && moveCodeRow(list[i].move) == 0;
    }
    EXPECT_EQ(truckSlides, 2);
}

TEST(SolverSearch, FirstShortestSolutionInBreadthFirstOrder)
{
    // The blocker can go up one or down two; the up move is generated first (from the free cell
    // above it), so the hint moves it up.
    const std::string board = rows("......", "....B.", "..XXB.", "......", "......", "......");
    const SearchResult result = searchSolution(board, 5, 2);
    ASSERT_EQ(result.status, SearchStatus::kSolved);
    const std::vector<MoveCode> expected = {makeMoveCode(2, 2, kMoveRight, 2),
                                            makeMoveCode(4, 1, kMoveUp, 1)};
    EXPECT_EQ(result.moves, expected);
    EXPECT_EQ(ReferenceSolver::solve(board, 5, 2), expected);
    EXPECT_EQ(movesInPlayOrder(result).front(), makeMoveCode(4, 1, kMoveUp, 1));
}

TEST(SolverSearch, MatchesReferenceOnRandomBoards)
{
    // A quick sample; the long comparison runs in the puzzle label's reference test.
    EXPECT_GT(puzzletest::compareWithReference(1, 200), 40);
}

TEST(SolverSearch, StateCapAndCancelAnswerNoSolution)
{
    const std::string board = rows("B.....", "B.....", "..XX..", "....C.", "....C.", "....C.");
    SearchLimits limits;
    limits.maxStates = 3;
    SearchResult result = searchSolution(board, 5, 2, limits);
    EXPECT_EQ(result.status, SearchStatus::kStateCapReached);
    EXPECT_TRUE(result.moves.empty());

    std::atomic<bool> cancel{true};
    limits = SearchLimits();
    limits.cancel = &cancel;
    result = searchSolution(board, 5, 2, limits);
    EXPECT_EQ(result.status, SearchStatus::kCancelled);
    EXPECT_TRUE(result.moves.empty());

    cancel = false;
    result = searchSolution(board, 5, 2, limits);
    EXPECT_EQ(result.status, SearchStatus::kSolved);
    EXPECT_FALSE(result.moves.empty());
}

TEST(SolverSearch, MalformedBoardIsRefused)
{
    EXPECT_EQ(searchSolution("XX..", 5, 2).status, SearchStatus::kInvalidBoard);
    EXPECT_EQ(searchSolution(rows("......", "......", "XX....", "......", "......", ".....B"), 5, 2)
                  .status,
              SearchStatus::kInvalidBoard);
    EXPECT_TRUE(listSuccessors("XX..").empty());
}

TEST(SolverSearch, AnswersDoNotDependOnEarlierSearches)
{
    // A search keeps its memory for the thread's next one: a big search, a small one, a
    // solved start and an unsolvable board in turn, on one thread and on two at once (one of
    // them with its memory got ahead, as the play screen's solver does), must answer as each
    // does alone.
    const std::vector<std::string> boards = {
        ".B22B..BB.BBXXB.BBB22BB.B..B22..22..",
        rows("......", "....B.", "..XXB.", "......", "......", "......"),
        rows("......", "......", "....XX", "......", "......", "......"),
        rows("......", "......", "XX.333", "......", "......", "......"),
        "22BC..B.BCBBBXXCBB.B...B.B22.B..22..",
    };
    std::vector<SearchResult> alone(boards.size());
    for (size_t i = 0; i < boards.size(); ++i) {
        std::thread([&, i] { alone[i] = searchSolution(boards[i], 5, 2); }).join();
    }
    EXPECT_EQ(ReferenceSolver::solve(boards[1], 5, 2), alone[1].moves);
    auto runAll = [&](std::vector<SearchResult>* results) {
        for (int round = 0; round < 2; ++round) {
            for (const std::string& board : boards) {
                results->push_back(searchSolution(board, 5, 2));
            }
        }
    };
    std::vector<SearchResult> first;
    std::vector<SearchResult> second;
    std::thread other([&] {
        EXPECT_TRUE(prepareSearchMemory());
        EXPECT_TRUE(prepareSearchMemory());  // a second time changes nothing
        runAll(&second);
    });
    runAll(&first);
    other.join();
    for (const std::vector<SearchResult>* results : {&first, &second}) {
        ASSERT_EQ(results->size(), 2 * boards.size());
        for (size_t i = 0; i < results->size(); ++i) {
            const SearchResult& expected = alone[i % boards.size()];
            EXPECT_EQ((*results)[i].status, expected.status) << i;
            EXPECT_EQ((*results)[i].moves, expected.moves) << i;
            EXPECT_EQ((*results)[i].statesSeen, expected.statesSeen) << i;
        }
    }
}
