/*
 * Builds and answers the restart question. create refuses a null parent, runs init and shows the
 * dialog on the parent at z-order 255. ask supplies the localized title and captions, plus a
 * message that depends on whether a hint runs. init lays out an optional message under a corner
 * icon, an optional "never ask again" toggle that reads config->neverResetPuzzle, and yes and no
 * buttons, all in one menu handed to setButtonMenu. buttonDidPress stores the pressed item's tag
 * in result_: the toggle only saves the config and leaves the dialog open, while yes and no
 * dismiss it.
 */
#include "game/play/RestartDialog.h"

#include "engine/foundation/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/play/MenuDialog.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <new>

using namespace engine;

namespace {

constexpr int kZOrder = 255;
constexpr float kMenuY = 20.0f;
constexpr float kRowY = 15.0f;
constexpr float kRowYTablet = 7.0f;
constexpr float kButtonX = 70.0f;
constexpr float kFontSize = 18.0f;
constexpr float kMessageSize = 18.0f;
constexpr float kMessageSizeTablet = 14.0f;
constexpr float kCheckSize = 16.0f;
constexpr float kCheckSizeTablet = 14.0f;
// On a tablet the gap works out to 22 · 14 / 18 ≈ 17.1 points.
constexpr float kMessageBelowIcon = 22.0f;
// The tablet's smaller message keeps the phone's room under the title: the gap under the icon
// shrinks only with the message's size (a fixed 6 points put it right under the title).
constexpr float kMessageBelowIconTablet = kMessageBelowIcon * kMessageSizeTablet / kMessageSize;
constexpr float kIconBelowTop = 19.0f;
constexpr float kMessageAboveRow = 2.0f;  // points between the message and the check box row
// Indices into the toggle's items in the order passed to createWithCallback: the ticked button
// first, the unticked one second.
constexpr unsigned kTicked = 0;
constexpr unsigned kUnticked = 1;

}  // namespace

RestartDialog* RestartDialog::create(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                                     const std::string& title, const std::string& message,
                                     const std::string& yesCaption, const std::string& noCaption,
                                     const std::string& checkCaption)
{
    if (parent == nullptr) {
        return nullptr;
    }
    // Nothing is made for a null parent, and a failed init deletes the dialog before it is ever
    // shown.
    auto* dialog = new (std::nothrow) RestartDialog();
    if (dialog == nullptr) {
        return nullptr;
    }
    if (!dialog->init(title, message, yesCaption, noCaption, checkCaption)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    // The dialog is autoreleased and shown in the same call, so the caller receives it already on
    // the parent with its delegate and tag.
    dialog->show(parent, delegate, tag, kZOrder, true);
    return dialog;
}

RestartDialog* RestartDialog::ask(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                                  bool hintRunning)
{
    const std::string message =
        hintRunning ? dialogtext::text("game_reset_des",
                                       "The game will reset and the hint will solve this puzzle "
                                       "again. Would you like to do that?")
                    : dialogtext::text(localizekeys::kRestartQuestion,
                                       "Restart this puzzle? Your moves will be lost.");
    return create(parent, tag, delegate,
                  dialogtext::text("dlg_puzzle_progress", "Puzzle in progress"), message,
                  dialogtext::text("dlg_yes", "Yes"), dialogtext::text("dlg_no", "No"),
                  dialogtext::text("dlg_never", "Never ask again"));
}

bool RestartDialog::init(const std::string& title, const std::string& message,
                         const std::string& yes, const std::string& no, const std::string& check)
{
    // An empty title falls back to the shared default title.
    if (!initWithTitle(title.empty() ? dialogtext::kDefaultTitle : title)) {
        return false;
    }
    const bool tablet = uienv::isTablet();
    const Size panel = content_->getContentSize();
    LocalizeLabel* text = nullptr;
    // Without a message no icon is added, and the lift of the message further down is skipped.
    if (!message.empty()) {
        Node* icon = dialogtext::addCornerIcon(content_);
        // A missing icon counts as zero height. The message's centre then sits 22 points below the
        // icon's top line, or about 17.1 on a tablet.
        const float iconHeight = icon != nullptr ? icon->getContentSize().height : 0.0f;
        text = dialogtext::label(
            message, panel.width - 20, panel.height - 30,
            static_cast<int>(TextHAlignment::CENTER), static_cast<int>(TextVAlignment::CENTER),
            tablet ? kMessageSizeTablet : kMessageSize);
        const float iconY = panel.height - kIconBelowTop;
        text->setPosition(Vec2(panel.width / 2, iconY - iconHeight -
                                                    (tablet ? kMessageBelowIconTablet
                                                            : kMessageBelowIcon)));
        content_->addChild(text);
    }
    const float rowY = tablet ? kRowYTablet : kRowY;
    // One handler serves every item: the toggle, yes and no all report through their tags.
    auto press = [this](Ref* sender) { buttonDidPress(sender); };

    MenuItemToggle* toggle = nullptr;
    if (!check.empty()) {
        const float size = tablet ? kCheckSizeTablet : kCheckSize;
        MenuButton* on = MenuButton::createWithSideCaption("check_box_on", "check_box_on",
                                                           "check_box_on", check, true, nullptr,
                                                           size);
        MenuButton* off = MenuButton::createWithSideCaption("check_box_off", "check_box_off",
                                                            "check_box_off", check, true, nullptr,
                                                            size);
        toggle = MenuItemToggle::createWithCallback(press, on, off);
        toggle->setTag(kCheckTag);
        Config* config = AppGlobals::getInstance()->config;
        const bool never = config != nullptr && config->neverResetPuzzle != 0;
        // The saved flag decides the starting state: a set neverResetPuzzle shows the ticked box,
        // and a missing config shows it unticked.
        toggle->setSelectedIndex(never ? kTicked : kUnticked);
        // Placed in menu coordinates two item heights above the button row; for example a 30-point
        // toggle on a phone sits at 2·30 + 15 = 75.
        toggle->setPosition(Vec2(0.0f, 2 * toggle->getContentSize().height + rowY));
        if (text != nullptr) {
            // A message of taller lines (the Thai face) rises as far as it must to stay clear
            // of the check box row under it.
            const float rowTop =
                kMenuY + toggle->getPositionY() + toggle->getContentSize().height / 2;
            // The height is set to 0 to read how much height the lines really need, then restored.
            // With the 75-point toggle above, rowTop is 20 + 75 + 15 = 110, so a 40-point message
            // is raised to at least 110 + 2 + 20 = 132.
            const Size box = text->getDimensions();
            text->setDimensions(box.width, 0);
            const float lines = text->getContentSize().height;
            text->setDimensions(box.width, box.height);
            text->setPositionY(
                std::max(text->getPositionY(), rowTop + kMessageAboveRow + lines / 2));
        }
    }
    MenuItemLabel* yesItem =
        dialogtext::textButton(yes, static_cast<int>(TextHAlignment::LEFT), kFontSize, kYesTag,
                               press);
    yesItem->setPosition(Vec2(-kButtonX, rowY));
    MenuItemLabel* noItem = nullptr;
    if (!no.empty()) {
        noItem = dialogtext::textButton(no, static_cast<int>(TextHAlignment::RIGHT), kFontSize,
                                        kNoTag, press);
        noItem->setPosition(Vec2(kButtonX, rowY));
    }
    // The menu is anchored at the panel's horizontal centre, 20 points up, so the item offsets of
    // ±70 put yes left and no right of centre.
    Menu* menu = Menu::create(static_cast<MenuItem*>(yesItem));
    menu->setPosition(Vec2(panel.width / 2, kMenuY));
    content_->addChild(menu);
    if (noItem != nullptr) {
        menu->addChild(noItem);
    }
    if (toggle != nullptr) {
        menu->addChild(toggle);
    }
    // A lone yes button is centred instead of kept at the left.
    if (noItem == nullptr && toggle == nullptr) {
        yesItem->setPosition(Vec2(0.0f, rowY));
    }
    setButtonMenu(menu);
    return true;
}

void RestartDialog::buttonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    // A sender that is not a Node counts as the no answer.
    auto* node = dynamic_cast<Node*>(sender);
    result_ = node != nullptr ? node->getTag() : kNoTag;
    log("RestartDialog::_buttonIndex::%d", result_);
    if (result_ == kCheckTag) {
        log("RestartDialog::Restart Toggle");
        auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
        // A ticked box is written as 1 and an unticked one as 0, and the config is saved at once.
        // The dialog stays open, so yes or no is still needed.
        if (Config* config = AppGlobals::getInstance()->config) {
            config->neverResetPuzzle =
                toggle != nullptr && toggle->getSelectedIndex() == kTicked ? 1 : 0;
            config->save();
        }
        return;
    }
    // Only a pressed no clears the pause menu's confirmation flag here, and only when the delegate
    // is a MenuDialog; yes does not touch it.
    if (result_ == kNoTag) {
        if (auto* menu = dynamic_cast<MenuDialog*>(delegate_)) {
            menu->setConfirmationOpen(false);
        }
    }
    dismiss();
}

// The pause menu under us hears the same key and clears its own flag.
void RestartDialog::onKeyBack()
{
    // result_ is set before dismiss so the back key reads as no, like the No button.
    result_ = kNoTag;
    dismiss();
}
