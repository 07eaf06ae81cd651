#pragma once

#include "engine/foundation/Ref.h"
#include "game/puzzle/SolverSearch.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class AsyncTaskPool;
class Scheduler;
}  // namespace engine

class BasicSolver;

// Receives the solver's answer on the main thread.
class BasicSolverDelegate {
public:
    virtual ~BasicSolverDelegate() = default;
    virtual void solverDidFinish(BasicSolver* solver) = 0;
};

// Finds a shortest solution of a board for the hint: the search runs on the task pool's solver
// worker and the answer comes back on the main thread through the delegate. A running search
// keeps the solver alive, so its owner may release it (and go) at any time: it clears the
// delegate first, and the late answer then reaches no one.
class BasicSolver : public engine::Ref {
public:
    // On the game's task pool, answering through the director's scheduler.
    static BasicSolver* create();
    // On the given pool, answering through the given scheduler (both outlive the solver).
    static BasicSolver* create(engine::AsyncTaskPool* pool, engine::Scheduler* scheduler);

    // Weak: the owner clears it before it goes.
    void setDelegate(BasicSolverDelegate* delegate) { delegate_ = delegate; }
    BasicSolverDelegate* getDelegate() const { return delegate_; }

    // Starts a search of the board string toward the exit cell (column, row; truncated to whole
    // cells) and returns at once. Refused (false) while a search runs, whose answer still
    // comes, and when the task pool refuses the search: then isSolving() is false and no
    // answer comes (the status reads cancelled).
    bool solvePuzzle(const std::string& board, const std::pair<float, float>& exitCell);
    // Stops a running search early; it then answers with no moves.
    void cancel();
    bool isSolving() const { return solving_; }

    // The last answer: MoveCodes of a shortest solution, last move first (empty when there is
    // none, when the start was solved, or when the search was cancelled or gave up).
    const std::vector<MoveCode>& getResult() const { return result_; }
    SearchStatus getStatus() const { return status_; }
    const std::string& getStart() const { return start_; }

    // The block records of a board string (for the daily puzzles, stored as board strings).
    static std::string boardStringToBlockList(const std::string& board);

    ~BasicSolver() override;

protected:
    BasicSolver() = default;
    bool init(engine::AsyncTaskPool* pool, engine::Scheduler* scheduler);

private:
    struct Job;

    void finish(const std::shared_ptr<Job>& job);

    std::vector<MoveCode> result_;
    SearchStatus status_ = SearchStatus::kUnsolvable;
    std::string start_;
    std::pair<float, float> exitCell_{0.0f, 0.0f};
    BasicSolverDelegate* delegate_ = nullptr;  // weak: the owner clears it before it goes
    engine::AsyncTaskPool* pool_ = nullptr;    // weak: outlives every solver
    engine::Scheduler* scheduler_ = nullptr;   // weak: outlives the pool
    std::shared_ptr<Job> job_;                 // the running search, shared with the worker
    bool solving_ = false;
};
