#include "game/puzzle/SearchModel.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace boardcodes;

namespace {

// A line of cells takes eight bits, so that a cell's line and place are its bit's high and
// low bits, and a slide along a line never spills into the next one.
static constexpr int kLineBits = 8;
static constexpr uint64_t kLine = (1u << kBoardSize) - 1;
static constexpr uint64_t kAllCells = 0x3F3F3F3F3F3Full;
static constexpr uint64_t kFirstPlaces = 0x010101010101ull;  // place 0 of each line
static constexpr uint64_t kPastLines = kFirstPlaces << kBoardSize;
// The group keys: the cell a group's run starts at, as rows, then the side of its block.
static constexpr int kSides = 4;
static constexpr int kSideDown = 0;
static constexpr int kSideUp = 1;
static constexpr int kSideRight = 2;
static constexpr int kSideLeft = 3;
static constexpr int kGroupKeys = kBoardSize * kLineBits * kSides;
static constexpr int kKeyWords = kGroupKeys / 64;

uint64_t bitAt(int line, int place)
{
    return uint64_t(1) << (kLineBits * line + place);
}

int groupKey(int cell, int side)
{
    return cell * kSides + side;
}

// The six cells of a line, one bit each.
uint32_t lineOf(uint64_t cells, int line)
{
    return static_cast<uint32_t>((cells >> (kLineBits * line)) & kLine);
}

// Free cells from place `from` on along an occupied line, up to the border.
int freeAhead(uint32_t occupied, int from)
{
    // The sentinel bit past the line's last cell ends the run at the border.
    return __builtin_ctz((occupied >> from) | (1u << (kBoardSize - from)));
}

// Free cells before place `at` of an occupied line, back to the border.
int freeBehind(uint32_t occupied, int at)
{
    const uint32_t before = occupied & ((1u << at) - 1);
    return before != 0 ? at - 1 - (31 - __builtin_clz(before)) : at;
}

// Blocks whose lead cell stands before `place` on a line of lead cells.
int leadsBefore(uint32_t leads, int place)
{
    static constexpr struct Counts {
        uint8_t of[1 << kBoardSize] = {};
        constexpr Counts()
        {
            for (int line = 1; line < (1 << kBoardSize); ++line) {
                of[line] = static_cast<uint8_t>(of[line >> 1] + (line & 1));
            }
        }
    } kCounts;
    return kCounts.of[leads & ((1u << place) - 1)];
}

// The lines holding any of the cells, each a whole line.
uint64_t linesOf(uint64_t cells)
{
    // A line's six bits added to six ones carry into its seventh exactly when any is set.
    return (((cells + kAllCells) & kPastLines) >> kBoardSize) * kLine;
}

// The cells at any place that one of the cells holds in its line, on every line.
uint64_t placesOf(uint64_t cells)
{
    cells |= cells >> (4 * kLineBits);
    cells |= cells >> (2 * kLineBits);
    cells |= cells >> kLineBits;
    return (cells & kLine) * kFirstPlaces;
}

// The cells, as rows, whose group on the side comes before the key.
uint64_t cellsKeyedBefore(int key, int side)
{
    const int cells = key > side ? (key - side + kSides - 1) / kSides : 0;
    return (uint64_t(1) << cells) - 1;
}

}  // namespace

void SearchModel::init(const std::string& board, int exitColumn, int exitRow)
{
    std::vector<BlockSpec> blocks;
    boardStringToBlocks(board, &blocks, nullptr);
    std::vector<BlockSpec> sliding;
    for (const BlockSpec& b : blocks) {
        if (b.length > 1) {
            sliding.push_back(b);
            continue;
        }
        fixed_.rows |= bitAt(b.row, b.column);
        fixed_.columns |= bitAt(b.column, b.row);
        fixedSymbols_.push_back(b.column + kBoardSize * b.row);
    }
    // Blocks of one line keep their order, so a block is found from its line and the lead
    // cells before it.
    std::sort(sliding.begin(), sliding.end(), [](const BlockSpec& a, const BlockSpec& b) {
        if (a.horizontal != b.horizontal) {
            return a.horizontal == 0;
        }
        return a.horizontal != 0
                   ? std::make_pair(a.row, a.column) < std::make_pair(b.row, b.column)
                   : std::make_pair(a.column, a.row) < std::make_pair(b.column, b.row);
    });
    const bool exitInGrid =
        exitColumn >= 0 && exitColumn < kBoardSize && exitRow >= 0 && exitRow < kBoardSize;
    for (const BlockSpec& b : sliding) {
        Piece& piece = pieces_[count_];
        piece.symbol = board[b.column + kBoardSize * b.row];
        piece.length = b.length;
        piece.horizontal = b.horizontal != 0;
        piece.line = piece.horizontal ? b.row : b.column;
        piece.firstCell = piece.horizontal ? kLineBits * b.row : b.column;
        piece.cellStep = piece.horizontal ? 1 : kLineBits;
        for (int at = 0; at + b.length <= kBoardSize; ++at) {
            PlaceCells& cells = piece.at[at];
            for (int i = 0; i < b.length; ++i) {
                const int column = piece.horizontal ? at + i : piece.line;
                const int row = piece.horizontal ? piece.line : at + i;
                cells.rows |= bitAt(row, column);
                cells.columns |= bitAt(column, row);
            }
            cells.lead = bitAt(piece.line, at);
            if (at > 0) {
                cells.before = uint64_t(1) << (piece.firstCell + (at - 1) * piece.cellStep);
            }
            if (at + b.length < kBoardSize) {
                cells.after = uint64_t(1) << (piece.firstCell + (at + b.length) * piece.cellStep);
            }
        }
        for (int from = 0; from + b.length <= kBoardSize; ++from) {
            for (int to = from; to + b.length <= kBoardSize; ++to) {
                piece.sweep[from][to] =
                    (to > from ? piece.sweep[from][to - 1] : 0) | piece.at[to].rows;
            }
        }
        piece.lineCells = piece.sweep[0][kBoardSize - b.length];
        int* first = piece.horizontal ? firstInRow_ : firstInColumn_;
        if (count_ == 0 || pieces_[count_ - 1].horizontal != piece.horizontal ||
            pieces_[count_ - 1].line != piece.line) {
            first[piece.line] = count_;
        }
        const int at = piece.horizontal ? b.column : b.row;
        start_ |= Position(at) << (kBitsPerPlace * count_);
        if (b.goal != 0) {
            goalPiece_ = count_;
            for (int place = 0; place + b.length <= kBoardSize; ++place) {
                goalAtPlace_[place] = exitInGrid && exitRow == b.row && place <= exitColumn &&
                                      exitColumn < place + b.length;
            }
        }
        ++count_;
    }
    for (int pair = 0; pair < (count_ + 1) / 2; ++pair) {
        for (int places = 0; places < kPairPlaces; ++places) {
            Occupancy& cells = pairCells_[pair][places];
            for (int i = 2 * pair; i < std::min(2 * pair + 2, count_); ++i) {
                const int at = places >> (kBitsPerPlace * (i - 2 * pair)) & kPlaceMask;
                if (at + pieces_[i].length > kBoardSize) {
                    continue;
                }
                const PlaceCells& placeCells = pieces_[i].at[at];
                cells.rows |= placeCells.rows;
                cells.columns |= placeCells.columns;
                (pieces_[i].horizontal ? cells.lefts : cells.tops) |= placeCells.lead;
                if (!pieces_[i].horizontal) {
                    cells.vertical |= placeCells.rows;
                }
            }
        }
    }
}

SearchModel::Occupancy SearchModel::occupancy(Position position) const
{
    Occupancy now = fixed_;
    Position places = position;
    for (int pair = 0; pair < (count_ + 1) / 2; ++pair, places >>= 2 * kBitsPerPlace) {
        const Occupancy& cells = pairCells_[pair][places & (kPairPlaces - 1)];
        now.rows |= cells.rows;
        now.columns |= cells.columns;
        now.vertical |= cells.vertical;
        now.tops |= cells.tops;
        now.lefts |= cells.lefts;
    }
    return now;
}

int SearchModel::expand(Position position, const Arrival& arrival, Neighbour* out) const
{
    const Occupancy now = occupancy(position);
    // The free cells next to a block's end, one board a side: each starts or ends a run.
    const uint64_t free = ~now.rows & kAllCells;
    const uint64_t horizontal = now.rows & ~now.vertical & ~fixed_.rows;
    uint64_t sideCells[kSides] = {};
    sideCells[kSideDown] = free & (now.vertical << kLineBits);
    sideCells[kSideUp] = free & (now.vertical >> kLineBits);
    sideCells[kSideRight] = free & (horizontal << 1);
    sideCells[kSideLeft] = free & (horizontal >> 1);
    // The parent: the arriving block back where it was.
    const bool arrived = arrival.piece != Arrival::kNoPiece;
    uint64_t parentRows = now.rows;
    uint64_t parentColumns = now.columns;
    uint64_t departed = 0;      // the arriving block's cells in the parent
    uint64_t arrivalSweep = 0;  // every cell its move crossed
    if (arrived) {
        const Piece& a = pieces_[arrival.piece];
        const int to = place(position, arrival.piece);
        const PlaceCells& arrivedAt = a.at[to];
        parentRows = (now.rows & ~arrivedAt.rows) | a.at[arrival.from].rows;
        parentColumns = (now.columns & ~arrivedAt.columns) | a.at[arrival.from].columns;
        departed = a.at[arrival.from].rows;
        arrivalSweep = a.sweep[std::min(to, arrival.from)][std::max(to, arrival.from)];
        // Sliding the arriving block again only reaches the parent or the parent's other
        // successors, all met when the parent was expanded.
        sideCells[a.horizontal ? kSideRight : kSideDown] &= ~arrivedAt.after;
        sideCells[a.horizontal ? kSideLeft : kSideUp] &= ~arrivedAt.before;
        // Left out before they are looked at: the groups, met already as told below, of blocks
        // whose line the arrival never crossed that the parent generated before the
        // arrival's. A run behind a block starts at or before the cell next to the block, so
        // that cell settles it when it comes first already.
        const uint64_t crossedColumns = placesOf(arrivalSweep);
        const uint64_t crossedRows = linesOf(arrivalSweep);
        for (int side = 0; side < kSides; ++side) {
            const bool vertical = side == kSideDown || side == kSideUp;
            sideCells[side] &=
                ~cellsKeyedBefore(arrival.key, side) | (vertical ? crossedColumns : crossedRows);
        }
    }
    // Each group's moves are written where its key says, then gathered in the keys' order.
    uint64_t keys[kKeyWords] = {};
    struct Group {
        Neighbour moves[kMaxRun];  // the first `count` of them
        int count;
    } groups[kGroupKeys];
    // Made once for each side, so that the side's choices fold away.
    auto addGroups = [&](int side) __attribute__((always_inline))
    {
        const bool vertical = side == kSideDown || side == kSideUp;
        const bool ahead = side == kSideDown || side == kSideRight;
        const uint64_t occupied = vertical ? now.columns : now.rows;
        const uint64_t leads = vertical ? now.tops : now.lefts;
        const int* firstInLine = vertical ? firstInColumn_ : firstInRow_;
        const int cellStep = vertical ? kLineBits : 1;
        static constexpr int kDirections[kSides] = {kMoveDown, kMoveUp, kMoveRight, kMoveLeft};
        for (uint64_t bits = sideCells[side]; bits != 0; bits &= bits - 1) {
            const int cell = __builtin_ctzll(bits);
            const int line = vertical ? cell % kLineBits : cell / kLineBits;
            const int free = vertical ? cell / kLineBits : cell % kLineBits;  // its place
            // A block ahead of its run ends next to the free cell, one behind starts there.
            const int i =
                firstInLine[line] + leadsBefore(lineOf(leads, line), ahead ? free : free + 2) - 1;
            const Piece& piece = pieces_[i];
            const int at = place(position, i);
            const int run = ahead ? freeAhead(lineOf(occupied, line), free)
                                  : freeBehind(lineOf(occupied, line), at);
            const int key = groupKey(ahead ? cell : cell - (run - 1) * cellStep, side);
            // A block whose line the arrival never crossed moves the same in the parent, and
            // the arrival's move stays open after it.
            const bool apart = (piece.lineCells & arrivalSweep) == 0;
            // A run ahead of a block starts next to it whatever else stands on it, so the
            // parent generated the group under the same key; so did it for a run behind on a
            // line the arrival never crossed.
            bool earlier = arrived && key < arrival.key;
            if (arrived && !apart && !ahead) {
                const int parentBehind =
                    freeBehind(lineOf(vertical ? parentColumns : parentRows, line), at);
                earlier = parentBehind > 0 &&
                          groupKey(piece.firstCell + (at - parentBehind) * piece.cellStep, side) <
                              arrival.key;
            }
            if (earlier && apart) {
                continue;
            }
            keys[key / 64] |= uint64_t(1) << (key % 64);
            Group& group = groups[key];
            const MoveCode move = vertical ? makeMoveCode(line, at, kDirections[side], 0)
                                           : makeMoveCode(at, line, kDirections[side], 0);
            const int shift = kBitsPerPlace * i;
            const Position others = position & ~(kPlaceMask << shift);
            int count = 0;
            for (int distance = 1; distance <= run; ++distance) {
                const int to = ahead ? at + distance : at - distance;
                // A move the parent could make as well, before the arrival's, that leaves the
                // arrival's move open: the parent's successor it leads to was expanded before
                // this position and met this one already.
                if (earlier && (piece.sweep[std::min(at, to)][std::max(at, to)] & departed) == 0 &&
                    (arrivalSweep & piece.at[to].rows) == 0) {
                    continue;
                }
                Neighbour& next = group.moves[count++];
                next.position = others | Position(to) << shift;
                next.move = move | distance;
                next.piece = static_cast<uint8_t>(i);
                next.key = static_cast<uint8_t>(key);
                next.solved = i == goalPiece_ && goalAtPlace_[to];
            }
            group.count = count;
        }
    };
    addGroups(kSideDown);
    addGroups(kSideUp);
    addGroups(kSideRight);
    addGroups(kSideLeft);
    int count = 0;
    for (int word = 0; word < kKeyWords; ++word) {
        for (uint64_t bits = keys[word]; bits != 0; bits &= bits - 1) {
            const Group& group = groups[word * 64 + __builtin_ctzll(bits)];
            // The whole array, whatever its count: one copy of a fixed size.
            std::memcpy(out + count, group.moves, sizeof(group.moves));
            count += group.count;
        }
    }
    return count;
}

std::string SearchModel::boardString(Position position) const
{
    std::string board(kBoardCells, kEmpty);
    for (int cell : fixedSymbols_) {
        board[cell] = kFixed;
    }
    for (int i = 0; i < count_; ++i) {
        const Piece& piece = pieces_[i];
        const int at = place(position, i);
        for (int k = 0; k < piece.length; ++k) {
            const int along = at + k;
            board[piece.horizontal ? along + kBoardSize * piece.line
                                   : piece.line + kBoardSize * along] = piece.symbol;
        }
    }
    return board;
}
