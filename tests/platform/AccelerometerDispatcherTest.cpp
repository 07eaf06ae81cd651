/*
 * Checks that AccelerometerDispatcher turns each raw sample to match the interface orientation
 * before a listener on the director's dispatcher receives it. It also checks that the Device
 * settings for interval and enabling reach the same shared dispatcher.
 */
#include "engine/foundation/EventAcceleration.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/platform/Device.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

class AccelerometerTest : public testsupport::DirectorFixture {};

TEST_F(AccelerometerTest, SamplesTurnWithTheInterfaceOrientation)
{
    std::vector<Acceleration> received;
    auto* listener =
        EventListenerAcceleration::create([&](Acceleration* a, Event*) { received.push_back(*a); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    using O = AccelerometerDispatcher::Orientation;
    struct Case {
        O orientation;
        double x;
        double y;
    };
    // From the raw (0.1, 0.2): upside down negates and swaps both, landscape right gives (-y, x),
    // landscape left gives (y, -x), and portrait and unknown leave the sample as it is.
    const Case cases[] = {{O::PORTRAIT, 0.1, 0.2},
                          {O::PORTRAIT_UPSIDE_DOWN, -0.2, -0.1},
                          {O::LANDSCAPE_RIGHT, -0.2, 0.1},
                          {O::LANDSCAPE_LEFT, 0.2, -0.1},
                          {O::UNKNOWN, 0.1, 0.2}};
    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::sharedAccelerometerDispatcher();
    for (const Case& c : cases) {
        // Cleared for each case, so the size check proves that exactly one event came from this
        // sample.
        received.clear();
        dispatcher->accelerometer(0.1, 0.2, -0.98, 12.5, c.orientation);
        ASSERT_EQ(1u, received.size());
        EXPECT_DOUBLE_EQ(c.x, received[0].x);
        EXPECT_DOUBLE_EQ(c.y, received[0].y);
        EXPECT_DOUBLE_EQ(-0.98, received[0].z);
        EXPECT_DOUBLE_EQ(12.5, received[0].timestamp);
    }
    Device::setAccelerometerInterval(0.05f);
    Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(dispatcher->isAccelerometerEnabled());
    // 0.05f read back as a double is not exactly 0.05, hence the tolerance.
    EXPECT_NEAR(0.05, dispatcher->getAccelerometerInterval(), 1e-7);
    // Disabled again because the dispatcher is shared with the tests that follow.
    Device::setAccelerometerEnabled(false);
}
