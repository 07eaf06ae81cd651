#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/NavigationBar.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Navigation : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        settleInstalledGame();
    }

    // Presses the main menu's button with that tag in its button menu.
    void pressMainButton(int tag)
    {
        Node* buttons = screen(kScreenMain)->getChildByTag(MainMenu::kButtonMenuTag);
        ASSERT_NE(buttons, nullptr);
        auto* item = dynamic_cast<MenuItem*>(buttons->getChildByTag(tag));
        ASSERT_NE(item, nullptr);
        item->activate();
    }

    void pressBackButton()
    {
        MenuLayer* shown = screen(shownScreen());
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->getNavigationBar(), nullptr);
        shown->getNavigationBar()->getBackButton()->activate();
    }
};

TEST_F(Navigation, MainMenuButtonsLeadDeeperAndBackKeyReturns)
{
    struct Case {
        int tag;
        int screen;
    };
    const Case cases[] = {{MainMenu::kPlayTag, kScreenPlayMode},
                          {MainMenu::kPuzzlesTag, kScreenPuzzlesMode},
                          {MainMenu::kSettingsTag, kScreenSettings}};
    openMenus(kScreenMain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_EQ(kScreenMain, shownScreen());
        pressMainButton(c.tag);
        advance(MenuLayer::kSlideSeconds + 0.05f);
        ASSERT_EQ(c.screen, shownScreen());
        frame();
        // Deeper screens come in from the right.
        EXPECT_GT(screen(c.screen)->getPositionX(), 0.0f);
        advance(0.3f);
        pressEscape();
        advance(0.5f);
        EXPECT_EQ(kScreenMain, shownScreen());
        EXPECT_FLOAT_EQ(0, screen(kScreenMain)->getPositionX());
    }
    EXPECT_EQ(0, missingFrames());
}

struct BackCase {
    int start;
    int expected;
};

// Every screen with a back button, opened directly, goes back to its parent by the button.
const BackCase kBackCases[] = {
    {kScreenPlayMode, kScreenMain},       {kScreenPuzzlesMode, kScreenMain},
    {kScreenSubPackList, kScreenPackList}, {kScreenSettings, kScreenMain},
    {kScreenLanguage, kScreenMain},       {kScreenThemes, kScreenSettings},
    {kScreenStatistics, kScreenSettings}, {kScreenAdvancedSettings, kScreenSettings},
    {kScreenFixedBlockList, kScreenPuzzlesMode}, {kScreenPackList, kScreenPuzzlesMode},
    {kScreenCredits, kScreenSettings},    {kScreenTutorial, kScreenSettings},
};

TEST_F(Navigation, BackButtonOfEveryScreen)
{
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(c.start);
        // Opened as from the puzzles-mode tutorial, so no list falls back to play.
        AppGlobals::getInstance()->tutorialOrigin = 2;
        openMenus(c.start);
        ASSERT_EQ(c.start, shownScreen());
        pressBackButton();
        advance(0.5f);
        EXPECT_EQ(c.expected, shownScreen());
    }
    EXPECT_EQ(0, missingFrames());
}

TEST_F(Navigation, EscapeOfEveryScreen)
{
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(c.start);
        AppGlobals::getInstance()->tutorialOrigin = 2;
        openMenus(c.start);
        pressEscape();
        advance(0.5f);
        EXPECT_EQ(c.expected, shownScreen());
        // Going back, the parent enters from the left unless it was never left.
        EXPECT_FLOAT_EQ(0, screen(c.expected)->getPositionX());
    }
}

TEST_F(Navigation, EscapeDuringSlideIsIgnored)
{
    openMenus(kScreenMain);
    pressMainButton(MainMenu::kPlayTag);
    frame();
    pressEscape();  // the main menu is sliding out and takes no keys
    advance(0.5f);
    EXPECT_EQ(kScreenPlayMode, shownScreen());
}

}  // namespace
