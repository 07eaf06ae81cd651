#include "engine/platform/linux/DirectorCaller.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/SelfReplacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A clock that only moves when the driver waits, and lets a test act between waits.
class FakeHost : public FrameHost {
public:
    double time = 100.0;
    std::vector<double> waits;
    std::function<void()> onWait;
    std::atomic<int> wakes{0};

    void wake() override { ++wakes; }

    double now() override { return time; }
    void waitEvents(double seconds) override
    {
        waits.push_back(seconds);
        time += seconds;
        if (onWait) {
            onWait();
        }
    }
};

struct DriverFixture : testing::Test {
    DirectorCaller* caller = nullptr;
    FakeHost host;
    std::vector<float> dts;
    std::vector<double> frameTimes;  // host time of each frame

    void SetUp() override
    {
        caller = DirectorCaller::sharedDirectorCaller();
        caller->setHost(&host);
        caller->setFrameFunction([this](float dt) {
            dts.push_back(dt);
            frameTimes.push_back(host.time);
            if (stopAfter > 0 && static_cast<int>(dts.size()) >= stopAfter) {
                caller->quit();
            }
            if (onFrame) {
                onFrame();
            }
        });
    }
    void TearDown() override { DirectorCaller::destroy(); }

    int stopAfter = 0;
    std::function<void()> onFrame;
};

}  // namespace

TEST(DirectorCaller, IntervalsTruncateToDisplayRefreshesAndNeverReachZero)
{
    struct Case {
        double seconds;
        int refreshes;
    };
    // Truncated toward zero: a frame interval between two refresh counts runs at the faster.
    const Case cases[] = {{1.0 / 60, 1},
                          {static_cast<float>(1.0 / 60), 1},
                          {1.0 / 40, 1},
                          {static_cast<float>(1.0 / 40), 1},
                          {1.0 / 30, 2},
                          {static_cast<float>(1.0 / 30), 2},
                          {0.049, 2},
                          {0.05, 3},
                          {0.25, 15},
                          {static_cast<float>(0.25), 15},
                          {0.0, 1},
                          {1.0 / 240, 1},
                          {-1.0, 1},
                          {1e9, 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(c.refreshes, DirectorCaller::intervalForSeconds(c.seconds));
    }
}

TEST_F(DriverFixture, FramesComeAtTheIntervalWithItsDelta)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    stopAfter = 3;
    caller->run();
    ASSERT_EQ(3u, dts.size());
    for (float dt : dts) {
        EXPECT_NEAR(1.0 / 60, dt, 1e-6);
    }
    // The first frame runs at once; the driver waited for each later one and never spun.
    EXPECT_EQ(2u, host.waits.size());

    // Paused: a quarter second between frames.
    dts.clear();
    caller->setAnimationInterval(0.25);
    stopAfter = 2;
    caller->run();
    ASSERT_EQ(2u, dts.size());
    EXPECT_NEAR(0.25, dts[1], 1e-6);
}

// The very first frame after the loop starts, with no activation before it, sees one interval;
// the clock's own reading (100 s here) is no delta.
TEST_F(DriverFixture, TheFirstFrameSeesOneInterval)
{
    for (double seconds : {1.0 / 60, 1.0 / 30}) {
        SCOPED_TRACE(seconds);
        DirectorCaller::destroy();
        SetUp();
        dts.clear();
        caller->setAnimationInterval(seconds);
        stopAfter = 1;
        caller->run();
        ASSERT_EQ(1u, dts.size());
        EXPECT_NEAR(seconds, dts[0], 1e-6);
    }
}

TEST_F(DriverFixture, LateFramesReportTheRealDelta)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    stopAfter = 3;
    // The second frame takes 50 ms to draw.
    onFrame = [this] {
        if (dts.size() == 1) {
            host.time += 0.05;
        }
    };
    caller->run();
    ASSERT_EQ(3u, dts.size());
    EXPECT_NEAR(1.0 / 60, dts[0], 1e-6);
    EXPECT_NEAR(0.05, dts[1], 1e-6);  // ran at once when due, stamped when it really ran
    EXPECT_NEAR(1.0 / 60, dts[2], 1e-6);
}

TEST_F(DriverFixture, InactiveRunsNoFrameAndResumesWithOneIntervalDelta)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->appDidBecomeInactive();
    int waitsWhileInactive = 0;
    host.onWait = [&] {
        if (!caller->isAppActive() && ++waitsWhileInactive == 50) {
            caller->appDidBecomeActive();  // five seconds later
        }
    };
    stopAfter = 1;
    caller->run();
    EXPECT_EQ(50, waitsWhileInactive);
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(DirectorCaller::kIdleWait, host.waits[i]);
    }
    ASSERT_EQ(1u, dts.size());
    EXPECT_NEAR(1.0 / 60, dts[0], 1e-6);

    // doCaller itself refuses while inactive.
    caller->appDidBecomeInactive();
    caller->doCaller(host.time + 1.0);
    EXPECT_EQ(1u, dts.size());
}

TEST_F(DriverFixture, ResumeDeltaIsOneFrameForLongerIntervalsToo)
{
    caller->setAnimationInterval(1.0 / 30);
    caller->appDidBecomeActive();
    caller->doCaller(host.time);
    ASSERT_EQ(1u, dts.size());
    EXPECT_NEAR(2.0 / 60, dts[0], 1e-6);
}

TEST_F(DriverFixture, StoppedLoopRunsNoFrame)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->stopMainLoop();
    int waits = 0;
    host.onWait = [&] {
        if (++waits == 10) {
            caller->quit();
        }
    };
    caller->run();
    EXPECT_TRUE(dts.empty());
}

TEST_F(DriverFixture, EndingDuringAFrameLeavesTheLoopSafely)
{
    caller->setAnimationInterval(1.0 / 60);
    // The director's purge ends the view, which destroys the driver, inside the frame.
    onFrame = [] { DirectorCaller::destroy(); };
    caller->run();
    EXPECT_EQ(1u, dts.size());
    caller = DirectorCaller::sharedDirectorCaller();
    EXPECT_FALSE(caller->isMainLoopRunning());
}

constexpr double kNever = std::numeric_limits<double>::infinity();

// With nothing due the loop sleeps, in waits no longer than kLongestWait, until the work is
// due; that frame runs as the next of the skipped ones would have (one interval after the
// last) and the sleep is handed on as idle time.
TEST_F(DriverFixture, SleepsUntilWorkIsDue)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    std::vector<double> idle;
    caller->setWorkFunctions(
        [this] { return dts.size() == 1 ? 2.0 : 0.0; },
        [&idle](double seconds) { idle.push_back(seconds); });
    stopAfter = 2;
    const double start = host.time;
    caller->run();
    ASSERT_EQ(2u, dts.size());
    EXPECT_NEAR(2.0, frameTimes[1] - frameTimes[0], 1e-9);
    EXPECT_NEAR(start, frameTimes[0], 1e-9);
    EXPECT_NEAR(1.0 / 60, dts[1], 1e-6);
    ASSERT_EQ(1u, idle.size());
    EXPECT_NEAR(2.0 - 1.0 / 60, idle[0], 1e-9);
    // Never a spin: few waits, each as long as allowed.
    EXPECT_EQ(4u, host.waits.size());
    for (double wait : host.waits) {
        EXPECT_LE(wait, DirectorCaller::kLongestWait);
    }
}

TEST_F(DriverFixture, AnEventEndsTheSleepAndItsFrameRunsAtOnce)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    bool input = false;
    std::vector<double> idle;
    caller->setWorkFunctions([&] { return dts.size() == 1 && !input ? kNever : 0.0; },
                             [&idle](double seconds) { idle.push_back(seconds); });
    host.onWait = [&] {
        if (host.waits.size() == 7) {
            input = true;
        }
    };
    stopAfter = 3;
    caller->run();
    ASSERT_EQ(3u, dts.size());
    EXPECT_NEAR(7 * DirectorCaller::kLongestWait, frameTimes[1] - frameTimes[0], 1e-9);
    EXPECT_NEAR(1.0 / 60, dts[1], 1e-6);
    ASSERT_EQ(1u, idle.size());
    EXPECT_NEAR(7 * DirectorCaller::kLongestWait - 1.0 / 60, idle[0], 1e-9);
    // Back to the regular pace afterwards.
    EXPECT_NEAR(1.0 / 60, frameTimes[2] - frameTimes[1], 1e-9);
    EXPECT_NEAR(1.0 / 60, dts[2], 1e-6);
}

TEST_F(DriverFixture, WorkDueWithinAFrameKeepsTheRegularPace)
{
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    int idleCalls = 0;
    caller->setWorkFunctions([] { return 0.005; }, [&idleCalls](double) { ++idleCalls; });
    stopAfter = 4;
    caller->run();
    ASSERT_EQ(4u, dts.size());
    for (float dt : dts) {
        EXPECT_NEAR(1.0 / 60, dt, 1e-6);
    }
    EXPECT_EQ(0, idleCalls);
}

// The frame, work and idle functions may each set the caller's functions again while they
// run, and read what they captured afterwards.
TEST_F(DriverFixture, ItsFunctionsMayReplaceThemselves)
{
    using Frame = DirectorCaller::FrameFunction;
    using Work = DirectorCaller::WorkFunction;
    using Idle = DirectorCaller::IdleFunction;
    const char* const cases[] = {"frame", "work", "idle"};
    for (const std::string kind : cases) {
        SCOPED_TRACE(kind);
        DirectorCaller::destroy();
        caller = DirectorCaller::sharedDirectorCaller();
        caller->setHost(&host);
        caller->setAnimationInterval(1.0 / 60);
        caller->initLastDisplayTime();
        dts.clear();
        std::vector<std::string> heard;
        int frames = 0;
        caller->setFrameFunction([&](float) {
            if (++frames == 4) {
                caller->quit();
            }
        });
        if (kind == "frame") {
            caller->setFrameFunction(testsupport::startStop<Frame>(
                [&](Frame next) {
                    caller->setFrameFunction(next);
                    if (++frames == 3) {
                        caller->quit();
                    }
                },
                &heard));
        } else if (kind == "work") {
            caller->setWorkFunctions(
                testsupport::startStop<Work>(
                    [&](Work next) { caller->setWorkFunctions(next, nullptr); }, &heard),
                nullptr);
        } else {
            const Work restLong = [] { return 2.0; };
            auto install = [this, restLong](Idle next) {
                caller->setWorkFunctions(restLong, next);
            };
            caller->setWorkFunctions(restLong, testsupport::startStop<Idle>(install, &heard));
        }
        caller->run();
        EXPECT_GE(heard.size(), 3u);
        EXPECT_EQ(heard, testsupport::startStopRuns(heard.size()));
    }
}

TEST_F(DriverFixture, WakeUpReachesTheHostFromAnyThread)
{
    std::thread([] { DirectorCaller::wakeUp(); }).join();
    EXPECT_EQ(1, host.wakes.load());
    caller->setHost(nullptr);
    DirectorCaller::wakeUp();
    DirectorCaller::destroy();
    DirectorCaller::wakeUp();  // no driver: nothing to wake, nothing breaks
    EXPECT_EQ(1, host.wakes.load());
}

// The real director behind the driver, as the application wires them: a 30 s timer fires on
// time while the loop sleeps, with two frames drawn in all (the first and the timer's).
TEST_F(DriverFixture, ATimerFiresOnTimeWhileTheLoopSleeps)
{
    Director* director = Director::getInstance();
    auto* view = testsupport::FakeGLView::create();
    view->retain();
    director->setOpenGLView(view);
    director->setDrawOnDemand(true);
    director->runWithScene(Scene::create());
    double firedAt = 0.0;
    director->getScheduler()->schedule(
        [&](float) {
            firedAt = host.time;
            caller->quit();
        },
        this, 30.0f, Scheduler::kRepeatForever, 0.0f, false, "slow");
    caller->setFrameFunction([director](float dt) { director->mainLoop(dt); });
    caller->setWorkFunctions([director] { return director->secondsUntilWork(); },
                             [director](double seconds) { director->skipIdleTime(seconds); });
    caller->setAnimationInterval(1.0 / 60);
    caller->initLastDisplayTime();
    const double start = host.time;
    caller->run();
    // The first frame starts the timer's clock; it fires within a frame of 30 s later.
    EXPECT_NEAR(start + 30.0, firedAt, 1.0 / 60 + 1e-3);
    EXPECT_EQ(2, view->swapCalls);
    EXPECT_LT(host.waits.size(), 70u);  // about 30 s in waits of at most half a second
    director->end();
    director->mainLoop();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}
