#pragma once

#include "engine/foundation/Rect.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class MenuScene;
class MenuLayer;
class MultiplexMenu;

namespace engine {
class Director;
class Node;
class Scene;
}

namespace menutest {

// A booted game on a headless GL context: the bundle's sheets and texts, the puzzle database,
// a fresh data folder, and the menus entered as after a return from play (every screen built).
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An installed, up-to-date game whose policy and theme notice are seen: no dialog interrupts.
    void settleInstalledGame();
    // As settleInstalledGame, but with the themes not yet seen: the tip bubbles beside the main
    // menu's settings button and the settings menu's themes button show on those screens.
    void showTipBubbles();
    // Runs a new menu scene opening on startMenu and lets its entry slide finish.
    MenuScene* openMenus(int startMenu = 0);
    // Makes the scene the running one (the first, or in place of the last) and draws a frame.
    void runScene(engine::Scene* shown);
    // Runs frames for the given number of seconds of game time.
    void advance(float seconds);
    // The screen the multiplexer shows now.
    int shownScreen() const;
    MenuLayer* screen(int index) const;
    // The back key, as the window delivers it.
    void pressEscape();
    // A finger down or up on a point of the scene (points, origin bottom left), as the window
    // delivers it; a tap is both with a frame between.
    void finger(bool down, const engine::Vec2& world);
    void tap(const engine::Vec2& world);
    // The window's size in points from now on, as a screen of that shape lays the game out; the
    // menus opened afterwards are built for it.
    void resizeWindow(float width, float height);
    // Frame names asked for and missing so far, from the log.
    int missingFrames() const;

    // One frame of 1/60 s.
    void frame();

    std::unique_ptr<testsupport::HeadlessGLContext> gl;
    engine::Director* director = nullptr;
    testsupport::FakeGLView* view = nullptr;  // retained
    std::unique_ptr<testsupport::TempDir> data;
    std::unique_ptr<testsupport::LogCapture> logs;
    MenuScene* scene = nullptr;  // weak: the director's running scene
};

// The first descendant of a node with the tag, depth first.
engine::Node* findByTag(engine::Node* root, int tag);
// A node's box in the scene (points), through every parent's position and scale.
engine::Rect sceneBox(engine::Node* node);

}  // namespace menutest
