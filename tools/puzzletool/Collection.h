#pragma once

#include "game/puzzle/BoardCodes.h"

#include <string>
#include <vector>

// The game's puzzle collection as the tool builds, writes, reads and checks it.

struct PuzzleEntry {
    std::string board;  // the 36-character board string as stored (type 0 orientation)
    int moves = 0;      // fewest moves
    PuzzleType type = 0;
    std::string stored;  // as read back: the board column exactly as the database holds it
};

struct SubPackEntry {
    int start = 0;  // first puzzle, 0-based
    int end = 0;    // last puzzle, inclusive
    std::string name;
};

struct PackEntry {
    int number = 0;
    std::string name;
    std::vector<PuzzleEntry> puzzles;
    std::vector<SubPackEntry> subPacks;
    std::string minMoveBytes;  // as read back: the whole minimum-move file
};

struct Collection {
    std::vector<PackEntry> packs;  // regular packs 0-5, indexed by pack number
    PackEntry daily;               // the fixed-block pack (number 0)
    bool uniqueIndexes = false;    // as read back: both puzzle tables have a unique (pack, puzzle)
};

namespace collection {

static constexpr int kRegularPacks = 6;
static constexpr int kStarterPack = 5;
static constexpr int kBeginnerPack = 0;
static constexpr int kIntermediatePack = 1;
static constexpr int kAdvancedPack = 2;
static constexpr int kExpertPack = 3;
static constexpr int kOriginalPack = 4;
static constexpr int kGoalRow = 2;  // row of the goal block in every stored board

// Names of the packs as the packs tables hold them.
const char* packName(int pack);
const char* dailyPackName();

// The sub-pack names the game knows how to show.
bool isKnownSubPackName(const std::string& name);

// One key for a board and its mirror images: the smallest of the board, its top-bottom and
// left-right mirrors and its half turn.
std::string canonicalKey(const std::string& board);

}  // namespace collection
