#pragma once

#include "engine/foundation/Size.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"

// The game's application object: sets the design resolution and the art folder for the
// device, runs the splash screen, and pauses and resumes the frame loop and the sound with the
// window. The program makes exactly one, before main runs.
class AppDelegate : public engine::Application {
public:
    static constexpr float kDesignWidth = 320.0f;   // points
    static constexpr float kDesignHeight = 480.0f;  // points
    static constexpr float kFrameInterval = 1.0f / 60.0f;  // seconds
    // Screens at most this tall for their width keep the full design height.
    static constexpr float kFixedHeightRatio = 1.34f;
    static constexpr float kTabletContentScale = 4.0f;
    static constexpr float kPhoneContentScale = 2.0f;
    static constexpr const char* kTabletArt = "images/ipad";
    static constexpr const char* kPhoneArt = "images/hd";
    static constexpr const char* kWindowName = "Parvolux";

    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Fixed height for screens no taller than kFixedHeightRatio and for tablets, else fixed
    // width.
    static engine::ResolutionPolicy policyForWindow(const engine::Size& window, bool tablet);
};
