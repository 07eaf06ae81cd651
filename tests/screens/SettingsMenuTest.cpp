/*
 * Drives the settings screens through the menu fixture and checks what their controls store and
 * show. Each test sets the Config fields it reads, opens a screen with openMenus and finds
 * controls by the tags the menu classes publish. It then activates them as a tap would and reads
 * the result back from the Config held by AppGlobals. The TipBubbles fixture opens each bubble
 * listed in kBubbles with both hints unseen, then checks that the caption is in the current
 * language and fits inside the bubble.
 */
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/AdvancedSettingsMenu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/SettingsMenu.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class SettingsScreen : public menutest::MenuFixture {};

TEST_F(SettingsScreen, SoundSwitchStoresEachPress)
{
    Config* config = AppGlobals::getInstance()->config;
    // Starts with sound on, so the toggle must open on index 1 and the first press has a visible
    // effect.
    config->sound = 1;
    openMenus(kScreenSettings);
    Menu* buttons = screen(kScreenSettings)->getMainMenu();
    ASSERT_NE(buttons, nullptr);
    auto* sound = dynamic_cast<MenuItemToggle*>(buttons->getChildByTag(SettingsMenu::kSoundTag));
    ASSERT_NE(sound, nullptr);
    // The toggle's selected index must follow the stored value: sound 1 opens it on index 1.
    EXPECT_EQ(1u, sound->getSelectedIndex());
    sound->activate();
    // Each activate flips the toggle and writes through to Config at once, 1 to 0 to 1, with no
    // separate save step.
    EXPECT_EQ(0, config->sound);
    sound->activate();
    EXPECT_EQ(1, config->sound);
    EXPECT_EQ(0, missingFrames());
}

TEST_F(SettingsScreen, ThemeBadgeUntilThemesAreVisited)
{
    Config* config = AppGlobals::getInstance()->config;
    // Preference 0 means the themes screen has not been visited, the state in which the badge must
    // show.
    config->setPreference(SettingsMenu::kThemeAlertPreference, 0);
    openMenus(kScreenSettings);
    auto* settings = dynamic_cast<SettingsMenu*>(screen(kScreenSettings));
    Node* theme = settings->getMainMenu()->getChildByTag(SettingsMenu::kThemeTag);
    ASSERT_NE(theme, nullptr);
    Node* badge = theme->getChildByTag(SettingsMenu::kThemeBadgeTag);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());

    dynamic_cast<MenuItem*>(theme)->activate();
    // Half a second of frames lets the screen change finish before the shown screen is checked.
    advance(0.5f);
    EXPECT_EQ(kScreenThemes, shownScreen());
    // Visiting themes stores 1 and hides the same badge node, without the settings screen being
    // reopened.
    EXPECT_EQ(1, config->getPreference(SettingsMenu::kThemeAlertPreference));
    EXPECT_FALSE(badge->isVisible());
}

// The two tip bubbles: beside the main menu's settings button and the settings menu's themes
// button.
struct Bubble {
    int screenIndex;
    int menuTag;  // 0: the screen's main menu
    int tooltipTag;
    const char* key;
    const char* english;
};
// menuTag 0 selects getMainMenu(); the main screen's bubble sits under a child menu found by
// MainMenu::kButtonMenuTag.
const Bubble kBubbles[] = {
    {kScreenMain, MainMenu::kButtonMenuTag, MainMenu::kTooltipTag, "tooltip_settings",
     "Tap here for sound and themes"},
    {kScreenSettings, 0, SettingsMenu::kTooltipTag, "tooltip_themes", "Tap here for more"},
};

class TipBubbles : public menutest::MenuFixture {
protected:
    // Opens the bubble's screen with both hints unseen and returns the bubble shown on it.
    MenuButton* openBubble(const Bubble& bubble)
    {
        // Called before openMenus so the screen is built with both hints unseen.
        showTipBubbles();
        openMenus(bubble.screenIndex);
        MenuLayer* layer = screen(bubble.screenIndex);
        if (layer == nullptr) {
            return nullptr;
        }
        Node* buttons =
            bubble.menuTag != 0 ? layer->getChildByTag(bubble.menuTag) : layer->getMainMenu();
        // Null at any missing step lets the caller's ASSERT_NE report the failure instead of a
        // crash here.
        return buttons != nullptr
                   ? dynamic_cast<MenuButton*>(buttons->getChildByTag(bubble.tooltipTag))
                   : nullptr;
    }
};

TEST_F(TipBubbles, SpeakThePlayersLanguage)
{
    const int japanese = 8;
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    texts->setLanguage(japanese);
    // Asserting the id right after setLanguage catches a language the manager does not take,
    // before any caption is checked.
    ASSERT_EQ(japanese, texts->getCurrentLanguageId());
    for (const Bubble& bubble : kBubbles) {
        SCOPED_TRACE(bubble.key);
        MenuButton* tooltip = openBubble(bubble);
        ASSERT_NE(tooltip, nullptr);
        ASSERT_NE(tooltip->getCaption(), nullptr);
        const std::string caption = tooltip->getCaption()->getString();
        // The caption must equal the localized string and must not contain the English text, so a
        // caption left in English fails.
        EXPECT_EQ(texts->getString(bubble.key, ""), caption);
        EXPECT_EQ(caption.find(bubble.english), std::string::npos) << caption;
    }
    // Restores the previous language so later tests start from it.
    texts->setLanguage(previous);
}

// Two lines of the Thai face are as tall as the whole bubble at the size the menus ask for: in
// every language the caption, as drawn, stays off the bubble's rim (3 pt at the top and the
// bottom, 5 pt at the sides).
TEST_F(TipBubbles, CaptionStaysInsideTheBubbleInEveryLanguage)
{
    testsupport::inEveryLanguage([&](const LanguageRecord& language) {
        for (const Bubble& bubble : kBubbles) {
            SCOPED_TRACE(bubble.key);
            MenuButton* tooltip = openBubble(bubble);
            ASSERT_NE(tooltip, nullptr);
            LocalizeLabel* caption = tooltip->getCaption();
            ASSERT_NE(caption, nullptr);
            // The Thai face must be in use exactly when the current language's suffix is the Thai
            // one.
            EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix, caption->isUsingThaiFont());
            constexpr float kRimX = 5, kRimY = 3;
            const Size bubbleSize = tooltip->getContentSize();
            // inside is the bubble's content box shrunk by the rim: a 100 x 30 bubble gives x from
            // 5 to 95 and y from 3 to 27.
            const Rect inside(kRimX, kRimY, bubbleSize.width - 2 * kRimX,
                              bubbleSize.height - 2 * kRimY);
            const Rect drawn = caption->getBoundingBox();
            EXPECT_GE(drawn.getMinY(), inside.getMinY()) << caption->getString();
            EXPECT_LE(drawn.getMaxY(), inside.getMaxY()) << caption->getString();
            EXPECT_GE(drawn.getMinX(), inside.getMinX()) << caption->getString();
            EXPECT_LE(drawn.getMaxX(), inside.getMaxX()) << caption->getString();
        }
    });
}

TEST_F(SettingsScreen, AdvancedSwitchesStoreAtOnce)
{
    Config* config = AppGlobals::getInstance()->config;
    // 0 means the restart confirmation is asked, so the toggle must open on index 0.
    config->neverResetPuzzle = 0;
    openMenus(kScreenAdvancedSettings);
    auto* advanced = dynamic_cast<AdvancedSettingsMenu*>(screen(kScreenAdvancedSettings));
    ASSERT_NE(advanced, nullptr);
    MenuItemToggle* confirmation = advanced->getConfirmationToggle();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(0u, confirmation->getSelectedIndex());  // checked: the restart asks
    // Activating writes to Config immediately, without leaving the screen: index 1 stores 1, and a
    // second press stores 0 again.
    confirmation->activate();
    EXPECT_EQ(1, config->neverResetPuzzle);
    confirmation->activate();
    EXPECT_EQ(0, config->neverResetPuzzle);
}

}  // namespace
