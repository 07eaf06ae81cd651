/*
 * Shows two check-box toggles, one for the confirmation dialog and one for push notifications.
 * initMenus builds each toggle from two MenuButtons that differ only in their icon. It sets each
 * toggle's starting index from Config or from NotificationManager, then centres both in a vertical
 * menu. Each press writes the toggle's new index straight back to its store. The back key slides
 * the screen out and then switches to the settings screen.
 */
#include "game/screens/AdvancedSettingsMenu.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/NotificationManager.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/MenuButton.h"

#include <new>

using namespace engine;

namespace {

constexpr const char* kCheckedIcon = "check_box_on";
constexpr const char* kUncheckedIcon = "check_box_off";
constexpr float kPadding = 10;

// Buttons use 12-point captions on tablets and 14-point elsewhere. The caption's string id is kept
// on the button along with the resolved text.
MenuButton* checkBox(int stringId, const char* fallback, const char* icon)
{
    MenuButton* box = MenuButton::createWithIcon(
        "btn_lightwood", "btn_lightwood_selected", "btn_lightwood_disabled",
        LocalizeManager::getInstance()->getString(stringId, fallback), icon, Vec2(0, 0.5f), nullptr,
        menuscreen::isTablet() ? 12 : 14);
    if (box != nullptr) {
        box->setCaptionStringIndex(stringId);
    }
    return box;
}

MenuItemToggle* toggleOf(MenuButton* first, MenuButton* second, const MenuItem::Callback& callback)
{
    // If either button is missing, the toggle is null, and initMenus leaves it out of the menu.
    if (first == nullptr || second == nullptr) {
        return nullptr;
    }
    return MenuItemToggle::createWithCallback(callback, first, second, nullptr);
}

}  // namespace

AdvancedSettingsMenu* AdvancedSettingsMenu::create()
{
    auto* menu = new (std::nothrow) AdvancedSettingsMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool AdvancedSettingsMenu::init()
{
    return Layer::init() && menuscreen::finishInit(this);
}

void AdvancedSettingsMenu::initMenus()
{
    if (!areMenusBuilt()) {
        addNavigationBar(
            LocalizeManager::getInstance()->getString(kAdvancedSettings, "Advanced Settings"),
            kAdvancedSettings);
        Config* config = AppGlobals::getInstance()->config;
        // This toggle lists the checked state first, so index 0 means checked and index 1
        // unchecked. The index is stored as neverResetPuzzle, so checked means 0. The notification
        // toggle below has the opposite order: index 1 is checked and means enabled.
        confirmationToggle_ = toggleOf(
            checkBox(kConfirmationDialog, "Confirmation Dialog", kCheckedIcon),
            checkBox(kConfirmationDialog, "Confirmation Dialog", kUncheckedIcon),
            [this](Ref* s) { confirmationToggleDidPress(s); });
        notificationToggle_ = toggleOf(
            checkBox(kPushNotification, "Push Notification", kUncheckedIcon),
            checkBox(kPushNotification, "Push Notification", kCheckedIcon),
            [this](Ref* s) { notificationToggleDidPress(s); });
        Vector<MenuItem*> items;
        if (confirmationToggle_ != nullptr) {
            // With no config, the box starts checked, at index 0.
            confirmationToggle_->setSelectedIndex(config != nullptr && config->neverResetPuzzle != 0 ? 1 : 0);
            items.pushBack(confirmationToggle_);
        }
        if (notificationToggle_ != nullptr) {
            notificationToggle_->setSelectedIndex(NotificationManager::getInstance()->isEnabled() ? 1 : 0);
            items.pushBack(notificationToggle_);
        }
        Menu* buttons = Menu::createWithArray(items);
        buttons->setPosition(Vec2(menuscreen::winWidth() / 2, menuscreen::winHeight() / 2));
        setMainMenu(buttons);
        // Items are spaced vertically around the menu's origin, which is the window's centre.
        buttons->alignItemsVerticallyWithPadding(kPadding);
        addChild(buttons, 1);
    }
    MenuLayer::initMenus();
}

void AdvancedSettingsMenu::onEnter()
{
    MenuLayer::onEnter();
}

void AdvancedSettingsMenu::onKeyBack()
{
    slideOutToRightThen([this] { switchToMenu(kScreenSettings); });
}

void AdvancedSettingsMenu::dialogDidDismiss(int, int)
{
}

void AdvancedSettingsMenu::confirmationToggleDidPress(Ref* sender)
{
    menuscreen::click();
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    Config* config = AppGlobals::getInstance()->config;
    if (toggle == nullptr || config == nullptr) {
        return;
    }
    // The new index is copied as is. Unchecking stores 1 and is saved at once.
    config->neverResetPuzzle = static_cast<int>(toggle->getSelectedIndex());
    config->save();
}

void AdvancedSettingsMenu::notificationToggleDidPress(Ref* sender)
{
    menuscreen::click();
    if (auto* toggle = dynamic_cast<MenuItemToggle*>(sender)) {
        // Any non-zero index, which is the checked item here, enables notifications.
        NotificationManager::getInstance()->setEnabled(toggle->getSelectedIndex() != 0);
    }
}
