/*
 * Converts puzzle blocks between three forms: packed BlockValue ints, space-ended text records,
 * and the 36-character board string with one character per cell in row-major order. validateBlocks
 * is the common gate. boardStringToBlocks splits a string, validates the pieces and rebuilds the
 * string to catch blocks the split read wrongly. The daily transforms mirror block cells and board
 * strings. The undo helpers pack a cell and a tag into a decimal string and read them back.
 */
#include "game/puzzle/BoardCodes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace boardcodes {

namespace {

static constexpr int kRecordFields = 5;  // column, row, horizontal, goal, length
static constexpr int kMaxBlockLength = 3;
static constexpr int kGoalLength = 2;
// Undo entries put the row in bits 0-3, the column in bits 4-7 and the tag from bit 8 up;
// kUndoCellMask takes the four bits of one coordinate.
static constexpr int kUndoTagShift = 8;
static constexpr int kUndoColumnShift = 4;
static constexpr int kUndoCellMask = 15;

// Decimal value of a field as the game has always read it: leading digits count, anything
// else reads as 0; a number beyond the int range is held to its end.
int fieldValue(const std::string& text)
{
    // strtol skips leading white space, takes an optional sign and stops at the first non-digit,
    // so "12abc" reads 12 and "abc" reads 0; the clamp keeps a huge value at INT_MAX or INT_MIN.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

bool inGrid(int column, int row)
{
    // Bounded by the fixed 6-by-6 size, not by any board's own size.
    return column >= 0 && column < kBoardSize && row >= 0 && row < kBoardSize;
}

char blockChar(const BlockSpec& block)
{
    // Goal is tested only on horizontal blocks, and any horizontal length other than 2 maps to
    // kHorizontal3.
    if (block.horizontal != 0) {
        if (block.goal != 0) {
            return kGoal;
        }
        return block.length == 2 ? kHorizontal2 : kHorizontal3;
    }
    // A vertical block of length 1 is the fixed block.
    if (block.length == 1) {
        return kFixed;
    }
    return block.length == 2 ? kVertical2 : kVertical3;
}

std::string describe(const BlockSpec& b)
{
    char text[64];
    // Same field order as a record, so the text in an error message reads as a record; 64 bytes
    // hold five ints and four commas.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", b.column, b.row, b.horizontal, b.goal,
                  b.length);
    return text;
}

bool fail(std::string* error, const std::string& reason)
{
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

}  // namespace

BlockValue makeBlockValue(const BlockSpec& block)
{
    // Example: column 2, row 3, a horizontal goal of length 2 gives 512 + 48 + 8 + 4 + 2 = 574.
    return block.row << 4 | block.column << 8 | block.horizontal << 3 | block.goal << 2 |
           block.length;
}

BlockSpec blockSpecFromValue(BlockValue value)
{
    BlockSpec block;
    // Only two bits of length and four each of row and column are taken, so 574 decodes back to
    // column 2, row 3, horizontal, goal, length 2.
    block.length = value & 3;
    block.goal = (value >> 2) & 1;
    block.horizontal = (value >> 3) & 1;
    block.row = (value >> 4) & 15;
    block.column = (value >> 8) & 15;
    return block;
}

std::vector<BlockSpec> readBlockRecords(const std::string& text)
{
    std::vector<BlockSpec> blocks;
    std::string field;
    int fields[kRecordFields] = {0, 0, 0, 0, 0};
    int index = 0;
    for (char c : text) {
        // Any character but the three separators joins the field, including a carriage return,
        // where fieldValue stops.
        if (c != ',' && c != ' ' && c != '\n') {
            field.push_back(c);
            continue;
        }
        // Fields past the fifth are read but dropped.
        if (index < kRecordFields) {
            fields[index] = fieldValue(field);
        }
        field.clear();
        if (c == ',') {
            ++index;
            continue;
        }
        // A space or line feed closes a record, and it makes a block only once four commas were
        // seen. Example: "1,2,0,0,2 " gives one block; "1,2 " gives none, and neither does a
        // second space in a row.
        if (index + 1 >= kRecordFields) {
            BlockSpec block;
            block.column = fields[0];
            block.row = fields[1];
            block.horizontal = fields[2];
            block.goal = fields[3];
            block.length = fields[4];
            blocks.push_back(block);
        }
        index = 0;
    }
    return blocks;
}

std::string formatBlockRecords(const std::vector<BlockSpec>& blocks)
{
    std::string text;
    for (const BlockSpec& b : blocks) {
        // Each record gets its trailing space, so readBlockRecords reads the text back to the same
        // blocks.
        text += describe(b);
        text.push_back(' ');
    }
    return text;
}

bool validateBlocks(const std::vector<BlockSpec>& blocks, std::string* error)
{
    // One flag per grid cell, marked as blocks are checked in order, so of two overlapping blocks
    // the later one is reported.
    bool occupied[kBoardCells] = {};
    int goals = 0;
    for (const BlockSpec& b : blocks) {
        // Checks run in this order and the first failure wins; a length-1 block flagged goal is
        // reported as a fixed block, not as a goal.
        if (b.length < 1 || b.length > kMaxBlockLength) {
            return fail(error, "block " + describe(b) + " has a length outside 1-3");
        }
        if ((b.horizontal != 0 && b.horizontal != 1) || (b.goal != 0 && b.goal != 1)) {
            return fail(error, "block " + describe(b) + " has a flag other than 0 or 1");
        }
        if (b.length == 1 && (b.horizontal != 0 || b.goal != 0)) {
            return fail(error, "fixed block " + describe(b) + " is marked horizontal or goal");
        }
        if (b.goal != 0) {
            ++goals;
            if (b.horizontal == 0 || b.length != kGoalLength) {
                return fail(error, "goal block " + describe(b) + " is not horizontal of length 2");
            }
        }
        // Horizontal blocks extend right from their column, vertical ones down from their row.
        for (int i = 0; i < b.length; ++i) {
            const int column = b.column + (b.horizontal != 0 ? i : 0);
            const int row = b.row + (b.horizontal != 0 ? 0 : i);
            if (!inGrid(column, row)) {
                return fail(error, "block " + describe(b) + " leaves the grid");
            }
            bool& cell = occupied[column + kBoardSize * row];
            if (cell) {
                return fail(error, "block " + describe(b) + " overlaps another block");
            }
            cell = true;
        }
    }
    // An empty list has no goal and fails here.
    if (goals != 1) {
        return fail(error, "the board has " + std::to_string(goals) + " goal blocks, not one");
    }
    return true;
}

bool isHorizontalChar(char c)
{
    return c == kHorizontal2 || c == kHorizontal3 || c == kGoal;
}

bool isVerticalChar(char c)
{
    return c == kVertical2 || c == kVertical3;
}

int blockCharLength(char c)
{
    if (c == kFixed) {
        return 1;
    }
    return (c == kHorizontal3 || c == kVertical3) ? 3 : 2;
}

std::string blocksToBoardString(const std::vector<BlockSpec>& blocks)
{
    // Starts all empty; a later block overwrites an earlier one on a shared cell, and cells
    // outside the grid are dropped.
    std::string board(kBoardCells, kEmpty);
    for (const BlockSpec& b : blocks) {
        const char c = blockChar(b);
        for (int i = 0; i < b.length; ++i) {
            const int column = b.column + (b.horizontal != 0 ? i : 0);
            const int row = b.row + (b.horizontal != 0 ? 0 : i);
            if (inGrid(column, row)) {
                board[column + kBoardSize * row] = c;
            }
        }
    }
    return board;
}

namespace {

// Splits the string into blocks by blanking each one from its top-left cell; no checks
// beyond staying inside the string.
std::vector<BlockSpec> splitBoardString(std::string board)
{
    // A row-major scan meets each block first at its top-left cell because blocks extend only
    // right or down. Blanking the block's cells in this local copy keeps it from being read again
    // at its other cells. Any character that is not horizontal becomes vertical, with
    // blockCharLength giving the length.
    std::vector<BlockSpec> blocks;
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const char c = board[column + kBoardSize * row];
            if (c == kEmpty) {
                continue;
            }
            BlockSpec b;
            b.column = column;
            b.row = row;
            b.horizontal = isHorizontalChar(c) ? 1 : 0;
            b.goal = c == kGoal ? 1 : 0;
            b.length = blockCharLength(c);
            blocks.push_back(b);
            for (int i = 0; i < b.length; ++i) {
                const int cc = column + (b.horizontal != 0 ? i : 0);
                const int rr = row + (b.horizontal != 0 ? 0 : i);
                if (inGrid(cc, rr)) {
                    board[cc + kBoardSize * rr] = kEmpty;
                }
            }
        }
    }
    return blocks;
}

}  // namespace

std::string boardStringToBlockRecords(const std::string& board)
{
    // A short string gives no records; a longer one is cut to its first 36 characters.
    if (board.size() < static_cast<size_t>(kBoardCells)) {
        return std::string();
    }
    return formatBlockRecords(splitBoardString(board.substr(0, kBoardCells)));
}

bool boardStringToBlocks(const std::string& board, std::vector<BlockSpec>* blocks,
                         std::string* error)
{
    if (board.size() != static_cast<size_t>(kBoardCells)) {
        return fail(error, "a board string has 36 characters, not " +
                               std::to_string(board.size()));
    }
    // Checked before splitting, since the split would read an unknown character as a vertical
    // block of length 2.
    for (char c : board) {
        if (c != kEmpty && c != kFixed && !isHorizontalChar(c) && !isVerticalChar(c)) {
            return fail(error, std::string("unknown board character '") + c + "'");
        }
    }
    std::vector<BlockSpec> parts = splitBoardString(board);
    if (!validateBlocks(parts, error)) {
        return false;
    }
    // Every cell of a block must carry its character, or the string held a cut-off block.
    if (blocksToBoardString(parts) != board) {
        // Example: '2' followed by 'B' on one row splits into one horizontal block over both
        // cells, which rebuilds as "22" and so differs.
        return fail(error, "the board string holds a block cut short or of mixed characters");
    }
    if (blocks != nullptr) {
        *blocks = std::move(parts);
    }
    return true;
}

bool isPlayablePuzzleType(PuzzleType type)
{
    // Type 0 is the regular puzzle; 1, 4 and 5 are mirrors that keep each block's axis.
    return type == 0 || type == 1 || type == 4 || type == 5;
}

BlockSpec transformBlock(const BlockSpec& block, PuzzleType type)
{
    // Types 0, 1, 4 and 5 keep the axis; any other type, including values outside 0-7, treats the
    // block as lying across its stored axis.
    const bool shownHorizontal = (type == 0 || type == 1 || type == 4 || type == 5)
                                     ? block.horizontal != 0
                                     : block.horizontal == 0;
    // hl and vl are the shown extents in columns and rows, used to move the reference cell to the
    // block's new left or top end after a mirror.
    const int hl = shownHorizontal ? block.length : 1;
    const int vl = shownHorizontal ? 1 : block.length;
    const int c = block.column;
    const int r = block.row;
    BlockSpec shown = block;
    switch (type) {
        case 1:
            // Example: a vertical length-3 block at row 1 covers rows 1-3, which mirror to rows
            // 2-4, and 6 - 1 - 3 = 2.
            shown.row = kBoardSize - r - vl;
            break;
        case 2:
            // Types 2, 3, 6 and 7 swap the roles of column and row, while shown.horizontal keeps
            // its stored value.
            shown.column = r;
            shown.row = kBoardSize - c - vl;
            break;
        case 3:
            shown.column = kBoardSize - r - hl;
            shown.row = kBoardSize - c - vl;
            break;
        case 4:
            shown.column = kBoardSize - c - hl;
            shown.row = kBoardSize - r - vl;
            break;
        case 5:
            shown.column = kBoardSize - c - hl;
            break;
        case 6:
            shown.column = kBoardSize - r - hl;
            shown.row = c;
            break;
        case 7:
            shown.column = r;
            shown.row = c;
            break;
        // Type 0 and any unlisted type keep the stored cell.
        default:
            break;
    }
    return shown;
}

bool exitCellForType(PuzzleType type, int goalRow, int* column, int* row)
{
    // Only playable types have an exit. Types 4 and 5 mirror columns and put it at column 0, the
    // others at column 5, and goalRow is used as given.
    if (!isPlayablePuzzleType(type)) {
        return false;
    }
    *column = (type == 4 || type == 5) ? 0 : kBoardSize - 1;
    *row = goalRow;
    return true;
}

std::string transformBoardString(const std::string& board, PuzzleType type)
{
    // A string of the wrong length or a type that cannot be played comes back unchanged.
    if (board.size() != static_cast<size_t>(kBoardCells) || !isPlayablePuzzleType(type)) {
        return board;
    }
    // Type 1 mirrors rows, 5 mirrors columns and 4 does both; since mirrors keep the axes, block
    // characters are copied as they are.
    const bool flipRows = type == 1 || type == 4;
    const bool flipColumns = type == 4 || type == 5;
    std::string shown(kBoardCells, kEmpty);
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            const int c = flipColumns ? kBoardSize - 1 - column : column;
            const int r = flipRows ? kBoardSize - 1 - row : row;
            shown[c + kBoardSize * r] = board[column + kBoardSize * row];
        }
    }
    return shown;
}

std::string makeUndoEntry(int column, int row, int tag)
{
    // Example: column 3, row 2, tag 1 gives 2 | 48 | 256 = 306, written as "306".
    return std::to_string(row | column << kUndoColumnShift | tag << kUndoTagShift);
}

bool readUndoEntry(const std::string& entry, int* column, int* row, int* tag)
{
    if (entry.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Decoding "306" gives tag 306 >> 8 = 1, column (306 >> 4) & 15 = 3 and row 306 & 15 = 2.
    const long value = std::strtol(entry.c_str(), &end, 10);
    // strtol leaves end at the first unread character, so "306x" fails, and errno catches a value
    // out of long range; leading white space is still accepted.
    if (errno != 0 || end == entry.c_str() || *end != '\0') {
        return false;
    }
    *tag = static_cast<int>(value >> kUndoTagShift);
    *column = static_cast<int>((value >> kUndoColumnShift) & kUndoCellMask);
    *row = static_cast<int>(value & kUndoCellMask);
    return true;
}

}  // namespace boardcodes
