#pragma once

#include <string>
#include <vector>

// The small encodings the puzzle code passes around: block values, the block records of the
// puzzles table, the 36-character board string the solver works on, move codes, the daily
// transforms and the per-move text entries. The board is always 6 by 6; columns count from the
// left, rows from the top.

// One block packed into an int: bits 0-1 length, 2 goal, 3 horizontal, 4-7 row of the top
// cell, 8-11 column of the left cell.
using BlockValue = int;
// One move: bits 12-15 column and 8-11 row of the block's top-left cell before the move,
// 4-7 direction, 0-3 distance in cells.
using MoveCode = int;
// The transform under which a daily puzzle is shown (0 for regular puzzles).
using PuzzleType = int;

namespace boardcodes {

static constexpr int kBoardSize = 6;                       // cells per side
static constexpr int kBoardCells = kBoardSize * kBoardSize;  // characters of a board string

static constexpr char kEmpty = '.';
static constexpr char kGoal = 'X';
static constexpr char kHorizontal2 = '2';
static constexpr char kHorizontal3 = '3';
static constexpr char kVertical2 = 'B';
static constexpr char kVertical3 = 'C';
static constexpr char kFixed = '#';

// Directions of a MoveCode.
static constexpr int kMoveLeft = 1;
static constexpr int kMoveRight = 2;
static constexpr int kMoveUp = 4;
static constexpr int kMoveDown = 8;

// The fields of one block, as a record lists them.
struct BlockSpec {
    int column = 0;
    int row = 0;
    int horizontal = 0;  // 1: moves left and right
    int goal = 0;        // 1: the block that must reach the exit
    int length = 0;      // 1 (fixed), 2 or 3 cells
};

inline bool operator==(const BlockSpec& a, const BlockSpec& b)
{
    return a.column == b.column && a.row == b.row && a.horizontal == b.horizontal &&
           a.goal == b.goal && a.length == b.length;
}

// row << 4 | column << 8 | horizontal << 3 | goal << 2 | length, without masking.
BlockValue makeBlockValue(const BlockSpec& block);
BlockSpec blockSpecFromValue(BlockValue value);

// Reads block records ("column,row,horizontal,goal,length" each ended by a space or a line
// feed) exactly as the game always has: no check of the values; a record without its
// separator makes no block; a field that is not a number reads as 0, one beyond the int range
// as the nearer end of it (never as a cell it would wrap round to).
std::vector<BlockSpec> readBlockRecords(const std::string& text);
// The records of the blocks, each followed by a space.
std::string formatBlockRecords(const std::vector<BlockSpec>& blocks);

// Checks that the blocks make a playable board: every block inside the grid, lengths 1-3,
// flags 0 or 1, no two blocks on one cell, fixed blocks neither goal nor horizontal, and
// exactly one goal block, horizontal and of length 2. On failure the reason goes to *error.
bool validateBlocks(const std::vector<BlockSpec>& blocks, std::string* error);

// Board string characters.
bool isHorizontalChar(char c);  // "23X"
bool isVerticalChar(char c);    // "BC"
int blockCharLength(char c);    // 1 for "#", 3 for "3C", 2 otherwise

// The board string of the blocks at their cells (the form the solver reads).
std::string blocksToBoardString(const std::vector<BlockSpec>& blocks);
// The records of the blocks of a board string, each block once at its top-left cell in
// row-major order, each record followed by a space. No check of the string.
std::string boardStringToBlockRecords(const std::string& board);
// Splits a board string into blocks and checks that it is well formed: 36 known characters
// whose runs are whole blocks inside the grid (then validateBlocks). Used before a string
// from outside is searched or stored.
bool boardStringToBlocks(const std::string& board, std::vector<BlockSpec>* blocks,
                         std::string* error);

// Move codes.
inline MoveCode makeMoveCode(int column, int row, int direction, int distance)
{
    return column << 12 | row << 8 | direction << 4 | distance;
}
inline int moveCodeColumn(MoveCode code) { return (code >> 12) & 15; }
inline int moveCodeRow(MoveCode code) { return (code >> 8) & 15; }
inline int moveCodeDirection(MoveCode code) { return (code >> 4) & 15; }
inline int moveCodeDistance(MoveCode code) { return code & 15; }

// Daily transforms. Only types 0, 1, 4 and 5 can be played: the others keep the stored axis
// while drawing the other one and have no exit.
bool isPlayablePuzzleType(PuzzleType type);
// The shown start cell of a block under the transform (the stored cell for types that are
// not playable, whose table rows are kept for the record).
BlockSpec transformBlock(const BlockSpec& block, PuzzleType type);
// The exit cell of the goal block's (shown) row: column 5 for types 0 and 1, column 0 for
// types 4 and 5. False for the other types.
bool exitCellForType(PuzzleType type, int goalRow, int* column, int* row);
// The board string as the player sees it under the transform.
std::string transformBoardString(const std::string& board, PuzzleType type);

// Per-move text entries: "%d" of row | column << 4 | tag << 8.
std::string makeUndoEntry(int column, int row, int tag);
// False when the text is not a decimal number.
bool readUndoEntry(const std::string& entry, int* column, int* row, int* tag);

}  // namespace boardcodes
