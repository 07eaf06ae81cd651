/*
 * Turns the command line into a LaunchOptions and gives the help text that lists the same options.
 * parse walks the arguments once, left to right. It sets switches, reads each valued option's
 * following argument and checks it, and stops at the first bad argument. It fills a local copy and
 * writes it out only once every argument has been accepted. The frame size is worked out after the
 * loop from the device, and --size then overrides it.
 */
#include "engine/platform/LaunchOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

// Frames of the simulated devices, in pixels.
constexpr int kPhoneWidth = 640;
constexpr int kPhoneHeight = 960;
constexpr int kTabletWidth = 1536;
constexpr int kTabletHeight = 2048;
// Largest frame side --size accepts, in pixels (beyond any GL texture and screen).
constexpr int kMaxFrameSide = 16384;

// Accepts only a whole decimal string inside [minimum, maximum], and writes *value only on
// success. Empty text, trailing characters ("12a" leaves end on 'a'), an out-of-range number or a
// strtol overflow (errno set) all return false.
bool parseInt(const char* text, int minimum, int maximum, int* value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno only when it fails, so it is cleared first; otherwise a value left over
    // from an earlier call would reject a good number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// Splits at the first 'x', and each side must be 1 to kMaxFrameSide. "800x600" gives 800 and 600.
// "x600", "800x" and "0x10" fail because one half is empty or below 1.
bool parseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    return parseInt(text.substr(0, x).c_str(), 1, kMaxFrameSide, width) &&
           parseInt(text.substr(x + 1).c_str(), 1, kMaxFrameSide, height);
}

// A folder named relative to the working folder at launch. The file layer takes a relative name
// for one inside the bundle's search paths, so a relative data folder would never be found
// again: the saved game would be replaced by a fresh one on every start.
std::string absoluteFolder(const std::string& path)
{
    // Empty and absolute names are returned as they are.
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::current_path(failed);
    // If the working folder cannot be read, the relative name is kept unchanged.
    return failed ? path : (base / path).string();
}

}  // namespace

// error may be null. On failure *options is left as it was.
bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions* options,
                          std::string* error)
{
    LaunchOptions parsed;
    bool sizeGiven = false;
    int width = 0;
    int height = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Worked out before i can move on, so it tells whether an argument follows the option
        // itself.
        const bool hasValue = i + 1 < argc;
        std::string given = arg;  // the option and, once read, its value
        // Because given gets the value appended below, the message reads like "--frames abc:
        // expects a positive number of frames".
        auto fail = [&](const char* what) {
            if (error != nullptr) {
                *error = given + ": " + what;
            }
            return false;
        };
        // Repeating a switch just sets it again. For valued options that are repeated, the last
        // one wins.
        bool* flag = arg == "--headless"    ? &parsed.headless
                     : arg == "--real-time" ? &parsed.realTime
                     : arg == "--verbose"   ? &parsed.verbose
                     : arg == "--help"    ? &parsed.help
                     : arg == "--version" ? &parsed.version
                                          : nullptr;
        if (flag != nullptr) {
            *flag = true;
            continue;
        }
        // Any argument that is neither a switch nor one of these fails here, including a bare
        // word: "foo" gives "foo: unknown option".
        const bool takesValue = arg == "--device" || arg == "--size" || arg == "--frames" ||
                                arg == "--screenshot" || arg == "--script" || arg == "--bundle" ||
                                arg == "--data-dir";
        if (!takesValue) {
            return fail("unknown option");
        }
        if (!hasValue) {
            return fail("needs a value");
        }
        // The next argument is always taken as the value, even if it starts with "--". In
        // "--screenshot --verbose", the path is "--verbose".
        const std::string value = argv[++i];
        given += " " + value;
        if (arg == "--device") {
            if (value == "phone") {
                parsed.device = DeviceKind::kPhone;
            } else if (value == "tablet") {
                parsed.device = DeviceKind::kTablet;
            } else {
                return fail("expects phone or tablet");
            }
        } else if (arg == "--size") {
            if (!parseSize(value, &width, &height)) {
                return fail("expects WIDTHxHEIGHT in pixels");
            }
            sizeGiven = true;
        } else if (arg == "--frames") {
            // Only 1 and up is accepted, so 0 (the field's "run until closed") can only come from
            // leaving the option out.
            if (!parseInt(value.c_str(), 1, INT_MAX, &parsed.frames)) {
                return fail("expects a positive number of frames");
            }
        } else if (arg == "--screenshot") {
            parsed.screenshot = value;
        } else if (arg == "--script") {
            // Checked now, so a mistyped name stops the program before any window opens.
            if (access(value.c_str(), R_OK) != 0) {
                return fail("cannot read the script file");
            }
            parsed.script = value;
        } else if (arg == "--bundle") {
            parsed.bundle = absoluteFolder(value);
        } else {
            // The only option left at this point is --data-dir.
            parsed.dataDir = absoluteFolder(value);
        }
    }
    // This is decided after the loop, so the order of --device and --size on the line does not
    // matter.
    if (parsed.device == DeviceKind::kTablet) {
        parsed.frameWidth = kTabletWidth;
        parsed.frameHeight = kTabletHeight;
    } else {
        parsed.frameWidth = kPhoneWidth;
        parsed.frameHeight = kPhoneHeight;
    }
    // Another frame is a phone of another shape.
    if (sizeGiven) {
        // "--device tablet --size 800x600" therefore ends as a phone with an 800x600 frame.
        parsed.device = DeviceKind::kPhone;
        parsed.frameWidth = width;
        parsed.frameHeight = height;
    }
    *options = parsed;
    return true;
}

const char* LaunchOptions::usage()
{
    return "Usage: parvolux [OPTION]...\n"
           "A sliding-block puzzle for one player.\n"
           "\n"
           "  --device phone|tablet  the device to look like (default phone, 640x960)\n"
           "  --size WIDTHxHEIGHT    the frame in pixels, a phone of another shape\n"
           "  --headless             no window: draw off screen with the software renderer\n"
           "  --real-time            headless, keep the clock's time as a window does, not a\n"
           "                         virtual one: frames come at their interval\n"
           "  --frames N             stop after N frames\n"
           "  --screenshot PATH      save the last frame as a PNG picture\n"
           "  --script FILE          play the steps of FILE (taps, keys, waits, checks)\n"
           "  --bundle DIR           read the game's resources from DIR\n"
           "  --data-dir DIR         keep saves, settings and the log under DIR\n"
           "  --verbose              write every log line to standard error\n"
           "  --help                 print this help and stop\n"
           "  --version              print the version and stop\n"
           "\n"
           "The log is kept in $XDG_STATE_HOME/parvolux/parvolux.log\n"
           "(default ~/.local/state/parvolux/); the terminal shows only warnings and errors.\n";
}

}  // namespace engine
