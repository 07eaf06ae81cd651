#include "engine/platform/LaunchOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// Frames of the simulated devices, in pixels.
constexpr int kPhoneWidth = 640;
constexpr int kPhoneHeight = 960;
constexpr int kTabletWidth = 1536;
constexpr int kTabletHeight = 2048;
// Largest frame side --size accepts, in pixels (beyond any GL texture and screen).
constexpr int kMaxFrameSide = 16384;

bool parseInt(const char* text, int minimum, int maximum, int* value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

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
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::current_path(failed);
    return failed ? path : (base / path).string();
}

}  // namespace

bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions* options,
                          std::string* error)
{
    LaunchOptions parsed;
    bool sizeGiven = false;
    int width = 0;
    int height = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto fail = [&](const char* what) {
            if (error != nullptr) {
                *error = arg + ": " + what;
            }
            return false;
        };
        if (arg == "--headless") {
            parsed.headless = true;
            continue;
        }
        const bool takesValue = arg == "--device" || arg == "--size" || arg == "--frames" ||
                                arg == "--screenshot" || arg == "--script" || arg == "--bundle" ||
                                arg == "--data-dir";
        if (!takesValue) {
            continue;
        }
        if (!hasValue) {
            return fail("needs a value");
        }
        const std::string value = argv[++i];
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
            if (!parseInt(value.c_str(), 1, INT_MAX, &parsed.frames)) {
                return fail("expects a positive number of frames");
            }
        } else if (arg == "--screenshot") {
            parsed.screenshot = value;
        } else if (arg == "--script") {
            parsed.script = value;
        } else if (arg == "--bundle") {
            parsed.bundle = absoluteFolder(value);
        } else {
            parsed.dataDir = absoluteFolder(value);
        }
    }
    if (parsed.device == DeviceKind::kTablet) {
        parsed.frameWidth = kTabletWidth;
        parsed.frameHeight = kTabletHeight;
    } else {
        parsed.frameWidth = kPhoneWidth;
        parsed.frameHeight = kPhoneHeight;
    }
    // Another frame is a phone of another shape.
    if (sizeGiven) {
        parsed.device = DeviceKind::kPhone;
        parsed.frameWidth = width;
        parsed.frameHeight = height;
    }
    *options = parsed;
    return true;
}

}  // namespace engine
