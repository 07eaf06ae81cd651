/*
 * A waiting panel made and shown in one call. create checks the parent before allocating. It
 * deletes the dialog if init fails, and otherwise autoreleases it and shows it with no delegate,
 * tag -1 and z 255. init builds a centred panel sprite, registers it as the popup's content and
 * centres a message label inside it.
 */
#include "game/ui/WaitingDialog.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Sprite.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr int kZOrder = 255;
constexpr float kFontSize = 10.0f;

}  // namespace

WaitingDialog* WaitingDialog::create(PVLayer* parent, const std::string& message)
{
    if (parent == nullptr) {
        // No parent means nothing is allocated and null is returned.
        return nullptr;
    }
    auto* dialog = new (std::nothrow) WaitingDialog();
    if (dialog == nullptr) {
        return nullptr;
    }
    if (!dialog->init(message)) {
        // On a failed init the dialog is deleted directly, since it was never autoreleased.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    dialog->show(parent, nullptr, -1, kZOrder, true);
    return dialog;
}

bool WaitingDialog::init(const std::string& message)
{
    if (!PVDialog::init(true)) {
        return false;
    }
    Node* panel = uienv::frameSprite("waiting_alert");
    const Size win = Director::getInstance()->getWinSize();
    // The panel is centred on the window size.
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(panel);
    setContent(panel);
    LocalizeLabel* text = dialogtext::label(message, 0, 0, static_cast<int>(TextHAlignment::LEFT),
                                            static_cast<int>(TextVAlignment::TOP), kFontSize);
    // The alignment is set after creation because the label is created left and top aligned.
    text->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    const Size& size = panel->getContentSize();
    // The label is centred in the panel. If the frame is missing, the panel is an empty node and
    // the label lands at its origin.
    text->setPosition(Vec2(size.width / 2, size.height / 2));
    panel->addChild(text);
    return true;
}
