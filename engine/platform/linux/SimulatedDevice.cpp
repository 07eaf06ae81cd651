/*
 * Keeps the launch options in one function-local static, read through options() and replaced by
 * setOptions(). It also answers where the read-only resources live, and whether a GL context is
 * current.
 */
#include "engine/platform/linux/SimulatedDevice.h"

#include "engine/foundation/Lasting.h"

#include <limits.h>
#include <SDL.h>
#include <unistd.h>

namespace engine {

namespace {

LaunchOptions& current()
{
    static Lasting<LaunchOptions> options;
    return *options;
}

}  // namespace

const LaunchOptions& SimulatedDevice::options()
{
    return current();
}

void SimulatedDevice::setOptions(const LaunchOptions& options)
{
    current() = options;
}

std::string SimulatedDevice::bundleDirectory()
{
    std::string dir = current().bundle;
    if (dir.empty()) {
        char executable[PATH_MAX] = {};
        // One byte is kept free in the buffer; readlink does not end the text with a null, so the
        // returned length is what builds the string.
        const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
        if (length > 0) {
            std::string path(executable, static_cast<size_t>(length));
            // Two cuts turn /prefix/bin/program into /prefix/bin and then /prefix, and the share
            // folder is appended to that.
            path = path.substr(0, path.find_last_of('/'));  // .../bin
            const std::string installed =
                path.substr(0, path.find_last_of('/')) + "/share/parvolux";
            if (access(installed.c_str(), R_OK) == 0) {
                dir = installed;
            }
        }
    }
    if (dir.empty()) {
        dir = PARVOLUX_BUILD_BUNDLE_DIR;
    }
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

bool SimulatedDevice::hasCurrentContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

}  // namespace engine
