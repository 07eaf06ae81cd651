// Hostile schedules against the director's end and restart. Each row races another thread
// against the end (or a restart) at a point the row chooses, forced with gates so that every
// run takes the same turn, and compares what was heard. The director is ended through its main
// loop, as the platform ends it, over the real task pool. Run under AddressSanitizer and
// ThreadSanitizer: a row that touches what the end freed, or reads what another thread writes
// without a lock, fails there.

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/Scheduler.h"
#include "engine/runtime/Console.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeardLines.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using engine::AsyncTaskPool;
using engine::Director;
using engine::MainThreadQueue;
using TaskType = engine::AsyncTaskPool::TaskType;
using AtEnd = engine::AsyncTaskPool::AtEnd;

namespace {

using Heard = testsupport::HeardLines;

// A director with a view, as the platform makes it.
Director* startDirector()
{
    Director* director = Director::getInstance();
    director->setOpenGLView(testsupport::FakeGLView::create());
    return director;
}

// Starts a director and ends it with a worker doing its part at the last step of the end; what
// the part heard, a director made afterwards having run its frames.
std::vector<std::string> heardAtTheLastStep(const std::function<void(Heard&)>& part)
{
    Heard heard;
    testsupport::WorkerAt worker([&heard, &part] { part(heard); });
    testsupport::endWithTheWorkerAtTheLastStep(startDirector(), worker);
    return heard.lines();
}

// Restarts the director, opening the gate as the restart begins, and runs the restarted
// director's first frames; says when the restart is over.
void restartOpening(Director* director, testsupport::Gate& gate, Heard& heard)
{
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_RESET, [&gate](engine::EventCustom*) { gate.open(); });
    director->restart();
    director->mainLoop(0.0f);
    heard.add("restarted");
    director->mainLoop(0.0f);
}

// The console command that keeps a copy of every logged line from now on.
void switchDebugMessagesOn(Director* director)
{
    director->getConsole()->getCommand("debugmsg")->getSubCommand("on")->getCallback()(-1, "on");
}

const testsupport::RaceRow kEndRows[] = {
    {"a worker posts to the frames' queue as the director goes: refused and told so",
     [] {
         return heardAtTheLastStep([](Heard& heard) {
             const MainThreadQueue::State answer =
                 MainThreadQueue::frames().post([&heard] { heard.add("ran"); });
             heard.add(answer == MainThreadQueue::State::kClosed ? "refused: ending" : "other");
         });
     },
     {"refused: ending"}},
    {"a worker posts as the running scene leaves: taken, then dropped unrun by the end",
     [] {
         Heard heard;
         testsupport::WorkerAt worker([&] {
             Director* director = Director::getInstanceIfExists();
             const bool taken = director->getScheduler()->performFunctionInMainThread(
                 [&heard] { heard.add("ran"); });
             heard.add(taken ? "taken" : "refused");
         });
         testsupport::endWithAHookAsTheSceneLeaves(startDirector(), [&worker] { worker.go(); });
         testsupport::framesOfTheNextDirector();
         return heard.lines();
     },
     {"taken"}},
    {"a task that changes the disk waits behind a running one as the director ends: it runs",
     [] {
         Heard heard;
         Director* director = startDirector();
         AsyncTaskPool* pool = AsyncTaskPool::getInstance();
         // Runs until the end has stopped the pool: what waits behind it is still queued then.
         pool->enqueue(TaskType::TASK_IO, [pool] {
             while (pool->isRunning()) {
                 std::this_thread::yield();
             }
         });
         pool->enqueue(
             TaskType::TASK_IO, [&heard](void*) { heard.add("write answered"); }, nullptr,
             [&heard] { heard.add("write ran"); }, AtEnd::kFinish);
         pool->enqueue(
             TaskType::TASK_IO, [&heard](void*) { heard.add("read answered"); }, nullptr,
             [&heard] { heard.add("read ran"); }, AtEnd::kDrop);
         testsupport::endThroughTheMainLoop(director);
         testsupport::framesOfTheNextDirector();
         return heard.lines();
     },
     {"write ran"}},
    {"a worker asks for the task pool as the director goes: none is made",
     [] {
         return heardAtTheLastStep([](Heard& heard) {
             heard.add(AsyncTaskPool::getInstance() == nullptr ? "no pool" : "a pool");
         });
     },
     {"no pool"}},
    {"a restart while a task runs: its answer comes in the restarted director's first frame",
     [] {
         Heard heard;
         testsupport::Gate running;
         std::atomic<bool> started{false};
         Director* director = startDirector();
         AsyncTaskPool::getInstance()->enqueue(
             TaskType::TASK_OTHER, [&heard](void*) { heard.add("answered"); }, nullptr,
             [&running, &heard, &started] {
                 started = true;
                 running.wait();
                 heard.add("task done");
             });
         // Taken by its worker first: a task still queued that only computes is dropped.
         while (!started) {
             std::this_thread::yield();
         }
         restartOpening(director, running, heard);
         testsupport::endThroughTheMainLoop(director);
         return heard.lines();
     },
     {"task done", "restarted", "answered"}},
    {"a restart while a write waits behind a running task: written, and answered after it",
     [] {
         Heard heard;
         testsupport::Gate running;
         Director* director = startDirector();
         AsyncTaskPool* pool = AsyncTaskPool::getInstance();
         pool->enqueue(TaskType::TASK_IO, [&running] { running.wait(); });
         pool->enqueue(
             TaskType::TASK_IO, [&heard](void*) { heard.add("write answered"); }, nullptr,
             [&heard] { heard.add("write ran"); }, AtEnd::kFinish);
         restartOpening(director, running, heard);
         // The restarted director makes a pool again.
         heard.add(AsyncTaskPool::getInstance() != nullptr ? "a pool again" : "no pool");
         testsupport::endThroughTheMainLoop(director);
         return heard.lines();
     },
     {"write ran", "restarted", "write answered", "a pool again"}},
    {"the log written from a worker as the director goes",
     [] {
         Heard heard;
         testsupport::Gate logNow;
         std::thread logger([&] {
             logNow.wait();
             engine::log("EndSchedules: a line from a worker");
             heard.add("logged");
         });
         Director* director = startDirector();
         switchDebugMessagesOn(director);
         // Let go, not waited for: the line and the rest of the end race each other.
         testsupport::atTheDirectorsLastStep(director, [&logNow] { logNow.open(); });
         testsupport::endThroughTheMainLoop(director);
         logger.join();
         return heard.lines();
     },
     {"logged"}},
    {"the log written from a worker as the console's forwarding is switched on",
     [] {
         Heard heard;
         testsupport::Gate logNow;
         Director* director = startDirector();
         std::thread logger([&] {
             logNow.wait();
             engine::log("EndSchedules: a line from a worker");
             heard.add("logged");
         });
         logNow.open();
         // Not waited for: the switch and the line race each other.
         switchDebugMessagesOn(director);
         logger.join();
         heard.add(director->getConsole()->isForwardingDebugMessages() ? "forwarding" : "off");
         testsupport::endThroughTheMainLoop(director);
         return heard.lines();
     },
     {"logged", "forwarding"}},
};

class EndSchedules : public ::testing::TestWithParam<testsupport::RaceRow> {};

TEST_P(EndSchedules, NothingFreedIsTouchedAndEveryAnswerIsRunOnceOrMoot)
{
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EndSchedules, ::testing::ValuesIn(kEndRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace
