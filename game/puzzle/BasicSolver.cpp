#include "game/puzzle/BasicSolver.h"

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"

#include <atomic>
#include <new>

// What the worker reads and writes: copied in before the search, read back on the main
// thread after it.
struct BasicSolver::Job {
    std::string board;
    int exitColumn = 0;
    int exitRow = 0;
    std::atomic<bool> cancel{false};
    SearchResult result;
};

BasicSolver* BasicSolver::create()
{
    engine::Director* director = engine::Director::getInstance();
    return create(engine::AsyncTaskPool::getInstance(),
                  director != nullptr ? director->getScheduler() : nullptr);
}

BasicSolver* BasicSolver::create(engine::AsyncTaskPool* pool, engine::Scheduler* scheduler)
{
    auto* solver = new (std::nothrow) BasicSolver();
    if (solver != nullptr && solver->init(pool, scheduler)) {
        solver->autorelease();
        return solver;
    }
    delete solver;
    return nullptr;
}

bool BasicSolver::init(engine::AsyncTaskPool* pool, engine::Scheduler* scheduler)
{
    if (pool == nullptr || scheduler == nullptr) {
        engine::log("BasicSolver::init: no task pool or scheduler");
        return false;
    }
    pool_ = pool;
    scheduler_ = scheduler;
    // A solver is made as its puzzle opens, well before a hint is asked: the worker gets the
    // search's memory meanwhile, and the first hint does not wait for it.
    pool_->enqueue(engine::AsyncTaskPool::TaskType::TASK_OTHER, [] { prepareSearchMemory(); });
    return true;
}

BasicSolver::~BasicSolver()
{
    if (job_ != nullptr) {
        job_->cancel = true;
    }
}

bool BasicSolver::solvePuzzle(const std::string& board, const std::pair<float, float>& exitCell)
{
    if (solving_) {
        engine::log("BasicSolver::solvePuzzle: a search is still running; %s refused",
                    board.c_str());
        return false;
    }
    result_.clear();
    status_ = SearchStatus::kUnsolvable;
    exitCell_ = exitCell;
    start_ = board;
    auto job = std::make_shared<Job>();
    job->board = board;
    job->exitColumn = static_cast<int>(exitCell.first);
    job->exitRow = static_cast<int>(exitCell.second);
    job_ = job;
    solving_ = true;
    // The running search holds one reference, dropped on the main thread once it has answered.
    retain();
    engine::Scheduler* scheduler = scheduler_;
    const bool queued = pool_->enqueue(
        engine::AsyncTaskPool::TaskType::TASK_OTHER, [this, job, scheduler]() {
            SearchLimits limits;
            limits.cancel = &job->cancel;
            job->result = searchSolution(job->board, job->exitColumn, job->exitRow, limits);
            scheduler->performFunctionInMainThread([this, job]() { finish(job); });
            engine::log("Solver thread is exiting");
        });
    if (!queued) {
        // No answer will come: the search never started.
        engine::log("BasicSolver::solvePuzzle: the task pool refused the search of %s",
                    board.c_str());
        job_.reset();
        solving_ = false;
        status_ = SearchStatus::kCancelled;
        release();
        return false;
    }
    return true;
}

void BasicSolver::cancel()
{
    if (job_ != nullptr) {
        job_->cancel = true;
    }
}

void BasicSolver::finish(const std::shared_ptr<Job>& job)
{
    job_.reset();
    solving_ = false;
    status_ = job->result.status;
    result_ = std::move(job->result.moves);
    if (status_ == SearchStatus::kStateCapReached) {
        engine::log("BasicSolver: gave up after %zu positions", job->result.statesSeen);
    }
    if (delegate_ != nullptr) {
        delegate_->solverDidFinish(this);
    }
    release();
}

std::string BasicSolver::boardStringToBlockList(const std::string& board)
{
    return boardcodes::boardStringToBlockRecords(board);
}
