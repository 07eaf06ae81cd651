/*
 * Builds a notification dialog on BaseDialog. It has a message, a daily-puzzle icon with a slowly
 * turning ray behind it, and YES and NO buttons. create runs init, which first calls initWithTitle
 * and then initDialog. initDialog reads content_, so it must run after initWithTitle has
 * succeeded. The buttons set result_ to 0 for YES or 1 for NO and dismiss the dialog.
 */
#include "game/play/OptionDialog.h"

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Log.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeKeys.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

// The message label is kMessageWidthShare of the panel's width and this tall. For example, a
// 280-point panel gives a label 257.6 wide and 120 high.
constexpr float kMessageHeight = 120.0f;  // points
constexpr float kMessageWidthShare = 0.92f;
// The message and icon heights are shares of the panel's height, with separate values for tablets.
constexpr float kMessageY = 0.655f;        // share of the panel's height
constexpr float kMessageYTablet = 0.635f;
constexpr int kMessageZ = 2;
constexpr float kIconY = 0.36f;
constexpr float kIconYTablet = 0.35f;
constexpr float kIconScale = 0.8f;
constexpr float kIconScaleTablet = 0.7f;
constexpr float kRayScale = 1.3f;
constexpr float kRayScaleTablet = 1.5f;
constexpr uint8_t kRayOpacity = 150;
constexpr uint8_t kRayDim = 50;
// The ray turns a full 360 degrees every 25 seconds, forever.
constexpr float kRayTurnSeconds = 25.0f;
// The fade runs only once: the ray dims from 150 to 50 over 12 seconds, then returns to 150 over
// another 12 seconds.
constexpr float kRayFadeSeconds = 12.0f;
constexpr float kButtonWidth = 120.0f;
constexpr float kButtonHeight = 100.0f;
constexpr float kButtonSize = 18.0f;
// The gap between the YES and NO buttons.
constexpr float kButtonPadding = 22.0f;
// The menu's centre sits this far above the panel's bottom, because the menu is a child of
// content_.
constexpr float kMenuY = 30.0f;

}  // namespace

// Allocates without throwing. On failure the object is deleted and null is returned; on success it
// is autoreleased.
OptionDialog* OptionDialog::create()
{
    auto* dialog = new (std::nothrow) OptionDialog();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool OptionDialog::init()
{
    // initDialog itself cannot fail, so the only failure is the titled base failing to build.
    if (!initWithTitle(dialogtext::text("dlg_notification", "Notification"))) {
        return false;
    }
    initDialog();
    return true;
}

void OptionDialog::initDialog()
{
    log("OptionDialog::initDialog");
    const bool tablet = uienv::isTablet();
    const Size panel = content_->getContentSize();
    const int centre = static_cast<int>(TextHAlignment::CENTER);
    const int middle = static_cast<int>(TextVAlignment::CENTER);
    LocalizeLabel* message = dialogtext::label(
        dialogtext::text(localizekeys::kNotifyOption,
                         "Allow notifications so you won't miss a free hint from the daily "
                         "reward."),
        kMessageWidthShare * panel.width, kMessageHeight, centre, middle, 14.0f);
    message->setPosition(
        Vec2(panel.width / 2, (tablet ? kMessageYTablet : kMessageY) * panel.height));
    content_->addChild(message, kMessageZ);

    Sprite* icon = Sprite::createWithSpriteFrameName("icon_dailypuzzle");
    // When the icon frame is missing, there is no icon and no ray, but the message and buttons are
    // still built.
    if (icon != nullptr) {
        icon->setScale(tablet ? kIconScaleTablet : kIconScale);
        icon->setPosition(Vec2(panel.width / 2, (tablet ? kIconYTablet : kIconY) * panel.height));
        content_->addChild(icon);
        if (Sprite* ray = Sprite::createWithSpriteFrameName("fx_ray")) {
            ray->setScale(tablet ? kRayScaleTablet : kRayScale);
            ray->setOpacity(kRayOpacity);
            const Size& size = icon->getContentSize();
            // The ray is a child of the icon, so it is centred in the icon's own space. Its z of
            // -1 draws it behind the icon.
            ray->setPosition(Vec2(size.width / 2, size.height / 2));
            icon->addChild(ray, -1);
            ray->runAction(RepeatForever::create(RotateBy::create(kRayTurnSeconds, 360.0f)));
            // This runs alongside the rotation, so the ray keeps turning while it fades.
            ray->runAction(Sequence::create(FadeTo::create(kRayFadeSeconds, kRayDim),
                                            FadeTo::create(kRayFadeSeconds, kRayOpacity)));
        }
    }

    // Each button is a label item 120 × 100 points with 18-point text, centred both ways.
    auto button = [&](const std::string& caption, const MenuItem::Callback& callback) {
        return MenuItemLabel::create(
            dialogtext::label(caption, kButtonWidth, kButtonHeight, centre, middle, kButtonSize),
            callback);
    };
    MenuItemLabel* yes = button(dialogtext::text("dlg_yes", "YES"),
                                [this](Ref* sender) { allowButtonDidPress(sender); });
    MenuItemLabel* no = button(dialogtext::text("dlg_no", "NO"),
                               [this](Ref* sender) { laterButtonDidPress(sender); });
    Menu* menu = Menu::create(static_cast<MenuItem*>(yes), static_cast<MenuItem*>(no));
    menu->setPosition(Vec2(panel.width / 2, kMenuY));
    // Lays the two items out in a row centred on the menu's position, 22 points apart.
    menu->alignItemsHorizontallyWithPadding(kButtonPadding);
    content_->addChild(menu);
    // Registers the row as the dialog's button menu.
    setButtonMenu(menu);
}

void OptionDialog::allowButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    // YES reports 0.
    result_ = 0;
    dismiss();
}

void OptionDialog::laterButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    // NO reports 1. The back key dismisses without setting either result.
    result_ = 1;
    dismiss();
}
