/*
 * Compares two solvers, searchSolution and ReferenceSolver::solve, on the last puzzles of the
 * Expert pack of the committed collection, each called with exit 5, 2. The boards are read once
 * into a function-static list that all three benchmarks share; an empty list makes each benchmark
 * skip. searchVersusReference times both solvers within the same iterations to report how many
 * times faster the first is.
 */
#include "game/puzzle/ReferenceSolver.h"
#include "game/puzzle/SolverSearch.h"
#include "tools/puzzletool/PuzzleFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace boardcodes;

namespace {

static constexpr size_t kHardestCount = 5;  // puzzles benchmarked

// The hardest puzzles of the committed collection (the end of the Expert pack).
const std::vector<std::string>& hardestBoards()
{
    static std::vector<std::string> boards;
    // An empty list means not yet read, so a failed read is tried again on each call and still
    // returns an empty list.
    if (boards.empty()) {
        Collection collection;
        std::string error;
        if (!puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &collection, &error)) {
            return boards;
        }
        const auto& expert = collection.packs[collection::kExpertPack].puzzles;
        // The start index is size minus min(size, 5): 12 puzzles start at 7, and 3 puzzles start
        // at 0 without unsigned underflow.
        for (size_t i = expert.size() - std::min(expert.size(), kHardestCount); i < expert.size();
             ++i) {
            boards.push_back(expert[i].board);
        }
    }
    return boards;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The boards, or none after marking the run as skipped.
const std::vector<std::string>& boardsFor(benchmark::State& state)
{
    const auto& boards = hardestBoards();
    if (boards.empty()) {
        // After SkipWithError the caller's benchmark loop runs no iterations, so the empty list is
        // never searched.
        state.SkipWithError("the committed puzzle collection cannot be read");
    }
    return boards;
}

void searchAll(benchmark::State& state)
{
    const auto& boards = boardsFor(state);
    for (auto _ : state) {
        for (const std::string& b : boards) {
            benchmark::DoNotOptimize(searchSolution(b, 5, 2).moves.size());
        }
    }
}

void referenceAll(benchmark::State& state)
{
    const auto& boards = boardsFor(state);
    for (auto _ : state) {
        for (const std::string& b : boards) {
            benchmark::DoNotOptimize(ReferenceSolver::solve(b, 5, 2).size());
        }
    }
}

// Both searches on the same boards in one run; "ratio" is how many times faster the packed
// search is.
void searchVersusReference(benchmark::State& state)
{
    const auto& boards = boardsFor(state);
    double fast = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        for (const std::string& b : boards) {
            // Each board is timed separately for both solvers, so any drift in machine load falls
            // on both sums alike.
            fast += secondsOf([&] { benchmark::DoNotOptimize(searchSolution(b, 5, 2).moves.size()); });
            plain += secondsOf([&] { benchmark::DoNotOptimize(ReferenceSolver::solve(b, 5, 2).size()); });
        }
    }
    // For example, 2.0 s of reference time against 0.5 s of search gives a ratio of 4; zero search
    // time reports 0 instead of dividing by it.
    state.counters["ratio"] = fast > 0.0 ? plain / fast : 0.0;
}

}  // namespace

BENCHMARK(searchAll)->Unit(benchmark::kMillisecond);
BENCHMARK(referenceAll)->Unit(benchmark::kMillisecond);
// Two fixed iterations keep this slow comparison short.
BENCHMARK(searchVersusReference)->Unit(benchmark::kMillisecond)->Iterations(2);
