// The hint as the play screen asks for it, on the puzzles whose search is slowest. A scan times
// one search of every puzzle of the committed collection (the start position, as shown, toward
// its exit; in the thread's CPU time, which other programs on the machine disturb least) and
// reports the spread; the slowest ones are then benchmarked from the request to the answer
// delivered on the main thread.
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Scheduler.h"
#include "game/puzzle/BasicSolver.h"
#include "game/puzzle/SolverSearch.h"
#include "tools/puzzletool/Collection.h"
#include "tools/puzzletool/PuzzleFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace boardcodes;

namespace {

static constexpr int kSlowestCount = 8;  // puzzles benchmarked through the solver
// The play screen makes its solver as the puzzle opens; a player asks for a hint some time
// later. The first hint waits this long after its solver was made.
static constexpr int kSettleMilliseconds = 100;

struct ScannedPuzzle {
    std::string name;   // pack and puzzle number, as the lists show them
    std::string board;  // as shown
    int exitColumn = 0;
    int exitRow = 0;
    double milliseconds = 0;
    size_t positions = 0;
    size_t moves = 0;
};

struct Scan {
    std::string error;
    std::vector<ScannedPuzzle> puzzles;  // slowest first
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void scanPack(const PackEntry& pack, const std::string& packName, Scan* scan)
{
    for (size_t i = 0; i < pack.puzzles.size(); ++i) {
        const PuzzleEntry& entry = pack.puzzles[i];
        ScannedPuzzle puzzle;
        puzzle.name = packName + " #" + std::to_string(i + 1);
        puzzle.board = transformBoardString(entry.board, entry.type);
        const size_t goal = puzzle.board.find(kGoal);
        const int goalRow = goal == std::string::npos ? 0 : static_cast<int>(goal) / kBoardSize;
        exitCellForType(entry.type, goalRow, &puzzle.exitColumn, &puzzle.exitRow);
        const double start = threadMilliseconds();
        const SearchResult result = searchSolution(puzzle.board, puzzle.exitColumn, puzzle.exitRow);
        puzzle.milliseconds = threadMilliseconds() - start;
        puzzle.positions = result.statesSeen;
        puzzle.moves = result.moves.size();
        scan->puzzles.push_back(puzzle);
    }
}

// Every puzzle searched once, on first use.
const Scan& scanCollection()
{
    static Scan scan;
    static bool done = false;
    if (done) {
        return scan;
    }
    done = true;
    Collection collection;
    if (!puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &collection, &scan.error)) {
        scan.error = "the puzzle collection cannot be read: " + scan.error;
        return scan;
    }
    for (size_t pack = 0; pack < collection.packs.size(); ++pack) {
        scanPack(collection.packs[pack], collection::packName(static_cast<int>(pack)), &scan);
    }
    scanPack(collection.daily, collection::dailyPackName(), &scan);
    std::sort(scan.puzzles.begin(), scan.puzzles.end(),
              [](const ScannedPuzzle& a, const ScannedPuzzle& b) {
                  return a.milliseconds > b.milliseconds;
              });
    if (scan.puzzles.empty()) {
        scan.error = "the collection has no puzzle";
    }
    return scan;
}

double percentile(const std::vector<ScannedPuzzle>& slowestFirst, double fraction)
{
    const size_t fromTop = static_cast<size_t>((1.0 - fraction) * slowestFirst.size());
    return slowestFirst[std::min(fromTop, slowestFirst.size() - 1)].milliseconds;
}

// The spread of one search of every puzzle: what a hint costs at the start of each puzzle.
void BM_HintScanCollection(benchmark::State& state)
{
    for (auto _ : state) {
        const Scan& scan = scanCollection();
        if (!scan.error.empty()) {
            state.SkipWithError(scan.error.c_str());
            return;
        }
    }
    const Scan& scan = scanCollection();
    state.counters["puzzles"] = static_cast<double>(scan.puzzles.size());
    state.counters["median_ms"] = percentile(scan.puzzles, 0.5);
    state.counters["p99_ms"] = percentile(scan.puzzles, 0.99);
    state.counters["max_ms"] = scan.puzzles.front().milliseconds;
    state.SetLabel("slowest: " + scan.puzzles.front().name);
}
BENCHMARK(BM_HintScanCollection)->Iterations(1)->Unit(benchmark::kMillisecond);

class Answer : public BasicSolverDelegate {
public:
    void solverDidFinish(BasicSolver* solver) override
    {
        answered = true;
        moves = solver->getResult().size();
    }
    bool answered = false;
    size_t moves = 0;
};

// One hint through a solver on its own pool, turning the main thread's queue as fast as it
// can be turned: the answer's own latency.
double askHint(engine::AsyncTaskPool* pool, engine::Scheduler* scheduler, Answer* answer,
               const ScannedPuzzle& puzzle, int settleMilliseconds = 0)
{
    BasicSolver* solver = BasicSolver::create(pool, scheduler);
    solver->retain();
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMilliseconds));
    solver->setDelegate(answer);
    answer->answered = false;
    const auto start = std::chrono::steady_clock::now();
    solver->solvePuzzle(puzzle.board, std::pair<float, float>(static_cast<float>(puzzle.exitColumn),
                                                              static_cast<float>(puzzle.exitRow)));
    while (!answer->answered) {
        scheduler->update(0.0f);
    }
    const double milliseconds = millisecondsSince(start);
    solver->setDelegate(nullptr);
    solver->release();
    return milliseconds;
}

// The hint on the n-th slowest puzzle of the scan. "first_ms" is the first hint on a fresh
// solver thread, asked as a player would, a while after the solver was made.
void BM_HintSlowestPuzzle(benchmark::State& state)
{
    const Scan& scan = scanCollection();
    if (!scan.error.empty()) {
        state.SkipWithError(scan.error.c_str());
        return;
    }
    const size_t rank = static_cast<size_t>(state.range(0));
    if (rank >= scan.puzzles.size()) {
        state.SkipWithError("the collection has fewer puzzles");
        return;
    }
    const ScannedPuzzle& puzzle = scan.puzzles[rank];
    engine::AutoreleasePool autoreleased("HintBench");
    auto* scheduler = new engine::Scheduler();
    {
        Answer answer;
        {
            engine::AsyncTaskPool fresh(scheduler);
            state.counters["first_ms"] =
                askHint(&fresh, scheduler, &answer, puzzle, kSettleMilliseconds);
        }
        engine::AsyncTaskPool pool(scheduler);
        for (auto _ : state) {
            askHint(&pool, scheduler, &answer, puzzle);
        }
        state.counters["positions"] = static_cast<double>(puzzle.positions);
        state.counters["answer_moves"] = static_cast<double>(answer.moves);
    }
    scheduler->release();
    state.SetLabel(puzzle.name);
}
BENCHMARK(BM_HintSlowestPuzzle)->DenseRange(0, kSlowestCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
