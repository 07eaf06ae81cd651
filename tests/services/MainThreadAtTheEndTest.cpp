// The game's main-thread queue used from another thread, raced against the director's frames
// and its end. Each row hands a function over from a worker at a point the row chooses, forced
// with gates so that every run takes the same turn, and compares what was heard. The director
// is ended through its main loop, as the platform ends it. Run under AddressSanitizer and
// ThreadSanitizer.

#include "engine/foundation/Director.h"
#include "game/services/MainThread.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/HeardLines.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::HeardLines;

// A worker hands over a function that says on which thread it ran, and says what it was told.
std::function<void()> handOver(HeardLines* heard, std::thread::id frames)
{
    return [heard, frames] {
        const bool taken = performInMainThread([heard, frames] {
            heard->add(std::this_thread::get_id() == frames ? "ran on the frames' thread"
                                                            : "ran on the worker");
        });
        heard->add(taken ? "taken" : "refused");
    };
}

const testsupport::RaceRow kMainThreadRows[] = {
    {"a worker hands over while a director runs frames: it runs in the next frame",
     [] {
         HeardLines heard;
         testsupport::WorkerAt worker(handOver(&heard, std::this_thread::get_id()));
         engine::Director* director = engine::Director::getInstance();
         worker.go();
         heard.add("frame");
         director->mainLoop(0.0f);
         testsupport::endThroughTheMainLoop(director);
         return heard.lines();
     },
     {"taken", "frame", "ran on the frames' thread"}},
    {"a worker hands over with no director: it runs at once, on the worker",
     [] {
         HeardLines heard;
         testsupport::WorkerAt worker(handOver(&heard, std::this_thread::get_id()));
         worker.go();
         return heard.lines();
     },
     {"ran on the worker", "taken"}},
    {"a worker hands over as the running scene leaves in the end: taken, then dropped unrun",
     [] {
         HeardLines heard;
         testsupport::WorkerAt worker(handOver(&heard, std::this_thread::get_id()));
         testsupport::endWithAHookAsTheSceneLeaves(engine::Director::getInstance(),
                                                   [&worker] { worker.go(); });
         testsupport::framesOfTheNextDirector();
         return heard.lines();
     },
     {"taken"}},
    {"a worker hands over once the director has gone: it runs at once, on the worker",
     [] {
         HeardLines heard;
         testsupport::WorkerAt worker(handOver(&heard, std::this_thread::get_id()));
         testsupport::endThroughTheMainLoop(engine::Director::getInstance());
         worker.go();
         return heard.lines();
     },
     {"ran on the worker", "taken"}},
};

// A worker hands a function over at the last step of the end, once the director has let go of
// its scheduler, and is joined there: the function is moot, and nothing freed is touched.
TEST(MainThreadAtTheEnd, AFunctionHandedOverAsTheDirectorGoesIsMoot)
{
    HeardLines heard;
    testsupport::WorkerAt worker(
        [&heard] { performInMainThread([&heard] { heard.add("ran"); }); });
    testsupport::endWithTheWorkerAtTheLastStep(engine::Director::getInstance(), worker);
    EXPECT_TRUE(heard.lines().empty());
}

class MainThreadSchedules : public ::testing::TestWithParam<testsupport::RaceRow> {};

TEST_P(MainThreadSchedules, EachFunctionRunsOnceOrIsRefusedAndSaidSo)
{
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MainThreadSchedules, ::testing::ValuesIn(kMainThreadRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace
