/*
 * Implements MenuFixture. SetUp creates a headless 320×480 GL context and view at content scale 2,
 * points file lookups at the test bundle and writes into a temporary folder, loads the common
 * sprite sheets, reboots AppGlobals and rebuilds the themes manager. TearDown ends the director
 * and undoes the rest in reverse. Game time moves only through frame, a single 1/60 s main-loop
 * step, so advance and openMenus step time in whole frames. Two free helpers, sceneBox and
 * findByTag, measure nodes in scene points and search the node tree for screen tests.
 */
#include "tests/screens/MenuTestSupport.h"

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/SecurePrefs.h"
#include "game/data/ThemesManager.h"
#include "game/screens/MenuScene.h"
#include "game/screens/SettingsMenu.h"
#include "game/ui/MenuLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace engine;

namespace menutest {

namespace {

// The sheets are named common-0.plist to common-6.plist.
constexpr int kSheetCount = 7;
constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

void MenuFixture::SetUp()
{
    logs = std::make_unique<testsupport::LogCapture>();
    data = std::make_unique<testsupport::TempDir>();
    // Every folder the game writes outside its documents (cloud stand-in, user defaults,
    // caches) lies in the test's own folder too.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        // The last argument 1 overwrites any value the environment already held.
        setenv(variable, data->path().c_str(), 1);
    }
    gl = std::make_unique<testsupport::HeadlessGLContext>(320, 480);
    // A fatal assertion here ends SetUp early, which is why TearDown checks director and view for
    // null.
    ASSERT_TRUE(gl->isValid()) << gl->error();
    director = Director::getInstance();
    view = testsupport::attachContextView(director, 320, 480);
    ASSERT_NE(view, nullptr);
    director->setContentScaleFactor(2);

    FileUtils* files = FileUtils::getInstance();
    const std::string bundle = PARVOLUX_TEST_BUNDLE_DIR;
    // The hd images folder comes first, so its files win over same-named files in the bundle root.
    files->setSearchPaths({bundle + "/images/hd", bundle});
    files->setWritablePath(data->path() + "/");
    // Lookups cached by an earlier test would still point into that test's folders.
    files->purgeCachedEntries();

    for (int i = 0; i < kSheetCount; ++i) {
        char sheet[32];
        std::snprintf(sheet, sizeof sheet, "common-%d.plist", i);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    AppGlobals* globals = AppGlobals::getInstance();
    // Shutting down first drops whatever an earlier test booted; the secure preferences are
    // reloaded before boot so that it reads them from the new folder.
    globals->shutdown();
    SecurePrefs::getInstance().reload();
    globals->runBootSequence();
    ASSERT_NE(globals->config, nullptr);
    ASSERT_FALSE(globals->profiles.empty());
    // The stored theme is the loaded one, as after the splash screen. The themes are read afresh:
    // a manager kept from an earlier test would still hold its theme as loaded, though that
    // test's director dropped the theme's sheets.
    Singleton<ThemesManager>::destroyInstance();
    if (ThemesManager* themes = ThemesManager::getInstance()) {
        themes->setCurrentTheme(globals->config->themeId);
    }
    // As after a return from play: every screen is built with its scene.
    globals->firstMenuEntry = false;
    // Every test begins on screen 0; openMenus sets the screen it asks for.
    globals->startMenu = 0;
    LocalizeManager::getInstance();
}

void MenuFixture::TearDown()
{
    scene = nullptr;
    // The director may already be gone; end takes effect on the following main-loop pass, which
    // runs here.
    if (director != nullptr && Director::getInstanceIfExists() != nullptr) {
        director->end();
        director->mainLoop();
    }
    // Objects autoreleased during the test are released now, before the globals shut down.
    PoolManager::getInstance()->getCurrentPool()->clear();
    AppGlobals::getInstance()->shutdown();
    if (view != nullptr) {
        view->release();
        view = nullptr;
    }
    gl.reset();
    // The log goes back to where it went before the test.
    logs.reset();
}

void MenuFixture::settleInstalledGame()
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->savedVersion = globals->getVersionNumber();
    globals->config->setPreference("config_accept_policy", 1);
    globals->config->setPreference("config_theme_alert", 1);
}

void MenuFixture::showTipBubbles()
{
    settleInstalledGame();
    AppGlobals* globals = AppGlobals::getInstance();
    globals->menuTooltipDismissed = false;
    globals->settingsTooltipDismissed = false;
    globals->config->setPreference("config_theme_alert", 0);
    globals->config->setPreference(SettingsMenu::kThemeAlertPreference, 0);
}

MenuScene* MenuFixture::openMenus(int startMenu)
{
    AppGlobals::getInstance()->startMenu = startMenu;
    scene = MenuScene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    runScene(scene);
    advance(0.5f);
    return scene;
}

void MenuFixture::runScene(Scene* shown)
{
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(shown);
    } else {
        director->replaceScene(shown);
    }
    frame();
}

void MenuFixture::advance(float seconds)
{
    // Runs about seconds × 60 frames, rounded up: 0.5 s gives about 30, and accumulated float
    // error may add one more.
    for (float t = 0; t < seconds; t += kFrame) {
        frame();
    }
}

void MenuFixture::frame()
{
    director->mainLoop(kFrame);
}

int MenuFixture::shownScreen() const
{
    MultiplexMenu* multiplex = scene != nullptr ? scene->getMultiplex() : nullptr;
    return multiplex != nullptr ? static_cast<int>(multiplex->getEnabledLayer()) : -1;
}

MenuLayer* MenuFixture::screen(int index) const
{
    MultiplexMenu* multiplex = scene != nullptr ? scene->getMultiplex() : nullptr;
    return multiplex != nullptr ? multiplex->getMenu(index) : nullptr;
}

void MenuFixture::pressEscape()
{
    EventKeyboard down(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    director->getEventDispatcher()->dispatchEvent(&down);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    director->getEventDispatcher()->dispatchEvent(&up);
}

void MenuFixture::finger(bool down, const Vec2& world)
{
    // A fixed touch id lets the up event end the same touch that the down event began.
    intptr_t ids[] = {7};
    float xs[] = {world.x};
    // The window's y runs downward from the top: in a 480-point-high design, scene y 100 becomes
    // window y 380.
    float ys[] = {view->getDesignResolutionSize().height - world.y};
    if (down) {
        // The base GLView handlers are called explicitly, bypassing any override in FakeGLView.
        view->GLView::handleTouchesBegin(1, ids, xs, ys);
    } else {
        view->GLView::handleTouchesEnd(1, ids, xs, ys);
    }
}

void MenuFixture::tap(const Vec2& world)
{
    finger(true, world);
    frame();
    finger(false, world);
    frame();
}

void MenuFixture::resizeWindow(float width, float height)
{
    view->setDesignResolutionSize(width, height, view->getResolutionPolicy());
    // The director is told of the new size so that menus opened afterwards lay out for it.
    director->onDesignResolutionChanged(Size(width, height));
}

int MenuFixture::missingFrames() const
{
    // Counts every captured log line that contains "no sprite frame".
    return logs->count("no sprite frame");
}

Rect sceneBox(Node* node)
{
    // Takes the content box's two corners in world space; min and abs keep the rectangle valid
    // under a negative scale.
    const Vec2 a = node->convertToWorldSpace(Vec2());
    const Vec2 b = node->convertToWorldSpace(Vec2(node->getContentSize()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Node* findByTag(Node* root, int tag)
{
    if (root == nullptr) {
        return nullptr;
    }
    // Each child is tested before its own subtree, and that subtree is searched before the next
    // sibling.
    for (Node* child : root->getChildren()) {
        if (child->getTag() == tag) {
            return child;
        }
        if (Node* found = findByTag(child, tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace menutest
