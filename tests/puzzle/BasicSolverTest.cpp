#include "game/puzzle/BasicSolver.h"

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadStarts.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace boardcodes;
using engine::AsyncTaskPool;

namespace {

const std::string kBoard = std::string("......") + "....B." + "..XXB." + "......" + "......" +
                           "......";

class RecordingDelegate : public BasicSolverDelegate {
public:
    void solverDidFinish(BasicSolver* solver) override
    {
        ++calls;
        moves = solver->getResult();
        status = solver->getStatus();
    }
    int calls = 0;
    std::vector<MoveCode> moves;
    SearchStatus status = SearchStatus::kInvalidBoard;
};

// Keeps the solver worker busy until opened, so that what happens before the search starts
// is under the test's control.
class Gate {
public:
    void block(AsyncTaskPool& pool)
    {
        pool.enqueue(AsyncTaskPool::TaskType::TASK_OTHER, [this]() { gate_.wait(); });
    }
    void open() { gate_.open(); }

private:
    testsupport::Gate gate_;
};

class BasicSolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler = new engine::Scheduler();
        pool = std::make_unique<AsyncTaskPool>(scheduler);
    }
    void TearDown() override
    {
        pool.reset();
        scheduler->release();
    }

    // Runs the main thread's queue until the condition holds (bounded, so a broken solver
    // fails instead of hanging).
    template <typename Predicate>
    bool tickUntil(Predicate done)
    {
        return testsupport::tickUntil(*scheduler, done, std::chrono::milliseconds(1));
    }

    engine::AutoreleasePool autoreleased{"BasicSolverTest"};
    engine::Scheduler* scheduler = nullptr;
    std::unique_ptr<AsyncTaskPool> pool;
};

}  // namespace

TEST_F(BasicSolverTest, AnswersOnTheMainThroughTheDelegate)
{
    BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
    ASSERT_NE(solver, nullptr);
    RecordingDelegate delegate;
    solver->setDelegate(&delegate);
    ASSERT_TRUE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    EXPECT_TRUE(solver->isSolving());
    EXPECT_EQ(delegate.calls, 0);  // never before the main thread's next tick
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 0; }));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_FALSE(solver->isSolving());
    EXPECT_EQ(delegate.status, SearchStatus::kSolved);
    EXPECT_EQ(delegate.moves, searchSolution(kBoard, 5, 2).moves);
    EXPECT_EQ(solver->getStart(), kBoard);

    // A fresh request clears the last answer; a solved start answers with no moves.
    const std::string solved = std::string(12, '.') + "....XX" + std::string(18, '.');
    ASSERT_TRUE(solver->solvePuzzle(solved, {5.9f, 2.2f}));
    EXPECT_TRUE(solver->getResult().empty());
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 1; }));
    EXPECT_EQ(delegate.status, SearchStatus::kSolved);
    EXPECT_TRUE(delegate.moves.empty());
}

TEST_F(BasicSolverTest, SecondRequestWhileSearchingIsRefused)
{
    BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
    RecordingDelegate delegate;
    solver->setDelegate(&delegate);
    testsupport::LogCapture log;
    ASSERT_TRUE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    EXPECT_FALSE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    EXPECT_EQ(log.count("BasicSolver::solvePuzzle: a search is still running"), 1);
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 0; }));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.moves.size(), 2u);
}

TEST_F(BasicSolverTest, CancelAnswersNoSolution)
{
    BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
    RecordingDelegate delegate;
    solver->setDelegate(&delegate);
    Gate gate;
    gate.block(*pool);
    ASSERT_TRUE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    solver->cancel();
    gate.open();
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 0; }));
    EXPECT_EQ(delegate.status, SearchStatus::kCancelled);
    EXPECT_TRUE(delegate.moves.empty());
}

TEST_F(BasicSolverTest, OwnerMayGoWhileTheSearchRuns)
{
    testsupport::LogCapture log;
    RecordingDelegate delegate;
    Gate gate;
    gate.block(*pool);
    {
        BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
        solver->retain();  // the owner's reference
        autoreleased.clear();
        solver->setDelegate(&delegate);
        ASSERT_TRUE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
        // The owner's teardown: forget the delegate, stop the search, let go.
        solver->setDelegate(nullptr);
        solver->cancel();
        solver->release();
    }
    gate.open();
    ASSERT_TRUE(tickUntil([&] { return log.contains("Solver thread is exiting"); }));
    scheduler->update(0.0f);  // the late answer runs, reaches no one, and frees the solver
    EXPECT_EQ(delegate.calls, 0);
}

TEST_F(BasicSolverTest, BadBoardAnswersNoSolution)
{
    BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
    RecordingDelegate delegate;
    solver->setDelegate(&delegate);
    ASSERT_TRUE(solver->solvePuzzle("XX.", {5.0f, 2.0f}));
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 0; }));
    EXPECT_EQ(delegate.status, SearchStatus::kInvalidBoard);
    EXPECT_TRUE(delegate.moves.empty());
}

TEST_F(BasicSolverTest, SearchThePoolRefusesIsAnsweredAtOnceAndALaterOneRuns)
{
    // A pool whose workers cannot start refuses the search: the caller hears it now,
    // instead of waiting for an answer that never comes, and the solver is not kept alive.
    auto noThreads = std::make_unique<testsupport::ThreadsCannotStart>();
    pool = std::make_unique<AsyncTaskPool>(scheduler);
    ASSERT_FALSE(pool->isRunning());
    BasicSolver* solver = BasicSolver::create(pool.get(), scheduler);
    ASSERT_NE(solver, nullptr);
    RecordingDelegate delegate;
    solver->setDelegate(&delegate);
    const unsigned int references = solver->getReferenceCount();
    EXPECT_FALSE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    EXPECT_FALSE(solver->isSolving());
    EXPECT_EQ(solver->getStatus(), SearchStatus::kCancelled);
    EXPECT_TRUE(solver->getResult().empty());
    EXPECT_EQ(solver->getReferenceCount(), references);
    scheduler->update(0.0f);
    EXPECT_EQ(delegate.calls, 0);
    // Nothing stays half started: the next request is refused the same way.
    EXPECT_FALSE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    EXPECT_FALSE(solver->isSolving());

    // Threads can start again: the same solver's next search starts the workers and is solved.
    noThreads.reset();
    ASSERT_TRUE(solver->solvePuzzle(kBoard, {5.0f, 2.0f}));
    ASSERT_TRUE(tickUntil([&] { return delegate.calls > 0; }));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.status, SearchStatus::kSolved);
    EXPECT_FALSE(delegate.moves.empty());
}

TEST(BasicSolver, BoardStringToBlockList)
{
    const std::string board = std::string("..C...") + "..C..." + "XXC..." + std::string(18, '.');
    EXPECT_EQ(BasicSolver::boardStringToBlockList(board), "2,0,0,0,3 0,2,1,1,2 ");
}
