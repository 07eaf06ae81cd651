// Work that another thread hands to the main thread while the director ends. The director is
// ended through its main loop, as the platform ends it; the worker hands its function over at
// the last step of the end, after the director has let go of its scheduler, and is joined
// there, so the race comes out the same way in every run. What it hands over then is moot: it
// never runs, neither in the end nor in a director made afterwards, and nothing it touches is
// freed under it (under AddressSanitizer a row that writes into the freed scheduler fails).

#include "engine/audio/AudioNotifications.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

struct HandOverRow {
    const char* name;
    // Hands the function to the main thread the way one caller does, from a worker.
    std::function<void(std::function<void()>)> handOver;
};

const HandOverRow kHandOverRows[] = {
    {"a caller's function through the director's scheduler",
     [](std::function<void()> function) {
         if (engine::Director* director = engine::Director::getInstanceIfExists()) {
             director->getScheduler()->performFunctionInMainThread(std::move(function));
         }
     }},
    {"an audio notice from the audio's own thread",
     [](std::function<void()> function) {
         engine::audio::performOnFramesThreadIfRunning(std::move(function));
     }},
};

class HandOverAtTheEnd : public ::testing::TestWithParam<HandOverRow> {};

TEST_P(HandOverAtTheEnd, IsMootAndTouchesNothingFreed)
{
    std::atomic<int> ran{0};
    testsupport::WorkerAt worker([&] { GetParam().handOver([&ran] { ++ran; }); });
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(testsupport::FakeGLView::create());
    testsupport::endWithTheWorkerAtTheLastStep(director, worker);
    // Neither the end nor a director made afterwards runs what the ended one never took.
    EXPECT_EQ(0, ran.load());
}

INSTANTIATE_TEST_SUITE_P(Rows, HandOverAtTheEnd, ::testing::ValuesIn(kHandOverRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace
