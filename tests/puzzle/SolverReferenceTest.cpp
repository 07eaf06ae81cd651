#include "tests/puzzle/RandomBoards.h"

#include <gtest/gtest.h>

// The packed search against the plain one on a few thousand boards; slow in a debug build, so
// it runs with the puzzle label only.
TEST(SolverSearch, MatchesReferenceOnThousandsOfBoards)
{
    EXPECT_GT(puzzletest::compareWithReference(1000, 3000), 600);
}
