/*
 * Tests the menu scene: how the background is scaled to the window, opening on a requested start
 * screen, the slide counters set when entering at the pack list, building done only once, and the
 * order of building and input on the first arrival under a fade. MenuSceneStart marks the version
 * current and the policy accepted, so no dialog intervenes. Every test except the background one
 * runs on the fixture's booted game.
 */
#include "engine/foundation/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(MenuBackground, StretchedOnlyAlongTheShortAxis)
{
    struct Case {
        Size content;
        float scaleX;
        float scaleY;
    };
    const Size window(320, 480);
    // Each axis scales by window over content and never below 1: 160×960 in 320×480 gives 2 on x
    // and 0.5 on y, which becomes 1.
    const Case cases[] = {{Size(160, 960), 2.0f, 1.0f},   // narrow and tall: x only
                          {Size(640, 240), 1.0f, 2.0f},   // wide and short: y only
                          {Size(640, 960), 1.0f, 1.0f},   // larger: never shrunk
                          {Size(160, 240), 2.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.width);
        Node* node = Node::create();
        node->setContentSize(c.content);
        MenuScene::fitBackground(node, window);
        EXPECT_FLOAT_EQ(c.scaleX, node->getScaleX());
        EXPECT_FLOAT_EQ(c.scaleY, node->getScaleY());
    }
}

class MenuSceneStart : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        AppGlobals* globals = AppGlobals::getInstance();
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
    }
};

TEST_F(MenuSceneStart, OpensOnTheStartMenu)
{
    for (int start : {kScreenMain, kScreenPackList, kScreenFixedBlockList, kScreenSettings}) {
        SCOPED_TRACE(start);
        AppGlobals::getInstance()->tutorialOrigin = 2;
        MenuScene* menus = openMenus(start);
        ASSERT_NE(menus, nullptr);
        EXPECT_EQ(MenuScene::kSceneTag, menus->getTag());
        EXPECT_EQ(start, shownScreen());
        // SetUp leaves firstMenuEntry false, so every screen is built whichever screen the scene
        // opens on.
        for (int i = 0; i < kScreenCount; ++i) {
            ASSERT_NE(screen(i), nullptr) << "screen " << i;
            EXPECT_TRUE(screen(i)->areMenusBuilt()) << "screen " << i;
        }
    }
    EXPECT_EQ(0, missingFrames());
}

TEST_F(MenuSceneStart, PackListFromPlaySetsTheWayBackFromTheLeft)
{
    AppGlobals::getInstance()->tutorialOrigin = 2;
    openMenus(kScreenPackList);
    // Entering at the pack list presets the counters: the screens before it come back one way, the
    // sub pack list after it the other.
    EXPECT_EQ(1, screen(kScreenMain)->getSlideCounter());
    EXPECT_EQ(1, screen(kScreenPuzzlesMode)->getSlideCounter());
    EXPECT_EQ(-1, screen(kScreenSubPackList)->getSlideCounter());
    pressEscape();
    // 0.21 s lets the back slide settle on the puzzles-mode screen; one more frame starts its
    // entry, which is checked by its x position.
    advance(0.21f);
    ASSERT_EQ(kScreenPuzzlesMode, shownScreen());
    frame();
    // The puzzles-mode screen comes back in from the left edge.
    EXPECT_LT(screen(kScreenPuzzlesMode)->getPositionX(), 0.0f);
}

TEST_F(MenuSceneStart, BuildingTwiceBuildsNothingNew)
{
    MenuScene* menus = openMenus(kScreenMain);
    MultiplexMenu* multiplex = menus->getMultiplex();
    std::vector<size_t> counts;
    for (int i = 0; i < kScreenCount; ++i) {
        // The child counts are taken first; a second initAllMenus must leave every one unchanged.
        counts.push_back(screen(i)->getChildrenCount());
    }
    multiplex->initAllMenus();
    for (int i = 0; i < kScreenCount; ++i) {
        EXPECT_EQ(counts[i], screen(i)->getChildrenCount()) << "screen " << i;
    }
}

// The first arrival after the splash: the screens behind the main menu are built under the
// fade's first half (where the menus are not drawn), the main menu when the fade is over, and
// the buttons take touches once their slide has ended.
TEST_F(MenuSceneStart, FirstArrivalBuildsUnderTheFadeAndTakesInputAfterTheSlide)
{
    AppGlobals::getInstance()->firstMenuEntry = true;
    // An empty scene runs first so that the menu scene arrives through replaceScene under a fade,
    // as it does after the splash.
    runScene(Scene::create());
    scene = MenuScene::create();
    ASSERT_NE(scene, nullptr);
    // Merely created, the scene has built no screen yet: with firstMenuEntry true, building waits
    // for the transition.
    for (int i = 0; i < kScreenCount; ++i) {
        EXPECT_FALSE(screen(i)->areMenusBuilt()) << "screen " << i;
    }
    runScene(TransitionFade::create(1.0f, scene));
    // Halfway through the one-second fade, every screen behind the main menu is built and the main
    // menu is not.
    advance(0.5f);
    for (int i = kScreenMain + 1; i < kScreenCount; ++i) {
        EXPECT_TRUE(screen(i)->areMenusBuilt()) << "screen " << i;
    }
    EXPECT_FALSE(screen(kScreenMain)->areMenusBuilt());
    // At about 1.05 s the fade is over and the menu scene is running, with the main menu built but
    // not yet taking input.
    advance(0.55f);
    EXPECT_EQ(scene, director->getRunningScene());
    EXPECT_TRUE(screen(kScreenMain)->areMenusBuilt());
    EXPECT_EQ(0, logs->count(MainMenu::kTakesInputLine));
    // The input line is logged once the buttons' slide has ended, and the first-entry flag is
    // cleared.
    advance(0.25f);
    EXPECT_EQ(1, logs->count(MainMenu::kTakesInputLine));
    EXPECT_FALSE(AppGlobals::getInstance()->firstMenuEntry);
    EXPECT_EQ(0, missingFrames());
}

}  // namespace
