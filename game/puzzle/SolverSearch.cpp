#include "game/puzzle/SolverSearch.h"

#include <algorithm>
#include <cstdint>

using namespace boardcodes;

namespace {

// A position: each movable block's place along its axis (its left column, or its top row),
// 3 bits a block. At most 18 blocks of two cells fit on the board: 54 bits.
using Position = uint64_t;

static constexpr uint32_t kNoParent = 0xFFFFFFFFu;
static constexpr size_t kCancelCheckInterval = 256;  // positions expanded between checks
static constexpr int kBitsPerPlace = 3;
static constexpr Position kPlaceMask = 7;
static constexpr int kMaxPieces = kBoardCells / 2;
static constexpr uint8_t kNoPiece = 0xFF;
static constexpr uint32_t kLineMask = (1u << kBoardSize) - 1;
// Each block slides at most 4 cells in all: 6 minus its length of at least 2.
static constexpr int kMaxSuccessors = kMaxPieces * 4;
// Successors come in groups, one group a block and a direction, ordered by the free cell the
// group's run starts at (its top, or its left end), then by side: the block above the run
// sliding down, the one below sliding up, the one left of it sliding right, the one right of
// it sliding left.
static constexpr int kSides = 4;
static constexpr int kSideDown = 0;
static constexpr int kSideUp = 1;
static constexpr int kSideRight = 2;
static constexpr int kSideLeft = 3;
static constexpr int kGroupKeys = kBoardCells * kSides;
static constexpr int kKeyWords = (kGroupKeys + 63) / 64;

uint64_t cellBit(int column, int row)
{
    return uint64_t(1) << (column + kBoardSize * row);
}

uint64_t transposedBit(int column, int row)
{
    return uint64_t(1) << (row + kBoardSize * column);
}

struct Neighbour {
    Position position = 0;
    MoveCode move = 0;
    uint8_t piece = 0;    // the block that moved
    uint8_t key = 0;      // its group's key in the parent's order
    bool solved = false;  // the goal block stands on the exit
};

// One movable block: its fixed line and the cells it covers at each place along it, in two
// occupancy layouts so that its line is six adjacent bits in one of them (rows in the
// row-major layout, columns in the column-major one).
struct Piece {
    char symbol = kEmpty;
    int length = 0;
    bool horizontal = false;
    int line = 0;       // row of a horizontal block, column of a vertical one
    int firstCell = 0;  // board index of place 0 along the line
    int cellStep = 0;   // board index step from one place to the next
    uint64_t rowMajor[kBoardSize] = {};
    uint64_t columnMajor[kBoardSize] = {};
    uint64_t sweep[kBoardSize][kBoardSize] = {};  // row-major cells of places a to b, a <= b
    uint64_t lineCells = 0;                        // row-major cells of the whole line
};

// The moves of one block in one direction, 1 to `run` cells.
struct Group {
    uint8_t piece;
    uint8_t run;
    bool earlier;  // the parent generated this group before the arrival's
};

// How a position was reached: the block that moved, its place before, and the key of its
// group in the parent's order (kNoPiece for the start).
struct Arrival {
    uint8_t piece = kNoPiece;
    int from = 0;
    int key = 0;
};

// The board's blocks, fixed for a whole search, and the moves between positions.
class SearchModel {
public:
    // The board must be well formed (boardStringToBlocks).
    void init(const std::string& board, int exitColumn, int exitRow)
    {
        std::vector<BlockSpec> blocks;
        boardStringToBlocks(board, &blocks, nullptr);
        const bool exitInGrid =
            exitColumn >= 0 && exitColumn < kBoardSize && exitRow >= 0 && exitRow < kBoardSize;
        for (const BlockSpec& b : blocks) {
            if (b.length == 1) {
                fixedCells_ |= cellBit(b.column, b.row);
                fixedCellsTransposed_ |= transposedBit(b.column, b.row);
                fixedSymbols_.push_back(b.column + kBoardSize * b.row);
                continue;
            }
            Piece& piece = pieces_[count_];
            piece.symbol = board[b.column + kBoardSize * b.row];
            piece.length = b.length;
            piece.horizontal = b.horizontal != 0;
            piece.line = piece.horizontal ? b.row : b.column;
            piece.firstCell = piece.horizontal ? kBoardSize * b.row : b.column;
            piece.cellStep = piece.horizontal ? 1 : kBoardSize;
            for (int at = 0; at + b.length <= kBoardSize; ++at) {
                for (int i = 0; i < b.length; ++i) {
                    const int column = piece.horizontal ? at + i : piece.line;
                    const int row = piece.horizontal ? piece.line : at + i;
                    piece.rowMajor[at] |= cellBit(column, row);
                    piece.columnMajor[at] |= transposedBit(column, row);
                }
            }
            for (int from = 0; from + b.length <= kBoardSize; ++from) {
                for (int to = from; to + b.length <= kBoardSize; ++to) {
                    piece.sweep[from][to] = (to > from ? piece.sweep[from][to - 1] : 0) |
                                            piece.rowMajor[to];
                }
            }
            piece.lineCells = piece.sweep[0][kBoardSize - b.length];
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
    }

    Position start() const { return start_; }

    // The place a block had before the move.
    int placeBefore(MoveCode move, int piece) const
    {
        return pieces_[piece].horizontal ? moveCodeColumn(move) : moveCodeRow(move);
    }

    bool isSolved(Position position) const
    {
        return goalAtPlace_[place(position, goalPiece_)];
    }

    // Writes the successors of a position in the search's order, leaving out those that the
    // arrival proves met already; answers their count.
    int expand(Position position, const Arrival& arrival, Neighbour* out) const
    {
        uint64_t rows = fixedCells_;
        uint64_t columns = fixedCellsTransposed_;
        int places[kMaxPieces];
        for (int i = 0; i < count_; ++i) {
            places[i] = place(position, i);
            rows |= pieces_[i].rowMajor[places[i]];
            columns |= pieces_[i].columnMajor[places[i]];
        }
        // The parent: the arriving block back where it was.
        const bool arrived = arrival.piece != kNoPiece;
        uint64_t parentRows = rows;
        uint64_t parentColumns = columns;
        uint64_t departed = 0;      // the arriving block's cells in the parent
        uint64_t arrivalSweep = 0;  // every cell its move crossed
        if (arrived) {
            const Piece& b = pieces_[arrival.piece];
            const int to = place(position, arrival.piece);
            parentRows = (rows & ~b.rowMajor[to]) | b.rowMajor[arrival.from];
            parentColumns = (columns & ~b.columnMajor[to]) | b.columnMajor[arrival.from];
            departed = b.rowMajor[arrival.from];
            arrivalSweep = b.sweep[std::min(to, arrival.from)][std::max(to, arrival.from)];
        }
        uint64_t keys[kKeyWords] = {};
        Group groups[kGroupKeys];
        auto addGroup = [&](int key, int piece, int run, bool earlier) {
            keys[key / 64] |= uint64_t(1) << (key % 64);
            Group& group = groups[key];
            group.piece = static_cast<uint8_t>(piece);
            group.run = static_cast<uint8_t>(run);
            group.earlier = earlier;
        };
        for (int i = 0; i < count_; ++i) {
            const Piece& piece = pieces_[i];
            const int at = places[i];
            // Sliding the arriving block again only reaches the parent or the parent's other
            // successors, all met when the parent was expanded.
            if (i == arrival.piece) {
                continue;
            }
            const int lineShift = kBoardSize * piece.line;
            const uint32_t line = static_cast<uint32_t>(
                ((piece.horizontal ? rows : columns) >> lineShift) & kLineMask);
            // A block whose line the arrival never crossed moves the same in the parent, and
            // the arrival's move stays open after it.
            const bool apart = (piece.lineCells & arrivalSweep) == 0;
            const int end = at + piece.length;
            // The sentinel bit past the line's last cell ends the run at the border.
            const int ahead = __builtin_ctz((line >> end) | (1u << (kBoardSize - end)));
            if (ahead > 0) {
                // The run ahead starts next to the block whatever else stands on it, so the
                // parent generated this group under the same key.
                const int key = groupKey(piece.firstCell + end * piece.cellStep,
                                         piece.horizontal ? kSideRight : kSideDown);
                const bool earlier = arrived && key < arrival.key;
                if (!(earlier && apart)) {
                    addGroup(key, i, ahead, earlier);
                }
            }
            const int behind = freeBehind(line, at);
            if (behind > 0) {
                const int side = piece.horizontal ? kSideLeft : kSideUp;
                bool earlier = false;
                if (arrived) {
                    const uint32_t parentLine = static_cast<uint32_t>(
                        ((piece.horizontal ? parentRows : parentColumns) >> lineShift) &
                        kLineMask);
                    const int parentBehind = freeBehind(parentLine, at);
                    earlier = parentBehind > 0 &&
                              groupKey(piece.firstCell + (at - parentBehind) * piece.cellStep,
                                       side) < arrival.key;
                }
                if (!(earlier && apart)) {
                    addGroup(groupKey(piece.firstCell + (at - behind) * piece.cellStep, side),
                             i, behind, earlier);
                }
            }
        }
        int count = 0;
        for (int word = 0; word < kKeyWords; ++word) {
            for (uint64_t bits = keys[word]; bits != 0; bits &= bits - 1) {
                const int key = word * 64 + __builtin_ctzll(bits);
                const int side = key % kSides;
                const Group& group = groups[key];
                const int i = group.piece;
                const Piece& piece = pieces_[i];
                const int at = places[i];
                const int step = side == kSideDown || side == kSideRight ? 1 : -1;
                const int column = piece.horizontal ? at : piece.line;
                const int row = piece.horizontal ? piece.line : at;
                static constexpr int kDirections[kSides] = {kMoveDown, kMoveUp, kMoveRight,
                                                            kMoveLeft};
                const MoveCode move = makeMoveCode(column, row, kDirections[side], 0);
                const int shift = kBitsPerPlace * i;
                const Position others = position & ~(kPlaceMask << shift);
                for (int distance = 1; distance <= group.run; ++distance) {
                    const int to = at + step * distance;
                    // A move the parent could make as well, before the arrival's, that leaves
                    // the arrival's move open: the parent's successor it leads to was expanded
                    // before this position and met this one already.
                    if (group.earlier &&
                        (piece.sweep[std::min(at, to)][std::max(at, to)] & departed) == 0 &&
                        (arrivalSweep & piece.rowMajor[to]) == 0) {
                        continue;
                    }
                    Neighbour& next = out[count++];
                    next.position = others | Position(to) << shift;
                    next.move = move | distance;
                    next.piece = static_cast<uint8_t>(i);
                    next.key = static_cast<uint8_t>(key);
                    next.solved = i == goalPiece_ && goalAtPlace_[to];
                }
            }
        }
        return count;
    }

    std::string boardString(Position position) const
    {
        std::string board(kBoardCells, kEmpty);
        for (int cell : fixedSymbols_) {
            board[cell] = kFixed;
        }
        for (int i = 0; i < count_; ++i) {
            const Piece& piece = pieces_[i];
            const int at = place(position, i);
            for (int k = 0; k < piece.length; ++k) {
                board[piece.firstCell + (at + k) * piece.cellStep] = piece.symbol;
            }
        }
        return board;
    }

private:
    static int groupKey(int cell, int side) { return cell * kSides + side; }

    // Free cells before place `at` of a line (six bits, one a cell).
    static int freeBehind(uint32_t line, int at)
    {
        const uint32_t before = line & ((1u << at) - 1);
        return before != 0 ? at - 1 - (31 - __builtin_clz(before)) : at;
    }

    static int place(Position position, int piece)
    {
        return static_cast<int>((position >> (kBitsPerPlace * piece)) & kPlaceMask);
    }

    Piece pieces_[kMaxPieces];
    int count_ = 0;
    int goalPiece_ = 0;
    bool goalAtPlace_[kBoardSize] = {};
    uint64_t fixedCells_ = 0;            // bit column + 6 x row
    uint64_t fixedCellsTransposed_ = 0;  // bit row + 6 x column
    std::vector<int> fixedSymbols_;      // board indexes of the fixed blocks
    Position start_ = 0;
};

// The positions met: open addressing over a power-of-two table kept at most half full, the
// positions themselves in the slots so that a lookup touches one cache line. The table lives
// in memory the caller keeps between searches.
class SeenPositions {
public:
    explicit SeenPositions(std::vector<Position>& slots) : slots_(slots)
    {
        if (slots_.size() < kInitialSlots) {
            slots_.assign(kInitialSlots, kFree);
        } else {
            std::fill(slots_.begin(), slots_.end(), kFree);
        }
        shift_ = 64 - __builtin_ctzll(slots_.size());
    }

    // True when the position was not known (it is now).
    bool insert(Position position)
    {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t slot = slotOf(position);; slot = (slot + 1) & mask) {
            if (slots_[slot] == kFree) {
                slots_[slot] = position;
                ++count_;
                return true;
            }
            if (slots_[slot] == position) {
                return false;
            }
        }
    }

    // Fetches the position's first slot ahead of its insert.
    void prefetch(Position position) const { __builtin_prefetch(&slots_[slotOf(position)]); }

private:
    static constexpr size_t kInitialSlots = size_t(1) << 12;
    static constexpr Position kFree = ~Position(0);  // never a position: 54 bits at most

    size_t slotOf(Position position) const
    {
        // Fibonacci hashing: the product's top bits mix every place.
        return static_cast<size_t>((position * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow()
    {
        std::vector<Position> old(slots_.size() * 2, kFree);
        old.swap(slots_);
        --shift_;
        const size_t mask = slots_.size() - 1;
        for (Position position : old) {
            if (position == kFree) {
                continue;
            }
            size_t slot = slotOf(position);
            while (slots_[slot] != kFree) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = position;
        }
    }

    std::vector<Position>& slots_;
    int shift_ = 0;
    size_t count_ = 0;
};

// A position met, in the order met (which is also the queue): the position it was reached
// from and the move that led here.
struct Record {
    Position position = 0;
    uint32_t parent = kNoParent;
    uint16_t move = 0;
    uint8_t piece = kNoPiece;  // the block that moved
    uint8_t key = 0;           // its group's key in the parent's order
};

// What a search writes, kept for the thread's next search: touching fresh pages costs more
// than the search itself. Dropped after a search bigger than any puzzle needs.
struct SearchMemory {
    static constexpr size_t kKeptBytes = size_t(8) << 20;

    std::vector<Record> records;
    std::vector<Position> slots;

    void trim()
    {
        if (records.capacity() * sizeof(Record) + slots.capacity() * sizeof(Position) >
            kKeptBytes) {
            std::vector<Record>().swap(records);
            std::vector<Position>().swap(slots);
        }
    }
};

SearchResult finished(SearchStatus status, size_t statesSeen)
{
    SearchResult result;
    result.status = status;
    result.statesSeen = statesSeen;
    return result;
}

}  // namespace

SearchResult searchSolution(const std::string& board, int exitColumn, int exitRow,
                            const SearchLimits& limits)
{
    if (!boardStringToBlocks(board, nullptr, nullptr)) {
        return finished(SearchStatus::kInvalidBoard, 0);
    }
    SearchModel model;
    model.init(board, exitColumn, exitRow);
    if (model.isSolved(model.start())) {
        return finished(SearchStatus::kSolved, 1);
    }
    thread_local SearchMemory memory;
    struct TrimAfter {
        SearchMemory& memory;
        ~TrimAfter() { memory.trim(); }
    } trimAfter{memory};
    std::vector<Record>& records = memory.records;
    records.clear();
    Record first;
    first.position = model.start();
    records.push_back(first);
    SeenPositions seen(memory.slots);
    seen.insert(model.start());
    Neighbour neighbours[kMaxSuccessors];
    for (size_t next = 0; next < records.size(); ++next) {
        if (limits.cancel != nullptr && next % kCancelCheckInterval == 0 &&
            limits.cancel->load(std::memory_order_relaxed)) {
            return finished(SearchStatus::kCancelled, records.size());
        }
        const Record current = records[next];
        Arrival arrival;
        arrival.piece = current.piece;
        if (arrival.piece != kNoPiece) {
            arrival.from = model.placeBefore(current.move, arrival.piece);
            arrival.key = current.key;
        }
        const int count = model.expand(current.position, arrival, neighbours);
        for (int i = 0; i < count; ++i) {
            seen.prefetch(neighbours[i].position);
        }
        for (int i = 0; i < count; ++i) {
            const Neighbour& successor = neighbours[i];
            if (!seen.insert(successor.position)) {
                continue;
            }
            if (records.size() >= limits.maxStates) {
                return finished(SearchStatus::kStateCapReached, records.size());
            }
            Record record;
            record.position = successor.position;
            record.parent = static_cast<uint32_t>(next);
            record.move = static_cast<uint16_t>(successor.move);
            record.piece = successor.piece;
            record.key = successor.key;
            records.push_back(record);
            // Positions leave the queue in the order they were met, so the first solved one
            // met is the first one the queue would hand out: the answer is the same.
            if (successor.solved) {
                SearchResult result = finished(SearchStatus::kSolved, records.size());
                for (uint32_t at = static_cast<uint32_t>(records.size() - 1);
                     records[at].parent != kNoParent; at = records[at].parent) {
                    result.moves.push_back(records[at].move);
                }
                return result;
            }
        }
    }
    return finished(SearchStatus::kUnsolvable, records.size());
}

std::vector<MoveCode> movesInPlayOrder(const SearchResult& result)
{
    return std::vector<MoveCode>(result.moves.rbegin(), result.moves.rend());
}

std::vector<Successor> listSuccessors(const std::string& board)
{
    std::vector<Successor> list;
    if (!boardStringToBlocks(board, nullptr, nullptr)) {
        return list;
    }
    SearchModel model;
    model.init(board, -1, -1);
    Neighbour neighbours[kMaxSuccessors];
    const int count = model.expand(model.start(), Arrival(), neighbours);
    for (int i = 0; i < count; ++i) {
        list.push_back(Successor{model.boardString(neighbours[i].position), neighbours[i].move});
    }
    return list;
}
