/*
 * Finds the fewest slides that bring the goal block onto the exit cell, by breadth-first search.
 * Each position is packed into two 64-bit words and stored once in StateStore, whose insertion
 * order doubles as the queue. Its parent and move arrays let the solution be traced back from the
 * goal. Expander turns one position into its successors and hands each to a sink: StoreSink queues
 * them for the search, and ListSink turns them back into board strings for listSuccessors. The
 * search stops on success, cancellation, a state cap or an empty queue, and returns moves
 * goal-first, which movesInPlayOrder reverses.
 */
#include "game/play/SolverSearch.h"

#include "game/play/PositionIndex.h"

#include <cstdint>

using namespace boardcodes;

namespace {

// Parent value of the starting position; it ends the trace-back loop.
static constexpr uint32_t kNoParent = 0xFFFFFFFFu;
// Checked when the queue index is a multiple of 256, starting with the first position.
static constexpr size_t kCancelCheckInterval = 256;  // positions expanded between checks
static constexpr size_t kInitialTableSize = 1 << 12;  // slots; a power of two
static constexpr int kBitsPerCell = 3;
// 21 cells of 3 bits fill 63 bits of low; every later cell goes into high.
static constexpr int kCellsInLowWord = 21;  // 63 bits

// A position packed to 3 bits per cell.
struct PackedBoard {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const PackedBoard& other) const
    {
        return low == other.low && high == other.high;
    }
};

// Cell symbols in packed form.
static constexpr char kSymbols[8] = {kEmpty,      kGoal,      kHorizontal2, kHorizontal3,
                                     kVertical2, kVertical3, kFixed,       kEmpty};

// Characters outside the listed block kinds, kEmpty included, pack as 0, which unpacks as kEmpty.
uint64_t symbolOf(char c)
{
    switch (c) {
        case kGoal: return 1;
        case kHorizontal2: return 2;
        case kHorizontal3: return 3;
        case kVertical2: return 4;
        case kVertical3: return 5;
        case kFixed: return 6;
        default: return 0;
    }
}

PackedBoard pack(const char* cells)
{
    PackedBoard packed;
    // Both loops run from the highest index down and shift left, so cell 0 ends in bits 0–2 of low
    // and cell 21 in bits 0–2 of high. For example, a goal at cell 1 sets bits 3–5 of low to 1.
    for (int i = kBoardCells - 1; i >= kCellsInLowWord; --i) {
        packed.high = packed.high << kBitsPerCell | symbolOf(cells[i]);
    }
    for (int i = kCellsInLowWord - 1; i >= 0; --i) {
        packed.low = packed.low << kBitsPerCell | symbolOf(cells[i]);
    }
    return packed;
}

// Writes one cell's symbol into a packed position.
void setCell(PackedBoard& packed, int index, uint64_t symbol)
{
    uint64_t& word = index < kCellsInLowWord ? packed.low : packed.high;
    const int shift = kBitsPerCell * (index < kCellsInLowWord ? index : index - kCellsInLowWord);
    // Clears the cell's three bits before or-ing the symbol in, so the symbol must fit in 3 bits.
    // For example, index 22 lands in high at shift 3.
    word = (word & ~(uint64_t(7) << shift)) | symbol << shift;
}

void unpack(const PackedBoard& packed, char* cells)
{
    uint64_t low = packed.low;
    for (int i = 0; i < kCellsInLowWord; ++i) {
        // Symbol 7 is never produced by symbolOf and reads back as kEmpty.
        cells[i] = kSymbols[low & 7];
        low >>= kBitsPerCell;
    }
    uint64_t high = packed.high;
    for (int i = kCellsInLowWord; i < kBoardCells; ++i) {
        cells[i] = kSymbols[high & 7];
        high >>= kBitsPerCell;
    }
}

struct PackedBoardHash {
    uint64_t operator()(const PackedBoard& packed) const
    {
        // Mixes both words into one 64-bit value by multiplications and xor-shifts; equal
        // positions always hash equal because only the two words are used.
        uint64_t h = packed.low * 0x9E3779B97F4A7C15ull ^ (packed.high + 0x632BE59BD9B4E019ull);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return h;
    }
};

// Every position met, in the order met (which is also the queue), with the position it was
// reached from and the move that led here.
class StateStore {
public:
    // The index starts with 4096 slots.
    StateStore() : index_(kInitialTableSize) {}

    size_t size() const { return index_.size(); }
    const PackedBoard& board(size_t i) const { return index_.at(i); }
    uint32_t parent(size_t i) const { return parents_[i]; }
    MoveCode move(size_t i) const { return moves_[i]; }

    // Adds the position unless it is known.
    void add(const PackedBoard& board, uint32_t parent, MoveCode move)
    {
        bool added = false;
        // parents_ and moves_ grow only when the index reports a new position, so entry i of each
        // belongs to the same position that board(i) returns.
        index_.insert(board, &added);
        if (added) {
            parents_.push_back(parent);
            // Move codes are narrowed to 16 bits here.
            moves_.push_back(static_cast<uint16_t>(move));
        }
    }

private:
    PositionIndex<PackedBoard, PackedBoardHash> index_;
    std::vector<uint32_t> parents_;
    std::vector<uint16_t> moves_;
};

// Generates the successors of one position; Sink::add(packed, move) receives each.
template <typename Sink>
class Expander {
public:
    Expander(Sink& sink, const char* cells, const PackedBoard& packed)
        : sink_(sink), cells_(cells), packed_(packed)
    {
    }

    // Only the first cell of a run (its top, or its left end) can bring a new successor:
    // every later anchor of the same run repeats the same slides, which the search drops.
    void run()
    {
        for (int index = 0; index < kBoardCells; ++index) {
            if (cells_[index] != kEmpty) {
                continue;
            }
            const int row = index / kBoardSize;
            const int column = index % kBoardSize;
            // For example, empty rows 2 to 4 of a column under a vertical block ending at row 1
            // give run 3 and three successors: the block slid down 1, 2 and 3 cells.
            if (row == 0 || cells_[index - kBoardSize] != kEmpty) {
                int run = 0;
                while (row + run < kBoardSize && cells_[index + run * kBoardSize] == kEmpty) {
                    ++run;
                }
                // Only a vertical block slides along a column; horizontal and fixed cells next to
                // the run are left alone.
                if (row > 0 && isVerticalChar(cells_[index - kBoardSize])) {
                    slideVertical(column, row - 1, run, +1);
                }
                if (row + run < kBoardSize && isVerticalChar(cells_[index + run * kBoardSize])) {
                    slideVertical(column, row + run, run, -1);
                }
            }
            // The same test across a row: only horizontal blocks at either end of the run slide
            // into it.
            if (column == 0 || cells_[index - 1] != kEmpty) {
                int run = 0;
                while (column + run < kBoardSize && cells_[index + run] == kEmpty) {
                    ++run;
                }
                if (column > 0 && isHorizontalChar(cells_[index - 1])) {
                    slideHorizontal(column - 1, row, run, +1);
                }
                if (column + run < kBoardSize && isHorizontalChar(cells_[index + run])) {
                    slideHorizontal(column + run, row, run, -1);
                }
            }
        }
    }

private:
    void slideVertical(int column, int nearRow, int run, int step)
    {
        slide(column + kBoardSize * nearRow, kBoardSize, run, step, step > 0 ? kMoveDown : kMoveUp);
    }

    void slideHorizontal(int nearColumn, int row, int run, int step)
    {
        slide(nearColumn + kBoardSize * row, 1, run, step, step > 0 ? kMoveRight : kMoveLeft);
    }

    // Slides the block whose cell next to the run is `near` by 1 ... run cells; stride is 1
    // along a row, 6 down a column; step +1 moves toward larger indices, -1 toward smaller.
    void slide(int near, int stride, int run, int step, int direction)
    {
        PackedBoard packed = packed_;
        const char c = cells_[near];
        const uint64_t symbol = symbolOf(c);
        const int length = blockCharLength(c);
        // far is the block's other end. For example, a two-cell vertical block on rows 0–1 of
        // column 2 moving down has near 8 and far 2, so topLeft is 2: column 2, row 0.
        int far = near - step * stride * (length - 1);
        const int topLeft = step > 0 ? far : near;
        const int column = topLeft % kBoardSize;
        const int row = topLeft / kBoardSize;
        // Each step writes the block one cell further and clears the cell it left, on the same
        // working copy, so the k-th successor is the block slid k cells. Every move code names the
        // block's starting top-left and the distance. Continuing the example, distance 1 fills 14
        // and clears 2, then distance 2 fills 20 and clears 8.
        for (int distance = 1; distance <= run; ++distance) {
            near += step * stride;
            setCell(packed, near, symbol);
            setCell(packed, far, 0);
            far += step * stride;
            sink_.add(packed, makeMoveCode(column, row, direction, distance));
        }
    }

    Sink& sink_;
    const char* cells_;
    PackedBoard packed_;  // cells_ packed
};

struct StoreSink {
    StateStore& store;
    uint32_t parent;
    void add(const PackedBoard& packed, MoveCode move)
    {
        store.add(packed, parent, move);
    }
};

struct ListSink {
    std::vector<Successor>& list;
    void add(const PackedBoard& packed, MoveCode move)
    {
        char cells[kBoardCells];
        unpack(packed, cells);
        // Each successor is unpacked to a fresh kBoardCells-character string, so callers get board
        // strings, not packed positions.
        list.push_back(Successor{std::string(cells, kBoardCells), move});
    }
};

}  // namespace

SearchResult searchSolution(const std::string& board, int exitColumn, int exitRow,
                            const SearchLimits& limits)
{
    SearchResult result;
    // A board that boardStringToBlocks rejects is reported as invalid before any search.
    if (!boardStringToBlocks(board, nullptr, nullptr)) {
        result.status = SearchStatus::kInvalidBoard;
        return result;
    }
    // An exit outside the grid makes the goal test never pass, so such a search ends only as
    // unsolvable, capped or cancelled.
    const bool exitInGrid =
        exitColumn >= 0 && exitColumn < kBoardSize && exitRow >= 0 && exitRow < kBoardSize;
    const int exitIndex = exitColumn + kBoardSize * exitRow;

    StateStore store;
    // The start has no parent; its move 0 is never read because the trace stops before it.
    store.add(pack(board.data()), kNoParent, 0);
    char cells[kBoardCells];
    for (size_t next = 0; next < store.size(); ++next) {
        if (limits.cancel != nullptr && next % kCancelCheckInterval == 0 &&
            limits.cancel->load(std::memory_order_relaxed)) {
            result.status = SearchStatus::kCancelled;
            result.statesSeen = store.size();
            return result;
        }
        unpack(store.board(next), cells);
        // The goal is tested when a position is dequeued, and positions are dequeued in the order
        // met, so the first hit has the fewest slides.
        if (exitInGrid && cells[exitIndex] == kGoal) {
            // Parent links lead back to the start, so moves are collected goal-first;
            // movesInPlayOrder gives them from the start.
            for (size_t i = next; store.parent(i) != kNoParent; i = store.parent(i)) {
                result.moves.push_back(store.move(i));
            }
            result.status = SearchStatus::kSolved;
            result.statesSeen = store.size();
            return result;
        }
        // The cap counts stored positions, not expanded ones, and is checked after the goal test.
        // Because of that the stored count can exceed maxStates by one expansion's successors.
        if (store.size() > limits.maxStates) {
            result.status = SearchStatus::kStateCapReached;
            result.statesSeen = store.size();
            return result;
        }
        // next is narrowed to 32 bits to serve as the parent of every successor this expansion
        // adds.
        StoreSink sink{store, static_cast<uint32_t>(next)};
        Expander<StoreSink>(sink, cells, store.board(next)).run();
    }
    // The queue ran dry: every reachable position was seen without the goal reaching the exit.
    result.status = SearchStatus::kUnsolvable;
    result.statesSeen = store.size();
    return result;
}

std::vector<MoveCode> movesInPlayOrder(const SearchResult& result)
{
    // Returns a reversed copy; the result itself stays goal-first.
    return std::vector<MoveCode>(result.moves.rbegin(), result.moves.rend());
}

std::vector<Successor> listSuccessors(const std::string& board)
{
    std::vector<Successor> list;
    // An invalid board gives an empty list, the same as a board with no moves.
    if (!boardStringToBlocks(board, nullptr, nullptr)) {
        return list;
    }
    ListSink sink{list};
    Expander<ListSink>(sink, board.data(), pack(board.data())).run();
    return list;
}
