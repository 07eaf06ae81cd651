#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST_F(AsyncTaskPoolTest, EmptyTaskIsRefused)
{
    AsyncTaskPool pool(scheduler);
    testsupport::LogCapture capture;
    pool.enqueue(TaskType::TASK_IO, AsyncTaskPool::Task());
    pool.enqueue(TaskType::TASK_MAX_TYPE, [] {});
    EXPECT_EQ(capture.count("the task is empty"), 1);
    EXPECT_EQ(capture.count("no worker for task type 3"), 1);
}

}  // namespace
