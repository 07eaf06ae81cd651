#pragma once

#include "game/ui/PVLayer.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
}

// The first screen: the maker's logo on white, a notice line and the loading bar. It loads the
// seven common sprite sheets, one per frame, runs the game's boot sequence in the frame that
// loads the last one, loads the cloud statistics when they are on, and fades to the menus.
class Splash : public PVLayer {
public:
    static constexpr int kTag = 16;
    static constexpr int kLoadingBarTag = 1001;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr const char* kLogoFile = "morvantic.png";
    static constexpr const char* kNoticeKey = "menu_copyright";
    static constexpr const char* kNoticeFallback = "\xC2\xA9 Morvantic. All rights reserved.";
    static constexpr float kNoticeFontSize = 10.0f;
    static constexpr float kNoticeY = 18.0f;  // points from the bottom
    static constexpr float kBarY = 40.0f;     // points from the bottom

    static engine::Scene* createScene();
    static Splash* create();
    static std::vector<std::string> getSheetList();

    void onEnter() override;
    void imagesLoaded();
    // Replaces the splash with the menus, once.
    void goToMenu();

protected:
    Splash() = default;
    ~Splash() override = default;
    bool init() override;

private:
    bool leaving_ = false;
};
