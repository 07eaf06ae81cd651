#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/SettingsMenu.h"
#include "game/screens/AdvancedSettingsMenu.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class SettingsScreen : public menutest::MenuFixture {};

TEST_F(SettingsScreen, SoundSwitchStoresEachPress)
{
    Config* config = AppGlobals::getInstance()->config;
    config->sound = 1;
    openMenus(kScreenSettings);
    Menu* buttons = screen(kScreenSettings)->getMainMenu();
    ASSERT_NE(buttons, nullptr);
    auto* sound = dynamic_cast<MenuItemToggle*>(buttons->getChildByTag(SettingsMenu::kSoundTag));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(1u, sound->getSelectedIndex());
    sound->activate();
    EXPECT_EQ(0, config->sound);
    sound->activate();
    EXPECT_EQ(1, config->sound);
    EXPECT_EQ(0, missingFrames());
}

TEST_F(SettingsScreen, ThemeBadgeUntilThemesAreVisited)
{
    Config* config = AppGlobals::getInstance()->config;
    config->setPreference(SettingsMenu::kThemeAlertPreference, 0);
    openMenus(kScreenSettings);
    auto* settings = dynamic_cast<SettingsMenu*>(screen(kScreenSettings));
    Node* theme = settings->getMainMenu()->getChildByTag(SettingsMenu::kThemeTag);
    ASSERT_NE(theme, nullptr);
    Node* badge = theme->getChildByTag(SettingsMenu::kThemeBadgeTag);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());

    dynamic_cast<MenuItem*>(theme)->activate();
    advance(0.5f);
    EXPECT_EQ(kScreenThemes, shownScreen());
    EXPECT_EQ(1, config->getPreference(SettingsMenu::kThemeAlertPreference));
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(SettingsScreen, AdvancedSwitchesStoreAtOnce)
{
    Config* config = AppGlobals::getInstance()->config;
    config->neverResetPuzzle = 0;
    openMenus(kScreenAdvancedSettings);
    auto* advanced = dynamic_cast<AdvancedSettingsMenu*>(screen(kScreenAdvancedSettings));
    ASSERT_NE(advanced, nullptr);
    MenuItemToggle* confirmation = advanced->getConfirmationToggle();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(0u, confirmation->getSelectedIndex());  // checked: the restart asks
    confirmation->activate();
    EXPECT_EQ(1, config->neverResetPuzzle);
    confirmation->activate();
    EXPECT_EQ(0, config->neverResetPuzzle);
}

}  // namespace
