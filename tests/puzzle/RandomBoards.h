#pragma once

#include "game/puzzle/BoardCodes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace puzzletest {

// The board string of six rows, the top row first.
inline std::string rows(const char* r0, const char* r1, const char* r2, const char* r3,
                        const char* r4, const char* r5)
{
    return std::string(r0) + r1 + r2 + r3 + r4 + r5;
}

// A random well-formed board string: the goal block in row 2 and up to `blocks` other blocks
// (some fixed when fixedBlocks is set), from a seeded generator so failures reproduce.
std::string randomBoard(uint64_t seed, int blocks, bool fixedBlocks);

// Plays the moves (first move first) on the board string, failing the test on a collision.
std::string play(std::string board, const std::vector<MoveCode>& moves);

// Solves `count` random boards from `firstSeed` on with the packed search and the plain
// reference and expects identical move lists, and that each solution really solves its
// board. Answers how many of the boards were solvable.
int compareWithReference(uint64_t firstSeed, int count);

// Positions reachable from the board, the board included, by a plain breadth-first search over
// board strings with the reference's moves.
size_t countReachable(const std::string& board);

}  // namespace puzzletest
