/*
 * Builds the settings screen: one button menu centred on the window with a sound toggle, a theme
 * button, three captioned buttons and three icon buttons, any of which is left out when its
 * sprites fail to load. Each press plays a click and then changes the config, opens a page, shows
 * support pages or slides left to another screen through leaveTo. A theme hint, an alert mark on
 * the theme button plus a first-time tooltip, is applied on build and on every entry until the
 * config's theme alert preference is 1. hideThemeAlert sets that preference, and closing the
 * tooltip sets a global flag that keeps it from returning.
 */
#include "game/screens/SettingsMenu.h"

#include "engine/foundation/Vector.h"
#include "engine/platform/Application.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/screens/MenuEffects.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/services/BuildSettings.h"
#include "game/services/SupportsManager_ios.h"
#include "game/ui/MenuButton.h"
#include "game/ui/NavigationBar.h"

#include <cmath>
#include <new>

using namespace engine;

namespace {

constexpr const char* kSelectEvent = "Setting Select";
constexpr float kRowGap = 10;  // points between the stacked caption buttons

// Null when either sprite fails to load, which is why every item below is null-checked before use.
MenuItemSprite* spriteItem(const char* normal, const char* selected,
                           const MenuItem::Callback& callback)
{
    Sprite* n = menuscreen::sprite(normal);
    Sprite* s = menuscreen::sprite(selected);
    if (n == nullptr || s == nullptr) {
        return nullptr;
    }
    return MenuItemSprite::create(n, s, callback);
}

// The toggle's states share one selected image and have no callback of their own; the toggle's
// callback handles presses.
MenuItemSprite* toggleState(const char* normal)
{
    return spriteItem(normal, "btn_sound_selected", nullptr);
}

// Does nothing when there is no application instance.
void openPage(const char* url)
{
    if (Application* application = Application::getInstance()) {
        application->openURL(url);
    }
}

// Treats a missing item as zero-sized so the layout sums below still work.
Size sizeOf(Node* node)
{
    return node != nullptr ? node->getContentSize() : Size();
}

}  // namespace

// Allocation or init failure returns null; success is autoreleased.
SettingsMenu* SettingsMenu::create()
{
    auto* menu = new (std::nothrow) SettingsMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool SettingsMenu::init()
{
    return Layer::init() && menuscreen::finishInit(this);
}

void SettingsMenu::initMenus()
{
    // Builds the buttons once; later calls only run the base step.
    if (!areMenusBuilt()) {
        LocalizeManager* texts = LocalizeManager::getInstance();
        Config* config = AppGlobals::getInstance()->config;
        addNavigationBar(texts->getString(kMenuSettings, "Settings"), kMenuSettings);

        MenuItemSprite* soundOff = toggleState("btn_sound_off");
        MenuItemSprite* soundOn = toggleState("btn_sound_on");
        MenuItemToggle* sound = nullptr;
        if (soundOff != nullptr && soundOn != nullptr) {
            sound = MenuItemToggle::createWithCallback([this](Ref* s) { soundButtonDidPress(s); },
                                                       soundOff, soundOn, nullptr);
            // State 1 is on, matching soundButtonDidPress, which writes the index back as the
            // sound setting; no config or a zero setting shows off.
            sound->setSelectedIndex(config != nullptr && config->sound != 0 ? 1 : 0);
            // The tags let showThemeAlert and showThemeTooltip find buttons by tag later.
            sound->setTag(kSoundTag);
        }
        MenuItemSprite* theme = spriteItem("btn_theme", "btn_theme_selected",
                                           [this](Ref* s) { themesButtonDidPress(s); });
        MenuButton* statistics = MenuButton::create(
            "btn_lightwood", "btn_lightwood_selected", texts->getString(kMenuStatistics, "Statistics"),
            [this](Ref* s) { statisticsButtonDidPress(s); });
        MenuButton* advanced = MenuButton::create(
            "btn_lightwood", "btn_lightwood_selected",
            texts->getString(kAdvancedSettings, "Advanced Settings"),
            [this](Ref* s) { advancedSettingsDidPress(s); });
        MenuButton* tutorial = MenuButton::create(
            "btn_lightwood", "btn_lightwood_selected", texts->getString(kMenuTutorial, "Tutorial"),
            [this](Ref* s) { tutorialButtonDidPress(s); });
        MenuItemSprite* moreGames = spriteItem("btn_moregame", "btn_moregame_selected",
                                               [this](Ref* s) { moreGamesButtonDidPress(s); });
        MenuItemSprite* support = spriteItem("btn_support", "btn_support_selected",
                                             [this](Ref* s) { supportButtonDidPress(s); });
        MenuItemSprite* social = spriteItem("btn_fb", "btn_fb_selected",
                                            [this](Ref* s) { socialButtonDidPress(s); });
        if (theme != nullptr) {
            theme->setTag(kThemeTag);
        }
        if (statistics != nullptr) {
            statistics->setTag(kStatisticsTag);
            statistics->setCaptionStringIndex(kMenuStatistics);
        }
        if (tutorial != nullptr) {
            tutorial->setTag(kTutorialTag);
            tutorial->setCaptionStringIndex(kMenuTutorial);
        }
        if (advanced != nullptr) {
            advanced->setCaptionStringIndex(kAdvancedSettings);
        }
        if (moreGames != nullptr) {
            moreGames->setTag(kMoreGamesTag);
        }
        if (support != nullptr) {
            support->setTag(kSupportTag);
        }

        // Caption buttons stacked around the tutorial button, icons in a row above and below.
        const float statisticsY = sizeOf(statistics).height + kRowGap;
        // Example with 60-point caption buttons: statisticsY is 70 and topY is trunc(70 + 60 + 16)
        // = 146.
        const float topY = std::trunc(statisticsY + sizeOf(statistics).height + 16);
        const float advancedY = -sizeOf(advanced).height - kRowGap;
        // With 60-point buttons advancedY is -70 and bottomY is trunc(-70 - 120 - 10) = -200;
        // trunc rounds toward zero.
        const float bottomY = std::trunc(advancedY - 2 * sizeOf(advanced).height - kRowGap);
        if (tutorial != nullptr) {
            tutorial->setPosition(Vec2());
        }
        if (statistics != nullptr) {
            statistics->setPosition(Vec2(0, statisticsY));
        }
        if (sound != nullptr) {
            // Sound sits one own width left of centre and theme one width right, on the top row.
            sound->setPosition(Vec2(-sizeOf(sound).width, topY));
        }
        if (theme != nullptr) {
            theme->setPosition(Vec2(sizeOf(theme).width, topY));
        }
        if (advanced != nullptr) {
            advanced->setPosition(Vec2(0, advancedY));
        }
        if (social != nullptr) {
            // Social and more-games sit 1.6 widths either side of support on the bottom row.
            social->setPosition(Vec2(-1.6f * sizeOf(social).width, bottomY));
        }
        if (support != nullptr) {
            support->setPosition(Vec2(0, bottomY));
        }
        if (moreGames != nullptr) {
            moreGames->setPosition(Vec2(1.6f * sizeOf(moreGames).width, bottomY));
        }

        // Only items that exist are added, in this order.
        Vector<MenuItem*> items;
        for (MenuItem* item : {static_cast<MenuItem*>(sound), static_cast<MenuItem*>(theme),
                               static_cast<MenuItem*>(statistics), static_cast<MenuItem*>(tutorial),
                               static_cast<MenuItem*>(advanced), static_cast<MenuItem*>(social),
                               static_cast<MenuItem*>(support), static_cast<MenuItem*>(moreGames)}) {
            if (item != nullptr) {
                items.pushBack(item);
            }
        }
        Menu* buttons = Menu::createWithArray(items);
        // Item positions are offsets from this centre point.
        buttons->setPosition(Vec2(menuscreen::winWidth() / 2, menuscreen::winHeight() / 2));
        // Registered as the main menu so getMainMenu can find buttons by tag for the alert and
        // tooltip.
        setMainMenu(buttons);
        addChild(buttons, 1);
        // Applied here on build and again by onEnter on every entry.
        applyThemeHint();
    }
    MenuLayer::initMenus();
}

void SettingsMenu::applyThemeHint()
{
    Config* config = AppGlobals::getInstance()->config;
    // A preference of 1 means the theme alert was already dealt with and nothing is shown.
    if (config != nullptr && config->getPreference(kThemeAlertPreference) == 1) {
        return;
    }
    showThemeAlert();
    // The tooltip is skipped once the flag is set, but the alert mark still shows.
    if (!AppGlobals::getInstance()->settingsTooltipDismissed) {
        showThemeTooltip();
    }
}

void SettingsMenu::onEnter()
{
    MenuLayer::onEnter();
    menureport::screenEntered("Setting Select Screen");
    applyThemeHint();
}

void SettingsMenu::onExit()
{
    Node::onExit();
}

void SettingsMenu::onKeyBack()
{
    menureport::button(kSelectEvent, "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenMain); });
}

void SettingsMenu::dialogDidDismiss(int, int)
{
}

// Values are captured by copy; the tutorial origin is reset and the screen switched only after the
// slide ends.
void SettingsMenu::leaveTo(int menuIndex, bool resetTutorialOrigin)
{
    slideOutToLeftThen([this, menuIndex, resetTutorialOrigin] {
        if (resetTutorialOrigin) {
            AppGlobals::getInstance()->tutorialOrigin = 0;
        }
        switchToMenu(menuIndex);
    });
}

void SettingsMenu::soundButtonDidPress(Ref* sender)
{
    menuscreen::click();
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    Config* config = AppGlobals::getInstance()->config;
    if (toggle == nullptr || config == nullptr) {
        return;
    }
    // The toggle's index becomes the stored setting, 0 off and 1 on, and is saved at once.
    config->sound = static_cast<int>(toggle->getSelectedIndex());
    config->save();
    menureport::button(kSelectEvent, toggle->getSelectedIndex() == 1 ? "Sound On" : "Sound Off");
    // The click of a switch that turns sound on is heard only from now on.
}

void SettingsMenu::themesButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button(kSelectEvent, "Theme Select Button");
    // Setting the preference here keeps the theme hint from showing on later entries.
    hideThemeAlert();
    leaveTo(kScreenThemes, false);
}

void SettingsMenu::statisticsButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button(kSelectEvent, "Statistic Button");
    leaveTo(kScreenStatistics, false);
}

void SettingsMenu::advancedSettingsDidPress(Ref*)
{
    menuscreen::click();
    // Advanced settings and tutorial reset the tutorial origin; statistics and themes keep it.
    leaveTo(kScreenAdvancedSettings, true);
}

void SettingsMenu::tutorialButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button(kSelectEvent, "Tutorial Mode Select Button");
    leaveTo(kScreenTutorial, true);
}

void SettingsMenu::moreGamesButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button(kSelectEvent, "More games Button");
    if (Config* config = AppGlobals::getInstance()->config) {
        // The state flag is saved before the app opens the outside page.
        config->setState(Config::kStateSettingsVisited, 0, true);
        config->save();
    }
    openPage(buildsettings::kDeveloperPageUrl);
}

void SettingsMenu::supportButtonDidPress(Ref*)
{
    menuscreen::click();
    showSupportFaqs();
}

void SettingsMenu::socialButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button("Main Menu Select", "Facebook Button");
    openPage(buildsettings::kSocialPageUrl);
}

void SettingsMenu::showThemeAlert()
{
    if (Menu* buttons = getMainMenu()) {
        menueffects::showAlertMark(buttons->getChildByTag(kThemeTag), kThemeBadgeTag);
    }
}

void SettingsMenu::showThemeTooltip()
{
    Menu* buttons = getMainMenu();
    if (buttons == nullptr) {
        return;
    }
    const float bar = getNavigationBar() != nullptr ? getNavigationBar()->getContentSize().height : 0;
    // The height from the menu's origin up to the bar's lower edge, e.g. 1024 - 88 - 512 = 424,
    // passed to showTooltip as the last argument.
    const float ceiling = menuscreen::winHeight() - bar - buttons->getPositionY();
    // Tapping the tooltip and its second callback both end in hideThemeTooltip.
    menueffects::showTooltip(
        buttons, buttons->getChildByTag(kThemeTag), kTooltipTag, localizekeys::kThemesTooltip,
        kTooltipText, 11, [this] { tooltipDidPress(nullptr); }, [this] { hideThemeTooltip(); },
        ceiling);
}

void SettingsMenu::hideThemeTooltip()
{
    // The flag is set only when hideTooltip reports it did close a tooltip.
    if (menueffects::hideTooltip(getMainMenu(), kTooltipTag)) {
        AppGlobals::getInstance()->settingsTooltipDismissed = true;
    }
}

void SettingsMenu::tooltipDidPress(Ref*)
{
    menuscreen::click();
    hideThemeTooltip();
}

void SettingsMenu::hideThemeAlert()
{
    if (Menu* buttons = getMainMenu()) {
        menueffects::hideAlertMark(buttons->getChildByTag(kThemeTag), kThemeBadgeTag);
    }
    if (Config* config = AppGlobals::getInstance()->config) {
        // Set even when no menu exists, so the hint stays off from now on.
        config->setPreference(kThemeAlertPreference, 1);
    }
    // Closing the alert also closes any tooltip pointing at the theme button.
    hideThemeTooltip();
}
