/*
 * Builds the tutorial-complete panel on top of BaseDialog's titled frame: a centred description
 * fills the panel below the title, and a two-button menu sits at its bottom centre. The retry and
 * next handlers set result_ before acting, and the back key is routed through the next handler.
 */
#include "game/play/CompleteDialog.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr float kTextTop = 48.0f;      // points below the panel's top
constexpr float kTextMargin = 30.0f;
constexpr float kTextBottom = 44.0f;
constexpr float kFontSize = 18.0f;
constexpr float kMenuY = 20.0f;
constexpr float kButtonX = 60.0f;
constexpr float kButtonY = 8.0f;

}  // namespace

CompleteDialog* CompleteDialog::create()
{
    auto* dialog = new (std::nothrow) CompleteDialog();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool CompleteDialog::init()
{
    if (!initWithTitle(dialogtext::text("tutorial_completed", "Completed"))) {
        return false;
    }
    // content_ comes from initWithTitle, so the title must succeed first. Example: a 300x200 panel
    // gives a 270x108 text box whose top edge is at y=152.
    const Size panel = content_->getContentSize();
    LocalizeLabel* text = dialogtext::label(
        dialogtext::text("tutorial_completed_des",
                         "You've completed the tutorial. Please enjoy Parvolux."),
        panel.width - kTextMargin, panel.height - kTextTop - kTextBottom,
        static_cast<int>(TextHAlignment::CENTER), static_cast<int>(TextVAlignment::CENTER),
        kFontSize);
    text->setAnchorPoint(Vec2(0.5f, 1.0f));
    text->setPosition(Vec2(panel.width / 2, panel.height - kTextTop));
    content_->addChild(text);

    auto* retry = MenuItemSprite::create(uienv::frameSprite("btn_result_retry"),
                                         uienv::frameSprite("btn_result_retry_selected"),
                                         [this](Ref* sender) { retryButtonDidPress(sender); });
    auto* next = MenuItemSprite::create(uienv::frameSprite("btn_result_next"),
                                        uienv::frameSprite("btn_result_next_selected"),
                                        [this](Ref* sender) { nextButtonDidPress(sender); });
    retry->setPosition(Vec2(-kButtonX, kButtonY));
    next->setPosition(Vec2(kButtonX, kButtonY));
    // Item x offsets are relative to the menu, which sits at the panel's centre, so the buttons
    // land 60 points either side of it.
    Menu* menu = Menu::create(static_cast<MenuItem*>(retry), static_cast<MenuItem*>(next));
    menu->setPosition(Vec2(panel.width / 2, kMenuY));
    content_->addChild(menu);
    // Registers the menu with BaseDialog, which is what makes these buttons the dialog's own.
    setButtonMenu(menu);
    return true;
}

void CompleteDialog::retryButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    // result_ is set before dismiss(), so anything dismiss reports already sees 0.
    result_ = 0;
    dismiss();
}

void CompleteDialog::nextButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    result_ = -1;
    // With no delegate, pressing next only records -1 and the dialog stays up with no visible
    // effect.
    if (delegate_ != nullptr) {
        delegate_->dialogDidSelect(tag_, -1);
    }
}

void CompleteDialog::onKeyBack()
{
    nextButtonDidPress(nullptr);
}
