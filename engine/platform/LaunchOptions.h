#pragma once

#include <string>

namespace engine {

// What the program was started with: the simulated device, the window and the automation
// switches shared by the game and the engine's test harness.
struct LaunchOptions {
    enum class DeviceKind { kPhone, kTablet };

    DeviceKind device = DeviceKind::kPhone;
    int frameWidth = 640;  // pixels
    int frameHeight = 960;
    bool headless = false;
    int frames = 0;          // stop after this many frames; 0 = run until closed
    std::string screenshot;  // PNG of the last frame, when set
    std::string script;      // automation steps, when set
    std::string bundle;      // resource folder; empty = the default search
    std::string dataDir;     // every writable folder goes under it when set

    // 4 phone, 5 tablet, as the application reports it.
    int targetPlatform() const { return device == DeviceKind::kTablet ? 5 : 4; }
    // Frame pixels per design point of the device's art.
    float contentScale() const { return device == DeviceKind::kTablet ? 4.0f : 2.0f; }

    // Reads "--device phone|tablet", "--size WxH", "--headless", "--frames N",
    // "--screenshot PATH", "--script FILE", "--bundle DIR", "--data-dir DIR". Unknown arguments
    // are left for the caller. False, with the reason in error, on a malformed value.
    static bool parse(int argc, const char* const* argv, LaunchOptions* options,
                      std::string* error);
};

}  // namespace engine
