#include "game/app/AppController.h"
#include "engine/foundation/Lasting.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/foundation/Log.h"
#include "engine/platform/Application.h"
#include "game/app/RootViewController.h"
#include "game/data/StorageManager.h"
#include "game/data/StorageManager_ios.h"
#include "game/services/BuildSettings.h"
#include "game/services/SupportsManager_ios.h"

namespace {

// The exit status of a start the game refused, as of any other failed start.
constexpr int kStartRefusedStatus = 1;

}  // namespace

AppController* AppController::getInstance()
{
    static engine::Lasting<std::unique_ptr<AppController>> instance(new AppController());
    return instance->get();
}

AppController::AppController() : viewController_(std::make_unique<RootViewController>()) {}

AppController::~AppController() = default;

int AppController::run(int argc, char** argv)
{
    engine::Application* application = engine::Application::getInstance();
    if (application == nullptr) {
        engine::log("AppController::run: no application object");
        return 1;
    }
    const int status = application->run(argc, argv);
    // The sound engine goes while everything it reports to still exists; the application
    // object's own end at exit then has nothing left to do.
    engine::audio::SimpleAudioEngine::end();
    return startRefused_ && status == 0 ? kStartRefusedStatus : status;
}

void AppController::refuseToStart(const std::string& why)
{
    startRefused_ = true;
    engine::log("AppController::refuseToStart: %s", why.c_str());
}

void AppController::applicationDidFinishLaunching()
{
    viewController_->viewDidLoad();
    SupportsManager_ios::getInstance()->install(buildsettings::kSupportPlatformId,
                                                buildsettings::kSupportDomain);
    // Stored statistics left in the local folder go to the cloud folder, off the main thread.
    StorageManager::getInstance();
    StorageManager_ios::getInstance()->startMoveToCloud();
    applicationDidBecomeActive();
}

void AppController::applicationDidBecomeActive()
{
    // The icon badge has nothing to clear here.
    if (!attAsked_) {
        requestATTPermission();
    }
}

void AppController::requestATTPermission()
{
    attAsked_ = true;
    engine::log("AppController: no tracking permission to ask for on this platform");
}
