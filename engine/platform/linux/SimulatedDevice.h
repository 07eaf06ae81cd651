#pragma once

#include "engine/platform/LaunchOptions.h"

#include <string>

namespace engine {

// The device this run simulates, as the launch options chose it; read by the application and
// the device services. Main thread.
class SimulatedDevice {
public:
    // Screen pixels per point of every simulated device.
    static constexpr float kScreenScale = 2.0f;

    static const LaunchOptions& options();
    static void setOptions(const LaunchOptions& options);
    // The read-only resource folder, ending with "/": --bundle, else share/parvolux beside the
    // executable's bin/, else the build tree's generated bundle.
    static std::string bundleDirectory();
    // Whether a GL context is current on this thread, so GL limits can be asked.
    static bool hasCurrentContext();
};

}  // namespace engine
