#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/SettingsMenu.h"
#include "game/screens/AdvancedSettingsMenu.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/LocalizeManager.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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

// The tip bubbles beside the main menu's settings button and the settings menu's themes button
// speak the player's language.
TEST_F(SettingsScreen, TipBubblesSpeakThePlayersLanguage)
{
    const int japanese = 8;
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    texts->setLanguage(japanese);
    ASSERT_EQ(japanese, texts->getCurrentLanguageId());
    AppGlobals* globals = AppGlobals::getInstance();
    globals->savedVersion = globals->getVersionNumber();
    globals->menuTooltipDismissed = false;
    globals->settingsTooltipDismissed = false;
    Config* config = globals->config;
    config->setPreference("config_accept_policy", 1);
    config->setPreference("config_theme_alert", 0);
    config->setPreference(SettingsMenu::kThemeAlertPreference, 0);

    struct Bubble {
        int screenIndex;
        int menuTag;  // 0: the screen's main menu
        int tooltipTag;
        const char* key;
        const char* english;
    };
    const Bubble bubbles[] = {
        {kScreenMain, MainMenu::kButtonMenuTag, MainMenu::kTooltipTag, "tooltip_settings",
         "Tap here for sound and themes"},
        {kScreenSettings, 0, SettingsMenu::kTooltipTag, "tooltip_themes", "Tap here for more"},
    };
    for (const Bubble& bubble : bubbles) {
        SCOPED_TRACE(bubble.key);
        openMenus(bubble.screenIndex);
        MenuLayer* layer = screen(bubble.screenIndex);
        ASSERT_NE(layer, nullptr);
        Node* buttons = bubble.menuTag != 0 ? layer->getChildByTag(bubble.menuTag)
                                            : layer->getMainMenu();
        ASSERT_NE(buttons, nullptr);
        auto* tooltip = dynamic_cast<MenuButton*>(buttons->getChildByTag(bubble.tooltipTag));
        ASSERT_NE(tooltip, nullptr);
        ASSERT_NE(tooltip->getCaption(), nullptr);
        const std::string caption = tooltip->getCaption()->getString();
        EXPECT_EQ(texts->getString(bubble.key, ""), caption);
        EXPECT_EQ(caption.find(bubble.english), std::string::npos) << caption;
    }
    texts->setLanguage(previous);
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
