#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <gtest/gtest.h>

namespace testsupport {

// An application that does nothing of its own: it answers the target platform (phone or
// tablet) from the simulated device, which is what the game's layouts ask.
class DeviceApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Runs the body with the game laid out for a phone, then for a tablet; the body gets whether
// it runs as the tablet.
template <class Body>
void onEveryDevice(Body body)
{
    using engine::LaunchOptions;
    using engine::SimulatedDevice;
    DeviceApplication application;
    const LaunchOptions saved = SimulatedDevice::options();
    for (LaunchOptions::DeviceKind device :
         {LaunchOptions::DeviceKind::kPhone, LaunchOptions::DeviceKind::kTablet}) {
        LaunchOptions options = saved;
        options.device = device;
        SimulatedDevice::setOptions(options);
        const bool tablet = device == LaunchOptions::DeviceKind::kTablet;
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        body(tablet);
    }
    SimulatedDevice::setOptions(saved);
}

}  // namespace testsupport
