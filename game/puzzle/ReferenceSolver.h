#pragma once

#include "game/puzzle/BoardCodes.h"

#include <string>
#include <vector>

// The hint's search written the plain way, state by state as the game first did it: board
// strings in an ordered map of parents and a list as the queue, every anchor of every run
// tried. Slow, and kept only as the yardstick that the packed search must match move for
// move (tests, benchmark, the puzzle tool's cross-check). No limits: give it real puzzles.
class ReferenceSolver {
public:
    // The moves of the first shortest solution, last move first; empty when there is none or
    // the start is already solved.
    static std::vector<MoveCode> solve(const std::string& board, int exitColumn, int exitRow);

    // Every successor the plain expansion generates, repeats included, in its order.
    static std::vector<std::string> generatedSuccessors(const std::string& board);

    // The move that turns parent into child, read from the first cell where they differ.
    static MoveCode getMoveCode(const std::string& child, const std::string& parent);
};
