/*
 * Provides the shared helpers behind the UI tests. UiFixture points the simulated device at the
 * test bundle, owns one Touch for simulated input, and tears the services down after each test.
 * addSolidFrame() builds single-colour sprite frames in memory, and addKitFrames() registers those
 * that the dialogs, popups and bars look up by name. TestLayer counts touches, and TestDialog
 * reports presses and back keys. useTestBundle() must run before any service is first used,
 * because it destroys the singletons that cached the old paths.
 */
#include "tests/ui/UiTestSupport.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Touch.h"
#include "engine/foundation/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/LocalizeManager.h"
#include "game/data/ThemesManager.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace uitest {

std::string bundleDir()
{
    // The bundle path comes from the PARVOLUX_UI_TEST_BUNDLE build definition.
    return PARVOLUX_UI_TEST_BUNDLE;
}

void addSolidFrame(const std::string& name, const Size& size, const Color4B& colour)
{
    // Sizes are in points, so the texture is scaled to pixels. For example, a 40x30 frame at scale
    // 2 gets an 80x60 texture.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int width = static_cast<int>(size.width * scale);
    const int height = static_cast<int>(size.height * scale);
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = colour.a;
    }
    auto* texture = new (std::nothrow) Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, width, height,
                          Size(static_cast<float>(width), static_cast<float>(height)));
    // Both strings are built in plist syntax, e.g. "{{0,0},{80,60}}" and "{80,60}". They describe
    // a frame that covers the whole texture with no offset or trimming.
    const std::string rect = "{{0,0},{" + std::to_string(width) + "," + std::to_string(height) + "}}";
    const std::string extent = "{" + std::to_string(width) + "," + std::to_string(height) + "}";
    ValueMap frame;
    frame["frame"] = Value(rect);
    frame["offset"] = Value("{0,0}");
    frame["rotated"] = Value(false);
    frame["sourceColorRect"] = Value(rect);
    frame["sourceSize"] = Value(extent);
    ValueMap frames;
    frames[name] = Value(frame);
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(metadata);
    // The sheet is registered under a made-up plist name per frame, so each frame gets its own key
    // in the cache.
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture,
                                                                   "ui-test-" + name + ".plist");
    // This drops the reference taken by new; the texture is handed to the cache before it is
    // released.
    texture->release();
}

void addKitFrames()
{
    addSolidFrame("dialog_result", kDialogPanel, kPanelColour);
    addSolidFrame("dialog_tutorial", kPopupPanel, kPanelColour);
    addSolidFrame("topbar", kBarSize, kBarColour);
    addSolidFrame("topbar_long", Size(kBarSize.width, kBarSize.height + 20), kBarColour);
    addSolidFrame("btn_navback", Size(40, 30), kButtonColour);
    addSolidFrame("btn_navback_selected", Size(40, 30), kButtonColour);
    addSolidFrame("btn_lightwood", Size(200, 40), kButtonColour);
    addSolidFrame("btn_lightwood_selected", Size(200, 40), kButtonColour);
    addSolidFrame("btn_lightwood_disabled", Size(200, 40), kButtonColour);
    addSolidFrame("new_puzzle_pack", Size(20, 12), kButtonColour);
    addSolidFrame("icon_mode", Size(50, 50), kCellColour);
    // Each table cell frame also gets a "_selected" twin of the same size and colour.
    for (const char* cell : {"table_topcell70", "table_midcell70", "table_bottomcell70"}) {
        addSolidFrame(cell, Size(300, 70), kCellColour);
        addSolidFrame(std::string(cell) + "_selected", Size(300, 70), kCellColour);
    }
    addSolidFrame("table_separator70", Size(280, 2), kBarColour);
    addSolidFrame("cell_arrow_up", Size(16, 10), kButtonColour);
    addSolidFrame("cell_arrow_down", Size(16, 10), kButtonColour);
}

TestLayer* TestLayer::create(bool claimTouches)
{
    auto* layer = new (std::nothrow) TestLayer();
    if (layer != nullptr && layer->init()) {
        // claim is what onTouchBegan returns, so it decides whether this layer keeps the touch.
        layer->claim = claimTouches;
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TestLayer::onTouchBegan(Touch*, Event*)
{
    ++touchesBegan;
    return claim;
}

void TestLayer::onTouchEnded(Touch*, Event*)
{
    ++touchesEnded;
}

TestDialog* TestDialog::create(bool withPanel, int showSide, int dismissSide)
{
    auto* dialog = new (std::nothrow) TestDialog();
    // init(true) is the only setup a dialog without a panel gets; if it fails, the partly built
    // object is deleted and null is returned.
    if (dialog == nullptr || !dialog->init(true)) {
        delete dialog;
        return nullptr;
    }
    if (withPanel) {
        Node* panel = uienv::frameSprite("dialog_result");
        // The panel sits at the dialog's home position and becomes its content, so it slides in
        // from showSide and out to dismissSide. Its button sits 20 points above the panel's bottom
        // edge, centred.
        panel->setPosition(dialog->getHome());
        dialog->addChild(panel);
        dialog->setContent(panel);
        MenuItemSprite* button = MenuItemSprite::create(uienv::frameSprite("btn_navback"),
                                                        uienv::frameSprite("btn_navback_selected"),
                                                        [dialog](Ref*) { dialog->press(); });
        button->setPosition(kDialogPanel.width / 2, 20);
        Menu* menu = Menu::create(button, nullptr);
        menu->setPosition(Vec2());
        panel->addChild(menu);
        dialog->setButtonMenu(menu);
    }
    dialog->setShowFromSide(showSide);
    dialog->setDismissToSide(dismissSide);
    dialog->autorelease();
    return dialog;
}

void TestDialog::onKeyBack()
{
    ++backCount;
    // The back key records result 0 without calling the delegate, unlike press().
    setResult(0);
    dismiss();
}

void TestDialog::press()
{
    // press() sets result 1 and informs any delegate before starting the dismissal.
    setResult(1);
    if (getDelegate() != nullptr) {
        getDelegate()->dialogDidSelect(getDialogTag(), 1);
    }
    dismiss();
}

void useTestBundle(const std::string& dataDir)
{
    LaunchOptions options;
    options.bundle = bundleDir();
    options.dataDir = dataDir;
    SimulatedDevice::setOptions(options);
    // Each singleton is destroyed so that later getInstance() calls do not reuse instances built
    // under the old options.
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    LocalizeManager::destroyInstance();
    ThemesManager::destroyInstance();
}

void forgetServices()
{
    // The game services go first, then the engine caches, and finally the device options are reset
    // to defaults for the next test.
    LocalizeManager::destroyInstance();
    ThemesManager::destroyInstance();
    SpriteFrameCache::destroyInstance();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    SimulatedDevice::setOptions(LaunchOptions());
}

TitledDialog* TitledDialog::create(const std::string& title)
{
    auto* dialog = new (std::nothrow) TitledDialog();
    if (dialog != nullptr && dialog->initWithTitle(title)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

void UiFixture::SetUp()
{
    RecorderDirectorTest::SetUp();
    useTestBundle(data.path());
    // The touch is created once per test and reused by every simulated event; TearDown releases
    // it.
    touch = new Touch();
}

void UiFixture::TearDown()
{
    touch->release();
    // The services are forgotten only after the base tear-down has finished with the director.
    RecorderDirectorTest::TearDown();
    forgetServices();
}

Scene* UiFixture::runLayer(Node* layer)
{
    Scene* scene = Scene::create();
    scene->addChild(layer);
    runScene(scene);
    return scene;
}

void UiFixture::advance(float seconds)
{
    const float step = 0.05f;
    // The loop runs 0.05 s frames until the time is covered. For example, advance(0.2f) runs four
    // frames. The 1e-4 slack stops rounding in the running sum from adding a fifth.
    for (float done = 0; done < seconds - 1e-4f; done += step) {
        frame(step);
    }
}

void UiFixture::releaseKey(EventKeyboard::KeyCode key)
{
    EventKeyboard event(key, false);
    director->getEventDispatcher()->dispatchEvent(&event);
}

namespace {

void sendTouch(Director* director, Touch* touch, EventTouch::EventCode code, const Vec2& point)
{
    // Touches arrive in view coordinates, y down; the fake view is one pixel per point.
    const float height = director->getWinSize().height;
    // The y axis is flipped. For example, a point at y = 5 in a 480-point window is sent as view y
    // 475.
    touch->setTouchInfo(0, point.x, height - point.y);
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    director->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

void UiFixture::touchDown(const Vec2& point)
{
    sendTouch(director, touch, EventTouch::EventCode::BEGAN, point);
}

void UiFixture::touchMove(const Vec2& point)
{
    sendTouch(director, touch, EventTouch::EventCode::MOVED, point);
}

void UiFixture::touchUp(const Vec2& point)
{
    sendTouch(director, touch, EventTouch::EventCode::ENDED, point);
}

void UiFixture::tap(const Vec2& point)
{
    // A tap is a begin and an end at the same point, with no move in between.
    touchDown(point);
    touchUp(point);
}

}  // namespace uitest
