#pragma once

// The view controller of the game's window. The engine's view is made by the platform layer;
// what is left here is the one-time copy of the save files into the app-group folder once the
// view has loaded.
class RootViewController {
public:
    void viewDidLoad();
    // Copies one file of the writable folder into the app-group folder.
    bool rewriteSaveFile(const char* fileName);

    // The window's fixed portrait orientation and full screen, as the platform asks.
    static constexpr int kSupportedOrientations = 26;
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
};
