#pragma once

#include "game/puzzle/BoardCodes.h"

#include <string>
#include <vector>

struct sqlite3;

// The game's reads of the puzzle database: the packs' names and puzzle counts, and each
// puzzle's blocks. A row that lies (a count out of range, a board that is no board, a puzzle
// type the game does not know, a text longer than any the game writes) is refused with the
// reason, and nothing of it is kept.
namespace puzzledatabase {

// What the game takes from the database at most: puzzles in a pack, and the bytes of any one
// value (the connection is held to it too, so that SQLite itself never hands over more).
constexpr int kMaxPuzzlesPerPack = 1 << 20;
constexpr int kMaxValueBytes = 4096;
// Daily puzzle types run from 0 to this.
constexpr int kLastPuzzleType = 7;

// Opens the database read-only, holds it to kMaxValueBytes a value and reads its schema; null
// with the reason when it is not a regular file (refused before it is opened), cannot be opened
// or its schema is damaged.
sqlite3* open(const std::string& path, std::string* error);

enum class Result { kFound, kCannotPrepare, kNoRow, kRefused };

struct PackRow {
    std::string name;
    int puzzleCount = 0;
};
// The row of the pack in "packs" or, for the daily pack, "daily_packs".
Result readPack(sqlite3* database, int pack, bool daily, PackRow* row, std::string* error);

struct PuzzleRow {
    int puzzleType = 0;  // 0 for regular puzzles
    std::vector<boardcodes::BlockSpec> blocks;
};
// The row of the puzzle in "puzzles" (block records) or "daily_puzzles" (a board string and
// its puzzle type); a found row makes a playable board.
Result readPuzzle(sqlite3* database, int pack, int puzzle, bool daily, PuzzleRow* row,
                  std::string* error);

}  // namespace puzzledatabase
