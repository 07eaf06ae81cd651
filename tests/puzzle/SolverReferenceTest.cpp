#include "tests/puzzle/RandomBoards.h"

#include "game/puzzle/SolverSearch.h"

#include <gtest/gtest.h>

#include <thread>

// The packed search against the plain one on a few thousand boards; slow in a debug build, so
// it runs with the puzzle label only.
TEST(SolverSearch, MatchesReferenceOnThousandsOfBoards)
{
    EXPECT_GT(puzzletest::compareWithReference(1000, 3000), 600);
}

TEST(SolverSearch, SearchBeyondTheKeptMemoryAnswersAsBefore)
{
    // Far more positions than a puzzle has: the search's table and its list of positions
    // grow past what a thread keeps and are given back after it. A puzzle searched before and
    // after it, and the big one again, answer the same on the same thread.
    const std::string big = ".22.BBB.22BBB...XX.BCB...BCB2222C...";
    const std::string puzzle = ".B22B..BB.BBXXB.BBB22BB.B..B22..22..";  // the slowest hint
    std::thread([&] {
        const SearchResult before = searchSolution(puzzle, 5, 2);
        ASSERT_EQ(before.status, SearchStatus::kSolved);
        const SearchResult everything = searchSolution(big, -1, -1);
        EXPECT_EQ(everything.status, SearchStatus::kUnsolvable);
        EXPECT_EQ(everything.statesSeen, puzzletest::countReachable(big));
        const SearchResult after = searchSolution(puzzle, 5, 2);
        EXPECT_EQ(after.moves, before.moves);
        EXPECT_EQ(after.statesSeen, before.statesSeen);
        EXPECT_EQ(searchSolution(big, -1, -1).statesSeen, everything.statesSeen);
    }).join();
}
