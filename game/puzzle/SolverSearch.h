#pragma once

#include "game/puzzle/BoardCodes.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// The hint's breadth-first search, free of any engine object so that the game's worker, the
// puzzle tool and the tests run the same code. States are taken off the queue in the order
// they were first met, and successors come in the board's fixed order (row-major anchors; for
// each: the block above the vertical run sliding down, the one below sliding up, the one left
// of the horizontal run sliding right, the one right of it sliding left; shorter slides
// first). The answer ends in the first solved position the queue hands out, which is the
// first one met: the search stops as it meets it. Of several shortest solutions it therefore
// always answers the same one.

enum class SearchStatus {
    kSolved,           // moves holds a shortest solution (empty when already solved)
    kUnsolvable,       // every reachable position was searched
    kStateCapReached,  // gave up: more positions than the limit allows
    kCancelled,        // the cancel flag was raised
    kInvalidBoard,     // the board string is not a well-formed board
};

struct SearchLimits {
    // Positions kept before the search gives up. Each costs 32 to 64 bytes (its record and its
    // share of the table, both grown by doubling), so the default stays under 130 MB; no
    // puzzle of the collection meets more than 100,000.
    size_t maxStates = 2000000;
    // Checked every few hundred positions; may be null.
    const std::atomic<bool>* cancel = nullptr;
};

struct SearchResult {
    SearchStatus status = SearchStatus::kUnsolvable;
    std::vector<MoveCode> moves;  // last move first; its size is the number of moves
    size_t statesSeen = 0;        // positions met, start included
};

// The exit cell is where the goal block's character must stand; a cell outside the grid is
// never reached.
SearchResult searchSolution(const std::string& board, int exitColumn, int exitRow,
                            const SearchLimits& limits = SearchLimits());

// Gets the calling thread's search memory from the system now, so that the thread's first
// search does not wait for it (fresh pages cost a first hint much of its time); false when the
// memory is refused. Searches on the thread keep using it either way.
bool prepareSearchMemory();

// Answers the search's moves for a player: the solution as MoveCodes from first to last.
std::vector<MoveCode> movesInPlayOrder(const SearchResult& result);

struct Successor {
    std::string board;
    MoveCode move = 0;
};
// The distinct positions one move away from a well-formed board, in the search's order.
std::vector<Successor> listSuccessors(const std::string& board);
