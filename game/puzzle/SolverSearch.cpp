#include "game/puzzle/SolverSearch.h"

#include "game/puzzle/PageBlock.h"
#include "game/puzzle/SearchModel.h"
#include "game/puzzle/SeenPositions.h"

#include <algorithm>
#include <cstdint>

using namespace boardcodes;

namespace {

static constexpr uint32_t kNoParent = 0xFFFFFFFFu;
static constexpr size_t kCancelCheckInterval = 256;  // positions expanded between checks

// A position met, in the order met (which is also the queue): the position it was reached
// from and the move that led here.
struct Record {
    Position position = 0;
    uint32_t parent = kNoParent;
    uint16_t move = 0;
    uint8_t piece = Arrival::kNoPiece;  // the block that moved
    uint8_t key = 0;                    // its group's key in the parent's order
};

// What a search writes, kept for the thread's next search: asking the system for fresh pages
// costs more than most searches. A block grown past the usual size is given back after the
// search that needed it.
struct SearchMemory {
    static constexpr size_t kKeptBytes = size_t(2) << 20;  // each block
    // The table and the records of a thread's first search share one huge page: each fresh
    // page costs the first hint of a run as much as a good part of its search.
    static constexpr size_t kFirstTableBytes = SeenPositions::kInitialSlots * sizeof(Position);

    PageBlock records;
    PageBlock table;
    PageBlock spare;
    // The size the last search's table grew to, where the next one starts: clearing a table
    // costs less than growing one.
    size_t slots = 0;

    // False when memory is refused.
    bool prepare()
    {
        if (table.size() > 0 || records.size() > 0) {
            return true;
        }
        if (!table.allocate(2 * kFirstTableBytes)) {
            return false;
        }
        table.split(kFirstTableBytes, &records);
        return true;
    }

    void trim()
    {
        for (PageBlock* block : {&records, &table, &spare}) {
            if (block->size() > kKeptBytes) {
                block->release();
            }
        }
        slots = std::min(slots, table.size() / sizeof(Position));
    }
};

// Moves the first `kept` records to a block with room for `needed`; false when memory is
// refused.
// The calling thread's: kept between its searches.
SearchMemory& threadSearchMemory()
{
    thread_local SearchMemory memory;
    return memory;
}

bool growRecords(PageBlock* block, size_t kept, size_t needed)
{
    PageBlock bigger;
    if (!bigger.allocate(std::max(needed, 2 * block->size() / sizeof(Record)) * sizeof(Record))) {
        return false;
    }
    std::copy_n(static_cast<const Record*>(block->data()), kept,
                static_cast<Record*>(bigger.data()));
    block->swap(bigger);
    return true;
}

// Makes room in the records for `needed` of them, keeping the first `kept`; false when memory
// is refused.
bool reserveRecords(PageBlock* block, size_t kept, size_t needed)
{
    return block->size() >= needed * sizeof(Record) || growRecords(block, kept, needed);
}

SearchResult finished(SearchStatus status, size_t statesSeen)
{
    SearchResult result;
    result.status = status;
    result.statesSeen = statesSeen;
    return result;
}

}  // namespace

bool prepareSearchMemory()
{
    SearchMemory& memory = threadSearchMemory();
    if (!memory.prepare()) {
        return false;
    }
    // Written once a small page apart, so that every page is faulted in here, whether or not
    // the system gave the block as one huge page.
    constexpr size_t kSmallPage = 4096;
    for (PageBlock* block : {&memory.table, &memory.records}) {
        auto* bytes = static_cast<volatile char*>(block->data());
        for (size_t at = 0; at < block->size(); at += kSmallPage) {
            bytes[at] = 0;
        }
    }
    return true;
}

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
    SearchMemory& memory = threadSearchMemory();
    SeenPositions seen(&memory.table, &memory.spare);
    struct TrimAfter {
        SearchMemory& memory;
        const SeenPositions& seen;
        ~TrimAfter()
        {
            memory.slots = seen.slotCount();
            memory.trim();
        }
    } trimAfter{memory, seen};
    if (!memory.prepare() || !seen.init(memory.slots) ||
        !reserveRecords(&memory.records, 0, SearchModel::kMaxSuccessors + 1)) {
        return finished(SearchStatus::kStateCapReached, 0);
    }
    Record* records = static_cast<Record*>(memory.records.data());
    size_t size = 1;
    records[0] = Record();
    records[0].position = model.start();
    seen.insert(model.start());
    Neighbour neighbours[SearchModel::kExpandRoom];
    for (size_t next = 0; next < size; ++next) {
        if (limits.cancel != nullptr && next % kCancelCheckInterval == 0 &&
            limits.cancel->load(std::memory_order_relaxed)) {
            return finished(SearchStatus::kCancelled, size);
        }
        // Room for every successor, so that none of them waits for memory.
        if (!seen.reserve(SearchModel::kMaxSuccessors) ||
            !reserveRecords(&memory.records, size, size + SearchModel::kMaxSuccessors)) {
            return finished(SearchStatus::kStateCapReached, size);
        }
        records = static_cast<Record*>(memory.records.data());
        const Record current = records[next];
        Arrival arrival;
        arrival.piece = current.piece;
        if (arrival.piece != Arrival::kNoPiece) {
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
            if (size >= limits.maxStates) {
                return finished(SearchStatus::kStateCapReached, size);
            }
            Record& record = records[size++];
            record.position = successor.position;
            record.parent = static_cast<uint32_t>(next);
            record.move = static_cast<uint16_t>(successor.move);
            record.piece = successor.piece;
            record.key = successor.key;
            // Positions leave the queue in the order they were met, so the first solved one
            // met is the first one the queue would hand out: the answer is the same.
            if (successor.solved) {
                SearchResult result = finished(SearchStatus::kSolved, size);
                for (uint32_t at = static_cast<uint32_t>(size - 1); records[at].parent != kNoParent;
                     at = records[at].parent) {
                    result.moves.push_back(records[at].move);
                }
                return result;
            }
        }
    }
    return finished(SearchStatus::kUnsolvable, size);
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
    Neighbour neighbours[SearchModel::kExpandRoom];
    const int count = model.expand(model.start(), Arrival(), neighbours);
    for (int i = 0; i < count; ++i) {
        list.push_back(Successor{model.boardString(neighbours[i].position), neighbours[i].move});
    }
    return list;
}
