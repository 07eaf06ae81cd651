#pragma once

#include <memory>
#include <string>

class RootViewController;

// The application's delegate on the platform side: starts the program over the engine's
// window (the engine parses the launch options and makes the view), installs the support
// service, and hears the application becoming active.
class AppController {
public:
    static AppController* getInstance();

    // The process entry's work: the window, the view, the run of frames. The exit status.
    int run(int argc, char** argv);
    // The start cannot go on (the launch then returns false): says why in one line, and the
    // run ends with a failure status. Before anything of the player's is opened.
    void refuseToStart(const std::string& why);
    // Once the view exists and before the first scene: the view controller's set-up, the
    // support service and the move of stored files into the cloud folder.
    void applicationDidFinishLaunching();
    // The desktop has no icon badge and no tracking permission; both are only logged.
    void applicationDidBecomeActive();
    void requestATTPermission();

    RootViewController* getViewController() const { return viewController_.get(); }

private:
    AppController();
    ~AppController();
    friend struct std::default_delete<AppController>;

    std::unique_ptr<RootViewController> viewController_;
    bool attAsked_ = false;
    bool startRefused_ = false;
};
