#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "game/ui/BaseDialog.h"
#include "game/ui/PVDialog.h"
#include "game/ui/PVLayer.h"
#include "game/ui/PVPopup.h"
#include "tests/gl/RecorderDirectorTest.h"
#include "tests/support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Scene;
class Touch;
}  // namespace engine

namespace uitest {

// Colours of the test panels, so pixel checks can tell panel, text and background apart.
const engine::Color4B kPanelColour(31, 42, 68, 255);    // dialog and popup panels
const engine::Color4B kBarColour(201, 138, 75, 255);    // navigation bar
const engine::Color4B kButtonColour(200, 40, 40, 255);  // buttons
const engine::Color4B kCellColour(40, 120, 60, 255);    // table cells and icons

// Sizes of the test frames, in points.
const engine::Size kDialogPanel(280, 160);
const engine::Size kPopupPanel(310, 130);
const engine::Size kBarSize(320, 44);

// A solid frame of that size and colour in the sprite-frame cache.
void addSolidFrame(const std::string& name, const engine::Size& size,
                   const engine::Color4B& colour);
// Every frame the UI kit asks for, solid.
void addKitFrames();

// A plain game layer that counts its back actions and may claim touches.
class TestLayer : public PVLayer {
public:
    static TestLayer* create(bool claimTouches = false);
    void onKeyBack() override { ++backCount; }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    int backCount = 0;
    int touchesBegan = 0;
    int touchesEnded = 0;
    bool claim = false;

protected:
    TestLayer() = default;
};

// A dialog with one panel and one button menu, reporting like the game's dialogs.
class TestDialog : public PVDialog {
public:
    // A panel of kDialogPanel size (none when withPanel is false) sliding from/to the sides.
    static TestDialog* create(bool withPanel, int showSide, int dismissSide);
    void onKeyBack() override;
    std::string getDialogName() const override { return "TESTDIALOG"; }
    // What the button does: result = 1, then dismiss.
    void press();
    int backCount = 0;

protected:
    TestDialog() = default;
};

// The common dialog with nothing but its title.
class TitledDialog : public BaseDialog {
public:
    static TitledDialog* create(const std::string& title);

protected:
    TitledDialog() = default;
};

// Records every report of a dialog or a popup, as "dismiss 7 1", "tap 3 2", ...
class Recorder : public PVDialogDelegate, public PVPopupDelegate {
public:
    void dialogDidSelect(int tag, int result) override { add("select", tag, result); }
    void dialogDidDismiss(int tag, int result) override { add("dismiss", tag, result); }
    void popupOnTap(int tag, int result) override { add("tap", tag, result); }
    void popupWillDismiss(int tag, int result) override { add("will", tag, result); }
    void popupDidDismiss(int tag, int result) override { add("did", tag, result); }
    void add(const char* what, int tag, int result)
    {
        events.push_back(std::string(what) + " " + std::to_string(tag) + " " +
                         std::to_string(result));
    }
    std::vector<std::string> events;
};

// A director on a GL call recorder with the UI tests' bundle (laid out from tests/ui/data) and a fresh data folder, so the
// language list, the string tables, the themes and the user defaults are the fixtures'.
class UiFixture : public gltest::RecorderDirectorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scene with the layer, running for one frame.
    engine::Scene* runLayer(engine::Node* layer);
    // Frames of 1/20 s until that many seconds have passed.
    void advance(float seconds);
    // A released key, as the platform sends it.
    void releaseKey(engine::EventKeyboard::KeyCode key = engine::EventKeyboard::KeyCode::KEY_ESCAPE);
    // One finger: down, up, or both, at a point in design points (origin bottom-left).
    void touchDown(const engine::Vec2& point);
    void touchUp(const engine::Vec2& point);
    void touchMove(const engine::Vec2& point);
    void tap(const engine::Vec2& point);

    testsupport::TempDir data;
    engine::Touch* touch = nullptr;
};

// The folder of the tests' bundle.
std::string bundleDir();
// Points the file layer at the tests' bundle and every writable folder into dataDir, with the
// services that read them forgotten; forgetServices undoes it.
void useTestBundle(const std::string& dataDir);
void forgetServices();

}  // namespace uitest
