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
    // A headless run keeps the clock's time, as a window does, instead of a virtual clock of
    // its own: its frames come at their interval, so what it plays is heard between them.
    bool realTime = false;
    int frames = 0;          // stop after this many frames; 0 = run until closed
    std::string screenshot;  // PNG of the last frame, when set
    std::string script;      // automation steps, when set
    std::string bundle;      // resource folder; empty = the default search
    std::string dataDir;     // every writable folder goes under it when set
    bool verbose = false;    // every log line to standard error, not only the problems
    bool help = false;       // print the usage and stop
    bool version = false;    // print the version and stop

    // 4 phone, 5 tablet, as the application reports it.
    int targetPlatform() const { return device == DeviceKind::kTablet ? 5 : 4; }
    // Frame pixels per design point of the device's art.
    float contentScale() const { return device == DeviceKind::kTablet ? 4.0f : 2.0f; }

    // Reads the options usage() lists. False, with the reason in error, on an unknown
    // argument, a missing or malformed value, or a script file that cannot be read.
    static bool parse(int argc, const char* const* argv, LaunchOptions* options,
                      std::string* error);
    // The command line's help: one line for each option with its values.
    static const char* usage();
};

}  // namespace engine
