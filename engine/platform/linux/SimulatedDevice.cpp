#include "engine/platform/linux/SimulatedDevice.h"

#include <SDL.h>

namespace engine {

namespace {

LaunchOptions& current()
{
    static LaunchOptions options;
    return options;
}

}  // namespace

const LaunchOptions& SimulatedDevice::options() { return current(); }

void SimulatedDevice::setOptions(const LaunchOptions& options) { current() = options; }

bool SimulatedDevice::hasCurrentContext() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace engine
