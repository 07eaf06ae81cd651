/*
 * Tracks the single shared application through a file-scope pointer: the constructor sets it,
 * getInstance reads it, and the base destructor clears it only if it still points there, then
 * destroys the pool manager.
 */
#include "engine/platform/Application.h"

#include "engine/foundation/PoolManager.h"

namespace engine {

namespace {

Application* gSharedApplication = nullptr;  // weak: the application object owns itself

}  // namespace

ApplicationProtocol::~ApplicationProtocol()
{
    if (gSharedApplication == this) {
        gSharedApplication = nullptr;
    }
    PoolManager::destroyInstance();
}

Application* Application::getInstance()
{
    return gSharedApplication;
}

Application::Application()
{
    gSharedApplication = this;
}

Application::~Application() = default;

void Application::setAnimationIntervalForReason(float interval, SetIntervalReason /*reason*/)
{
    setAnimationInterval(interval);
}

}  // namespace engine
