#include "engine/platform/linux/DirectorCaller.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;

namespace {

// A clock that only moves when the driver waits, and lets a test act between waits.
class FakeHost : public FrameHost {
public:
    double time = 100.0;
    std::vector<double> waits;
    std::function<void()> onWait;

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

    void SetUp() override
    {
        caller = DirectorCaller::sharedDirectorCaller();
        caller->setHost(&host);
        caller->setFrameFunction([this](float dt) {
            dts.push_back(dt);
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

TEST(DirectorCaller, IntervalsRoundToDisplayRefreshesAndNeverReachZero)
{
    struct Case {
        double seconds;
        int refreshes;
    };
    const Case cases[] = {{1.0 / 60, 1},
                          {static_cast<float>(1.0 / 60), 1},
                          {1.0 / 30, 2},
                          {0.25, 15},
                          {static_cast<float>(1.0 / 30), 2},
                          {0.0, 1},
                          {1.0 / 240, 1},
                          {-1.0, 1}};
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
