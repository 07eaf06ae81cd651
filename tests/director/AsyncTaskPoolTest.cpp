#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadStarts.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

using TaskType = AsyncTaskPool::TaskType;

using testsupport::Gate;
using testsupport::tickUntil;

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }
    Scheduler* scheduler = nullptr;
};

TEST_F(AsyncTaskPoolTest, TasksOfOneTypeRunInOrderAndOthersDoNotWait)
{
    AsyncTaskPool pool(scheduler);
    ASSERT_TRUE(pool.isRunning());
    Gate gate;
    std::mutex mutex;
    std::vector<std::string> ran;
    auto note = [&](const char* name) {
        std::lock_guard<std::mutex> lock(mutex);
        ran.push_back(name);
    };
    pool.enqueue(TaskType::TASK_OTHER, [&] {
        gate.wait();
        note("solver1");
    });
    pool.enqueue(TaskType::TASK_OTHER, [&] { note("solver2"); });
    std::atomic<bool> ioDone{false};
    pool.enqueue(TaskType::TASK_IO, [&] {
        note("io");
        ioDone = true;
    });
    while (!ioDone) {
        std::this_thread::yield();
    }
    gate.open();
    std::vector<std::string> callbacks;
    pool.enqueue(TaskType::TASK_OTHER, [&callbacks](void*) { callbacks.push_back("done"); },
                 nullptr, [&] { note("solver3"); });
    ASSERT_TRUE(tickUntil(*scheduler, [&] { return !callbacks.empty(); }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"io", "solver1", "solver2", "solver3"}));
}

TEST_F(AsyncTaskPoolTest, CallbackRunsOnTheMainThreadAtTheNextTick)
{
    AsyncTaskPool pool(scheduler);
    std::atomic<bool> taskDone{false};
    std::thread::id callbackThread;
    int argument = 7;
    int seen = 0;
    pool.enqueue(
        TaskType::TASK_IO,
        [&](void* param) {
            callbackThread = std::this_thread::get_id();
            seen = *static_cast<int*>(param);
        },
        &argument, [&] { taskDone = true; });
    while (!taskDone) {
        std::this_thread::yield();
    }
    // The task has returned, but nothing reaches the main thread before a tick.
    EXPECT_EQ(seen, 0);
    ASSERT_TRUE(tickUntil(*scheduler, [&] { return seen != 0; }));
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(AsyncTaskPoolTest, ShutdownWaitsForTheRunningTaskAndDropsTheQueue)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> dropped{0};
    {
        AsyncTaskPool pool(scheduler);
        pool.enqueue(TaskType::TASK_OTHER, [&] {
            started = true;
            // Long enough for the destructor to mark the worker stopping and clear its queue
            // while this task still runs, even on a loaded machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            finished = true;
        });
        pool.enqueue(TaskType::TASK_OTHER, [&] { ++dropped; });
        while (!started) {
            std::this_thread::yield();
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(dropped, 0);
    // The finished task's callback was still handed to the scheduler.
    scheduler->update(0.0f);
}

// A task still running while the pool is destroyed asks it for more work (a solver that saves
// its result as the director ends). The pool must not start workers again on its way out:
// whatever they took would be dropped with them, callback and all, though it was accepted.
// Every type refuses, so the caller knows to take its own way.
TEST_F(AsyncTaskPoolTest, APoolOnItsWayOutRefusesWork)
{
    auto* pool = new AsyncTaskPool(scheduler);
    std::vector<bool> accepted;
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    std::atomic<bool> asked{false};
    pool->enqueue(TaskType::TASK_OTHER, [&] {
        started = true;
        // The destructor joins this worker, so the pool lives until the task returns.
        while (pool->isRunning()) {
            std::this_thread::yield();
        }
        for (TaskType type : {TaskType::TASK_IO, TaskType::TASK_NETWORK, TaskType::TASK_OTHER}) {
            accepted.push_back(pool->enqueue(type, [&ran] { ++ran; }));
        }
        asked = true;
    });
    // Taken by its worker first: a task still queued would be dropped with the queue.
    while (!started) {
        std::this_thread::yield();
    }
    delete pool;
    ASSERT_TRUE(asked);
    EXPECT_EQ(accepted, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(ran, 0);
}

TEST_F(AsyncTaskPoolTest, EmptyTaskIsRefused)
{
    AsyncTaskPool pool(scheduler);
    testsupport::LogCapture capture;
    EXPECT_FALSE(pool.enqueue(TaskType::TASK_IO, AsyncTaskPool::Task()));
    EXPECT_FALSE(pool.enqueue(TaskType::TASK_MAX_TYPE, [] {}));
    EXPECT_EQ(capture.count("the task is empty"), 1);
    EXPECT_EQ(capture.count("no worker for task type 3"), 1);
    EXPECT_TRUE(pool.enqueue(TaskType::TASK_IO, [] {}));
}

// Thread starts fail for a while (the system is short of memory or threads); the pool that
// was built meanwhile must not refuse work for the rest of the run. Each use tries to start
// the workers again, and once they start every type runs.
TEST_F(AsyncTaskPoolTest, APoolWhoseWorkersCouldNotStartStartsThemAtItsNextUse)
{
    std::unique_ptr<AsyncTaskPool> pool;
    {
        testsupport::ThreadsCannotStart noThreads;
        pool = std::make_unique<AsyncTaskPool>(scheduler);
        ASSERT_FALSE(pool->isRunning());
        EXPECT_FALSE(pool->enqueue(TaskType::TASK_IO, [] {}));
        EXPECT_FALSE(pool->isRunning());
    }
    std::vector<int> answered;
    for (TaskType type : {TaskType::TASK_IO, TaskType::TASK_NETWORK, TaskType::TASK_OTHER}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_TRUE(pool->enqueue(
            type, [&answered, type](void*) { answered.push_back(static_cast<int>(type)); },
            nullptr, [] {}));
        EXPECT_TRUE(pool->isRunning());
    }
    ASSERT_TRUE(tickUntil(*scheduler, [&] { return answered.size() == 3; }));
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2}));
}

// The process's address space in use, in bytes (0 when /proc cannot tell).
size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// What the child of the next case found, one bit per fault.
enum PartialPoolFault {
    kKeptRunning = 1,
    kTookATask = 2,
    kRanATask = 4,
    kFailedElsewhere = 8,
};

// Caps the address space so that the first worker's stack fits and the second's does not,
// builds a pool and answers what went wrong as PartialPoolFault bits. Only for a child
// process: the cap stays.
int buildPartialPool(Scheduler* scheduler)
{
    constexpr size_t kStackBytes = size_t{256} << 20;
    // A runtime may start threads of its own beside a process's first one (ThreadSanitizer
    // starts its background thread then, with the default stack set below): a first thread
    // started and joined before the measure leaves only the pool's workers to fit the cap.
    std::thread([] {}).join();
    pthread_attr_t attributes;
    pthread_getattr_default_np(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
    const rlim_t cap = addressSpaceInUse() + kStackBytes + kStackBytes / 2;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);

    int faults = 0;
    std::atomic<bool> ran{false};
    {
        testsupport::LogCapture capture;
        AsyncTaskPool pool(scheduler);
        faults |= pool.isRunning() ? kKeptRunning : 0;
        faults |= capture.count("cannot start worker 1") == 1 ? 0 : kFailedElsewhere;
        // Each use tries the workers again, and the cap makes the second fail again.
        for (TaskType type : {TaskType::TASK_IO, TaskType::TASK_OTHER}) {
            faults |= pool.enqueue(type, [&ran] { ran = true; }) ? kTookATask : 0;
        }
        faults |= pool.isRunning() ? kKeptRunning : 0;
    }
    faults |= ran ? kRanATask : 0;
    return faults;
}

// The first worker starts; the second finds no address space left for its stack. A pool that
// kept the first would run file tasks and silently drop solver tasks, whose callers then wait
// for ever: every type is refused instead, and the caller hears it. Run in a child process,
// whose address space may be capped without touching the test program.
TEST_F(AsyncTaskPoolTest, AWorkerThatCannotStartTakesTheStartedOnesDown)
{
    EXPECT_EXIT(std::_Exit(buildPartialPool(scheduler)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
