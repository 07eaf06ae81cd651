/*
 * Builds the two rating dialogs, "Rate Us" and a thank-you, on the same large panel with a white,
 * shadowed title. Each dialog's create function rejects a null parent, then showNew runs the
 * dialog's init and shows it at once. Each init calls buildPanel, which initialises the base
 * dialog, centres the panel in the window, makes it the content and places the title. The init
 * then adds its own message and a menu of buttons. Button presses store the pressed item's tag in
 * result_, act on it, and dismiss the dialog.
 */
#include "game/play/RatingDialogs.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr int kZOrder = 255;
// The language id whose text is drawn one point larger, with the title raised by
// kTitleLanguageLift.
constexpr int kLargerTextLanguage = 13;
constexpr float kTitleBelowTop = 44.0f;
constexpr float kTitleTabletLift = 18.0f;
constexpr float kTitleLanguageLift = 2.0f;

// Text sizes are a point larger for one language.
bool largerText()
{
    return LocalizeManager::getInstance()->getCurrentLanguageId() == kLargerTextLanguage;
}

// The large panel at the window's centre with the white title; false when the dialog
// cannot be made.
bool buildPanel(PVDialog* dialog, LocalizeLabel** title, float* titleY)
{
    // This runs the base dialog's init with true; the subclasses' own init functions call this
    // helper.
    if (!dialog->init(true)) {
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    Node* panel = uienv::frameSprite("dialog_daily_reward");
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    dialog->addChild(panel);
    dialog->setContent(panel);
    const Size& size = panel->getContentSize();
    const float font = largerText() ? 19.0f : 18.0f;
    *titleY = size.height - kTitleBelowTop + (uienv::isTablet() ? kTitleTabletLift : 0.0f) +
              (largerText() ? kTitleLanguageLift : 0.0f);
    LocalizeLabel* label = dialogtext::label(dialogtext::text(localizekeys::kRateTitle, "Rate Us"),
                                             0, 0, static_cast<int>(TextHAlignment::LEFT),
                                             static_cast<int>(TextVAlignment::TOP), font);
    label->setPosition(Vec2(size.width / 2, *titleY));
    label->setTextColor(Color4B::WHITE);
    label->enableShadow(Color4B(64, 64, 64, 255), Size(-1.0f, 1.0f), 0);
    panel->addChild(label);
    *title = label;
    return true;
}

LocalizeLabel* message(const std::string& text, const Size& panel)
{
    // The label's box is the panel less 20 in width and 30 in height. Its text is centred and
    // top-aligned, 16 point, or 17 for the larger-text language.
    LocalizeLabel* label = dialogtext::label(
        text, panel.width - 20, panel.height - 30, static_cast<int>(TextHAlignment::CENTER),
        static_cast<int>(TextVAlignment::TOP), largerText() ? 17.0f : 16.0f);
    label->setTextColor(Color4B::WHITE);
    return label;
}

void logRateUs(const char* button)
{
    const std::string parameters = "{" + makeEventParameter("button", button) + "}";
    AnalyticsManager::getInstance()->logEvent("Rate Us", parameters.c_str());
}

}  // namespace

// Made and shown at once on the parent; null without a parent or when the panel fails.
template <class Dialog>
Dialog* showNew(Dialog* dialog, PVLayer* parent, int tag, PVDialogDelegate* delegate)
{
    if (dialog == nullptr) {
        return nullptr;
    }
    // When there is no parent or init fails, the fresh dialog is released rather than autoreleased
    // and null is returned. On success it is autoreleased and shown on the parent at z-order 255.
    if (parent == nullptr || !dialog->init()) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    dialog->show(parent, delegate, tag, kZOrder, false);
    return dialog;
}

RateUsDialog* RateUsDialog::create(PVLayer* parent, int tag, PVDialogDelegate* delegate)
{
    if (parent == nullptr) {
        return nullptr;
    }
    return showNew(new (std::nothrow) RateUsDialog(), parent, tag, delegate);
}

bool RateUsDialog::init()
{
    if (!buildPanel(this, &titleLabel_, &titleY_)) {
        return false;
    }
    const bool tablet = uienv::isTablet();
    const Size panel = content_->getContentSize();
    Node* art = uienv::frameSprite("rateus");
    // The art's height is a fraction of the panel height: 0.58 on a tablet and 0.53 on a phone.
    art->setPosition(Vec2(panel.width / 2, (tablet ? 0.58f : 0.53f) * panel.height));
    content_->addChild(art);

    LocalizeLabel* text = message(
        dialogtext::text(localizekeys::kRateMessage,
                         "A 5-star rating puts a bigger smile on our faces while we make more "
                         "puzzles!"),
        panel);
    // The message's height is a negative fraction of its own height, so a 100-high label on a
    // phone sits at -14.
    text->setPosition(Vec2(panel.width / 2, (tablet ? -0.1f : -0.14f) * text->getContentSize().height));
    content_->addChild(text);

    const float font = largerText() ? 19.0f : 18.0f;
    // All three buttons share this callback, and their tags tell the presses apart.
    auto press = [this](Ref* sender) { starButtonDidPress(sender); };
    MenuButton* four = MenuButton::create("btn_4star", "btn_4star_selected", "btn_4star_selected",
                                          "", press, font);
    four->setTag(kFourStars);
    // The four-star button is inset 0.55 of its own width from the panel's left edge. The
    // five-star button is mirrored from the right edge. Both sit at 10% of the panel's height.
    four->setPosition(Vec2(0.55f * four->getContentSize().width, 0.1f * panel.height));
    MenuButton* five = MenuButton::create("btn_5star", "btn_5star_selected", "btn_5star_selected",
                                          "", press, font);
    five->setTag(kFiveStars);
    five->setPosition(
        Vec2(panel.width - 0.55f * five->getContentSize().width, 0.1f * panel.height));
    MenuButton* close = MenuButton::create("btn_close", "btn_close_selected",
                                           "btn_close_selected", "", press, font);
    close->setTag(kClose);
    const Size closeSize = close->getContentSize();
    // The close button sits one button width in from the right edge. It is one button height below
    // the top on a tablet and two on a phone.
    close->setPosition(Vec2(panel.width - closeSize.width,
                            panel.height - (tablet ? 1.0f : 2.0f) * closeSize.height));
    Vector<MenuItem*> items;
    items.pushBack(four);
    items.pushBack(five);
    items.pushBack(close);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2(0.0f, 0.0f));
    content_->addChild(menu);
    setButtonMenu(menu);
    return true;
}

void RateUsDialog::starButtonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    // A sender that is not a Node leaves result_ unchanged. The dialog is still dismissed.
    if (auto* node = dynamic_cast<Node*>(sender)) {
        result_ = node->getTag();
    }
    switch (result_) {
    // Only five stars asks for a store review, and only the close button records the rate-us
    // close. Four stars is logged and then dismissed with nothing else.
    case kFiveStars:
        logRateUs("5stars");
        AppGlobals::getInstance()->requestStoreReview();
        break;
    case kFourStars:
        logRateUs("14stars");
        break;
    case kClose:
        logRateUs("close");
        AppGlobals::getInstance()->closeRateUs();
        break;
    default:
        break;
    }
    dismiss();
}

void RateUsDialog::onKeyBack()
{
    // Back acts like the close button's result and records the close, but sends no analytics
    // event.
    result_ = kClose;
    AppGlobals::getInstance()->closeRateUs();
    dismiss();
}

ThankDialog* ThankDialog::create(PVLayer* parent, int tag, PVDialogDelegate* delegate)
{
    if (parent == nullptr) {
        return nullptr;
    }
    return showNew(new (std::nothrow) ThankDialog(), parent, tag, delegate);
}

bool ThankDialog::init()
{
    if (!buildPanel(this, &titleLabel_, &titleY_)) {
        return false;
    }
    const bool tablet = uienv::isTablet();
    const Size panel = content_->getContentSize();
    LocalizeLabel* text = message(
        dialogtext::text(localizekeys::kThanksMessage,
                         "Thank you for rating.\nYour feedback helps us\nimprove our game."),
        panel);
    // The message's height is a fraction of the panel height: 0.16 on a tablet and 0.1 on a phone,
    // with the OK button placed at 0.1.
    text->setPosition(Vec2(panel.width / 2, (tablet ? 0.16f : 0.1f) * panel.height));
    content_->addChild(text);

    MenuButton* ok = MenuButton::create("btn_stat_reset", "btn_stat_reset_selected",
                                        "btn_stat_reset_disabled",
                                        dialogtext::text("dlg_ok", "OK"),
                                        [this](Ref* sender) { okButtonDidPress(sender); },
                                        largerText() ? 19.0f : 18.0f);
    ok->setPosition(Vec2(panel.width / 2, 0.1f * panel.height));
    Vector<MenuItem*> items;
    items.pushBack(ok);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2(0.0f, 0.0f));
    content_->addChild(menu);
    setButtonMenu(menu);
    return true;
}

void ThankDialog::okButtonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    // result_ takes the OK item's tag. Back sets result_ to 0 instead.
    if (auto* node = dynamic_cast<Node*>(sender)) {
        result_ = node->getTag();
    }
    dismiss();
}

void ThankDialog::onKeyBack()
{
    result_ = 0;
    dismiss();
}
