// The hint as the play screen asks for it: from the request to the first move of the answer
// delivered on the main thread, on the hardest puzzle of the collection (the most moves).
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Scheduler.h"
#include "game/play/BasicSolver.h"
#include "tools/puzzletool/Collection.h"
#include "tools/puzzletool/PuzzleFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The puzzle with the most moves over every pack, the fixed-block pack included.
const PuzzleEntry* hardestPuzzle(const Collection& collection)
{
    const PuzzleEntry* hardest = nullptr;
    auto consider = [&hardest](const PackEntry& pack) {
        for (const PuzzleEntry& puzzle : pack.puzzles) {
            if (hardest == nullptr || puzzle.moves > hardest->moves) {
                hardest = &puzzle;
            }
        }
    };
    for (const PackEntry& pack : collection.packs) {
        consider(pack);
    }
    consider(collection.daily);
    return hardest;
}

class FirstMove : public BasicSolverDelegate {
public:
    void solverDidFinish(BasicSolver* solver) override
    {
        answered = true;
        moves = solver->getResult().size();
    }
    bool answered = false;
    size_t moves = 0;
};

void BM_HintFirstMoveHardestPuzzle(benchmark::State& state)
{
    Collection collection;
    std::string error;
    if (!puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &collection, &error)) {
        state.SkipWithError(("the puzzle collection cannot be read: " + error).c_str());
        return;
    }
    const PuzzleEntry* puzzle = hardestPuzzle(collection);
    if (puzzle == nullptr) {
        state.SkipWithError("the collection has no puzzle");
        return;
    }
    engine::AutoreleasePool autoreleased("HintBench");
    auto* scheduler = new engine::Scheduler();
    {
        engine::AsyncTaskPool pool(scheduler);
        BasicSolver* solver = BasicSolver::create(&pool, scheduler);
        solver->retain();
        FirstMove delegate;
        solver->setDelegate(&delegate);
        const std::pair<float, float> exit(5.0f, static_cast<float>(collection::kGoalRow));
        for (auto _ : state) {
            delegate.answered = false;
            solver->solvePuzzle(puzzle->board, exit);
            // The main thread's queue, turned as fast as it can be: the answer's own latency.
            while (!delegate.answered) {
                scheduler->update(0.0f);
            }
        }
        state.counters["puzzle_moves"] = puzzle->moves;
        state.counters["answer_moves"] = static_cast<double>(delegate.moves);
        solver->setDelegate(nullptr);
        solver->release();
    }
    scheduler->release();
}
BENCHMARK(BM_HintFirstMoveHardestPuzzle)->Unit(benchmark::kMillisecond);

}  // namespace
