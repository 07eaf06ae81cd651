#include "game/play/IntroduceDialog.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <new>

using namespace engine;

namespace {

constexpr float kMessageTop = 48.0f;     // points below the panel's top
constexpr float kMessageMargin = 30.0f;
constexpr float kMessageRoom = 92.0f;    // panel height not given to the message
constexpr float kFontSize = 18.0f;
constexpr float kFontSizeTablet = 14.0f;
constexpr float kMenuY = 20.0f;
constexpr float kButtonX = 60.0f;
constexpr float kButtonY = 8.0f;
constexpr float kTopImageBelowTop = 45.0f;
constexpr float kTopImageScale = 0.75f;
constexpr float kAboveButtons = 2.0f;  // the message's foot over the buttons' tops

}  // namespace

IntroduceDialog* IntroduceDialog::create(const std::string& title, const std::string& message)
{
    auto* dialog = new (std::nothrow) IntroduceDialog();
    if (dialog != nullptr && dialog->initWithTexts(title, message)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool IntroduceDialog::initWithTexts(const std::string& title, const std::string& message)
{
    if (!initWithTitle(title)) {
        return false;
    }
    const Size panel = content_->getContentSize();
    auto* start = MenuItemSprite::create(uienv::frameSprite("btn_start"),
                                         uienv::frameSprite("btn_start_selected"),
                                         [this](Ref* sender) { startButtonDidPress(sender); });
    auto* skip = MenuItemSprite::create(uienv::frameSprite("btn_skip"),
                                        uienv::frameSprite("btn_skip_selected"),
                                        [this](Ref* sender) { skipButtonDidPress(sender); });
    start->setPosition(Vec2(-kButtonX, kButtonY));
    skip->setPosition(Vec2(kButtonX, kButtonY));
    Menu* menu = Menu::create(static_cast<MenuItem*>(start), static_cast<MenuItem*>(skip));
    menu->setPosition(Vec2(panel.width / 2, kMenuY));
    content_->addChild(menu);
    setButtonMenu(menu);

    // The message's box ends over the buttons' real tops; drawn in a taller face (kana and
    // kanji, Thai) its lines get smaller until they fit it.
    const float buttonsTop = kMenuY + kButtonY + start->getContentSize().height / 2;
    const float top = panel.height - kMessageTop;
    messageBottom_ = std::max(top - (panel.height - kMessageRoom), buttonsTop + kAboveButtons);
    LocalizeLabel* text = dialogtext::label(
        message, panel.width - kMessageMargin, top - messageBottom_,
        static_cast<int>(TextHAlignment::CENTER), static_cast<int>(TextVAlignment::CENTER),
        uienv::isTablet() ? kFontSizeTablet : kFontSize);
    text->setAnchorPoint(Vec2(0.5f, 1.0f));
    text->setPosition(Vec2(panel.width / 2, top));
    text->setFitHeight(top - messageBottom_);
    content_->addChild(text);
    message_ = text;
    return true;
}

void IntroduceDialog::addTopImage(const std::string& frameName)
{
    if (content_ == nullptr) {
        return;
    }
    Sprite* image = Sprite::createWithSpriteFrameName(frameName);
    if (image == nullptr) {
        return;
    }
    const Size& panel = content_->getContentSize();
    image->setAnchorPoint(Vec2(0.5f, 1.0f));
    image->setPosition(Vec2(panel.width / 2, panel.height - kTopImageBelowTop));
    image->setScale(kTopImageScale);
    content_->addChild(image);
    // The image hangs into the message's box; the message keeps to the room left below it,
    // smaller where it must be to fit there (the image is a little smaller too, so three lines
    // of the taller scripts still fit), so no line is drawn under the image or the buttons.
    const float imageBottom =
        panel.height - kTopImageBelowTop - image->getContentSize().height * kTopImageScale;
    if (message_ != nullptr && imageBottom > messageBottom_ &&
        imageBottom < message_->getPositionY()) {
        message_->setDimensions(panel.width - kMessageMargin, imageBottom - messageBottom_);
        message_->setPositionY(imageBottom);
        message_->setFitHeight(imageBottom - messageBottom_);
    }
}

void IntroduceDialog::startButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    result_ = -1;
    dismiss();
}

void IntroduceDialog::skipButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    result_ = 0;
    if (delegate_ != nullptr) {
        delegate_->dialogDidSelect(tag_, 0);
    }
}

void IntroduceDialog::onKeyBack()
{
    dismiss();
}
