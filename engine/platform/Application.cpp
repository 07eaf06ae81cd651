#include "engine/platform/Application.h"

namespace engine {

namespace {

Application* gSharedApplication = nullptr;  // weak: the application object owns itself

}  // namespace

Application* Application::getInstance()
{
    return gSharedApplication;
}

Application::Application()
{
    gSharedApplication = this;
}

Application::~Application()
{
    if (gSharedApplication == this) {
        gSharedApplication = nullptr;
    }
}

void Application::setAnimationIntervalForReason(float interval, SetIntervalReason /*reason*/)
{
    setAnimationInterval(interval);
}

}  // namespace engine
