#pragma once

#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/Scene.h"

class MenuLayer;

// Holds every menu screen for the scene's lifetime and shows one at a time.
class MultiplexMenu : public engine::LayerMultiplex {
public:
    // Layer 0 becomes the visible child; null when the list is empty.
    static MultiplexMenu* create(const engine::Vector<engine::Layer*>& layers);

    // Builds every screen's contents, from the last index down to 0; each builds once. On the
    // first arrival, the screens already built ahead are left out.
    void initAllMenus();
    // The first arrival: builds the screens behind the main menu ahead, from the last index
    // down to 1, one a frame from when the multiplex enters (under the fade, where nobody sees
    // them), so that initAllMenus at the fade's end has only the main menu left to build.
    void buildAhead();
    void buildNextAhead(float dt);
    // The screen at that index next enters from the right.
    void resetSlideCounter(int index);
    // The screen at that index, or null.
    MenuLayer* getMenu(int index) const;

protected:
    MultiplexMenu() = default;
    ~MultiplexMenu() override = default;

private:
    void stopBuildingAhead();

    int nextAhead_ = -1;  // the next screen buildNextAhead builds; -1 when none is left
};

// The one scene of every menu screen. Built anew each time the game returns to the menus; it
// opens on the start menu that AppGlobals holds.
class MenuScene : public engine::Scene {
public:
    static constexpr int kSceneTag = 17;
    static constexpr int kMultiplexTag = 4097;
    static constexpr const char* kBackgroundFrame = "titlebg";

    static MenuScene* create();
    bool init() override;

    MultiplexMenu* getMultiplex() const;
    // Stretches the background on each axis where it falls short of the window; never shrinks.
    static void fitBackground(engine::Node* background, const engine::Size& window);

protected:
    MenuScene() = default;
    ~MenuScene() override = default;
};
