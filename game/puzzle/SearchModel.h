#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/puzzle/BoardCodes.h"

// A position: each sliding block's place along its line (its left column, or its top row),
// 3 bits a block. At most 18 blocks of two cells fit on the board: 54 bits.
using Position = uint64_t;

// A position one move away, as the search meets it. Left unset until expand fills it: the
// search sets aside room for many and fills few.
struct Neighbour {
    Position position;
    MoveCode move;
    uint8_t piece;  // the block that moved
    uint8_t key;    // its group's key in the parent's order
    bool solved;    // the goal block stands on the exit
};

// How a position was reached: the block that moved, its place before, and the key of its
// group in the parent's order (kNoPiece for the start).
struct Arrival {
    static constexpr uint8_t kNoPiece = 0xFF;

    uint8_t piece = kNoPiece;
    int from = 0;
    int key = 0;
};

// The blocks of one board, fixed for a whole search, and the moves between its positions.
// Successors come in groups, one group a block and a direction, ordered by the free cell the
// group's run starts at (its top, or its left end) in row-major order, then by side: the
// block above the run sliding down, the one below sliding up, the one left of it sliding
// right, the one right of it sliding left; shorter slides first.
class SearchModel {
public:
    static constexpr int kMaxPieces = boardcodes::kBoardCells / 2;
    // A block slides at most 4 cells in all: 6 minus its length of at least 2.
    static constexpr int kMaxRun = boardcodes::kBoardSize - 2;
    static constexpr int kMaxSuccessors = kMaxPieces * kMaxRun;
    // What expand may write: its successors and, past them, up to a run of scratch.
    static constexpr int kExpandRoom = kMaxSuccessors + kMaxRun;

    // The board must be well formed (boardStringToBlocks). The exit cell is where the goal
    // block's character must stand; a cell outside the grid is never reached.
    void init(const std::string& board, int exitColumn, int exitRow);

    Position start() const { return start_; }
    bool isSolved(Position position) const { return goalAtPlace_[place(position, goalPiece_)]; }
    // The place a block had before the move.
    int placeBefore(MoveCode move, int piece) const
    {
        return pieces_[piece].horizontal ? boardcodes::moveCodeColumn(move)
                                         : boardcodes::moveCodeRow(move);
    }

    // Writes the successors of a position in the search's order, leaving out those that the
    // arrival proves met already; answers their count (at most kMaxSuccessors). `out` has
    // room for kExpandRoom.
    int expand(Position position, const Arrival& arrival, Neighbour* out) const;

    std::string boardString(Position position) const;

private:
    static constexpr int kBitsPerPlace = 3;
    static constexpr Position kPlaceMask = 7;

    // Where one block stands at one place. Cells are bits of a word of six lines of eight
    // bits, six of them cells: "as rows" each line is a row (bit column + 8 x row), "as
    // columns" each line is a column (bit row + 8 x column).
    struct PlaceCells {
        uint64_t rows = 0;     // its cells, as rows
        uint64_t columns = 0;  // its cells, as columns
        uint64_t lead = 0;     // its top or left cell, in the layout where its line is a line
        uint64_t before = 0;   // the cell next to its top or left end, if any (as rows)
        uint64_t after = 0;    // the cell next to its bottom or right end, if any (as rows)
    };

    // One sliding block.
    struct Piece {
        char symbol = boardcodes::kEmpty;
        int length = 0;
        bool horizontal = false;
        int line = 0;       // row of a horizontal block, column of a vertical one
        int firstCell = 0;  // bit of place 0 along the line, as rows
        int cellStep = 0;   // bit step from one place to the next, as rows
        PlaceCells at[boardcodes::kBoardSize];
        // Cells of places a to b, a <= b, as rows.
        uint64_t sweep[boardcodes::kBoardSize][boardcodes::kBoardSize] = {};
        uint64_t lineCells = 0;  // cells of the whole line, as rows
    };

    // A position, or a few of its blocks, as cells: what blocks a slide and which block
    // stands where.
    struct Occupancy {
        uint64_t rows = 0;      // every block, as rows
        uint64_t columns = 0;   // every block, as columns
        uint64_t vertical = 0;  // the vertical blocks' cells, as rows
        uint64_t tops = 0;      // the vertical blocks' top cells, as columns
        uint64_t lefts = 0;     // the horizontal blocks' left cells, as rows
    };
    static constexpr int kPairPlaces = 1 << (2 * kBitsPerPlace);

    static int place(Position position, int piece)
    {
        return static_cast<int>((position >> (kBitsPerPlace * piece)) & kPlaceMask);
    }

    Occupancy occupancy(Position position) const;

    Piece pieces_[kMaxPieces];  // the vertical ones by column then row, then the horizontal
    int count_ = 0;             // ones by row then column
    // Blocks 2k and 2k + 1 at each pair of places, indexed by their six bits of a position:
    // a position's cells are found two blocks at a time.
    Occupancy pairCells_[kMaxPieces / 2][kPairPlaces];
    Occupancy fixed_;                                 // the fixed blocks
    int firstInColumn_[boardcodes::kBoardSize] = {};  // of the vertical blocks
    int firstInRow_[boardcodes::kBoardSize] = {};     // of the horizontal blocks
    int goalPiece_ = 0;
    bool goalAtPlace_[boardcodes::kBoardSize] = {};
    std::vector<int> fixedSymbols_;  // board indexes of the fixed blocks
    Position start_ = 0;
};
