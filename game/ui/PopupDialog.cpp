/*
 * A dialog built on BaseDialog's titled panel. It adds a message label sized to the panel minus
 * fixed margins and a blinking "Tap to continue" label near the panel's bottom. Every touch is
 * claimed, and the end of any touch goes through onKeyBack. onKeyBack reports to the delegate
 * once, clearing it first, and then starts the dismissal. create hands back an autoreleased dialog
 * that is not yet shown.
 */
#include "game/ui/PopupDialog.h"

#include "engine/foundation/ActionInterval.h"
#include "engine/scene/FadeTo.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr float kMessageTop = 48.0f;      // points below the panel's top
constexpr float kMessageMargin = 30.0f;   // total horizontal margin
constexpr float kMessageBottom = 44.0f;   // room left under the message
constexpr float kMessageSize = 16.0f;
constexpr float kContinueY = 36.0f;
constexpr float kContinueYTablet = 26.0f;
constexpr float kContinueSize = 14.0f;
constexpr int kContinueStringId = 203;
constexpr uint8_t kBlinkBright = 180;
constexpr uint8_t kBlinkDim = 20;

}  // namespace

PopupDialog* PopupDialog::create(const std::string& title, const std::string& message)
{
    auto* dialog = new (std::nothrow) PopupDialog();
    if (dialog != nullptr && dialog->initWithTexts(title, message)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool PopupDialog::initWithTexts(const std::string& title, const std::string& message)
{
    if (!initWithTitle(title)) {
        return false;
    }
    // initWithTitle must have set content_; the whole layout is measured from its size.
    const Size panel = content_->getContentSize();
    // The message box is the panel less the margins: a 300 by 200 panel gives a box of 270 by 108.
    LocalizeLabel* text = dialogtext::label(
        message, panel.width - kMessageMargin, panel.height - kMessageTop - kMessageBottom,
        static_cast<int>(TextHAlignment::CENTER), static_cast<int>(TextVAlignment::CENTER),
        kMessageSize);
    // The label is anchored at its top centre, so the message hangs down from 48 points below the
    // panel's top.
    text->setAnchorPoint(Vec2(0.5f, 1.0f));
    text->setPosition(Vec2(panel.width / 2, panel.height - kMessageTop));
    content_->addChild(text);

    LocalizeLabel* tap = dialogtext::label(dialogtext::text("game_tap_continue", "Tap to continue"),
                                           0, 0, static_cast<int>(TextHAlignment::LEFT),
                                           static_cast<int>(TextVAlignment::TOP), kContinueSize);
    tap->setStringIndex(kContinueStringId);
    tap->setAnchorPoint(Vec2(0.5f, 0.0f));
    tap->setPosition(Vec2(panel.width / 2, uienv::isTablet() ? kContinueYTablet : kContinueY));
    content_->addChild(tap);
    // Each blink cycle takes 1.5 seconds: 0.2 s up to opacity 180, 1 s held, then 0.3 s down to
    // 20, repeated for as long as the label lives.
    tap->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.2f, kBlinkBright),
                                                          DelayTime::create(1.0f),
                                                          FadeTo::create(0.3f, kBlinkDim))));
    setTouchListenerEnabled(true);
    return true;
}

bool PopupDialog::onTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    // Every touch is claimed, not only those on the panel, so a tap anywhere closes the dialog.
    return true;
}

void PopupDialog::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    onKeyBack();
}

void PopupDialog::onKeyBack()
{
    // Once dismissal is under way, further taps and back keys are ignored.
    if (isDismissing()) {
        return;
    }
    // The delegate is cleared before it is called, so it is reported to only once.
    PVDialogDelegate* delegate = delegate_;
    delegate_ = nullptr;
    // Kept alive through the report: the delegate may remove us.
    retain();
    if (delegate != nullptr) {
        delegate->dialogDidDismiss(tag_, result_);
    }
    dismiss();
    release();
}
