/*
 * Builds and shows the game's message box on top of BaseDialog. make checks the parent, runs init,
 * autoreleases the dialog and shows it in one call, so callers only get back a dialog that is
 * already on screen. init lays the message and up to three buttons out inside the panel that
 * initWithTitle made. A press stores the button's tag as the result and dismisses the dialog.
 */
#include "game/ui/AlertView.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr int kZOrder = 255;
constexpr float kMenuY = 20.0f;        // points above the panel's bottom
constexpr float kButtonX = 80.0f;      // points either side of the centre
constexpr float kRowY = 15.0f;
constexpr float kRowYTablet = 7.0f;
constexpr float kThirdRowY = 7.0f;
constexpr float kFontSize = 18.0f;
constexpr float kFontSizeTablet = 16.0f;
constexpr float kThirdFontSmaller = 2.0f;

}  // namespace

AlertView* AlertView::make(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                           const std::string& title, const std::string& message,
                           const std::string& button0, const std::string& button1,
                           const std::string& button2, bool flag)
{
    if (parent == nullptr) {
        return nullptr;
    }
    // With std::nothrow, a failed allocation yields null instead of throwing.
    auto* alert = new (std::nothrow) AlertView();
    if (alert == nullptr) {
        return nullptr;
    }
    if (!alert->init(title, message, button0, button1, button2)) {
        // Init failed before autorelease, so the object is deleted directly.
        delete alert;
        return nullptr;
    }
    alert->autorelease();
    // The flag goes unchanged to show; create passes true and createFlagOff passes false.
    alert->show(parent, delegate, tag, kZOrder, flag);
    return alert;
}

AlertView* AlertView::create(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                             const std::string& title, const std::string& message,
                             const std::string& button0, const std::string& button1,
                             const std::string& button2)
{
    return make(parent, tag, delegate, title, message, button0, button1, button2, true);
}

AlertView* AlertView::createFlagOff(PVLayer* parent, int tag, PVDialogDelegate* delegate,
                                    const std::string& title, const std::string& message,
                                    const std::string& button0, const std::string& button1,
                                    const std::string& button2)
{
    return make(parent, tag, delegate, title, message, button0, button1, button2, false);
}

bool AlertView::init(const std::string& title, const std::string& message,
                     const std::string& button0, const std::string& button1,
                     const std::string& button2)
{
    // An empty title falls back to dialogtext::kDefaultTitle; initWithTitle also makes content_,
    // which the rest of this method uses.
    if (!initWithTitle(title.empty() ? dialogtext::kDefaultTitle : title)) {
        return false;
    }
    const bool tablet = uienv::isTablet();
    const float font = tablet ? kFontSizeTablet : kFontSize;
    const Size panel = content_->getContentSize();
    if (!message.empty()) {
        dialogtext::addCornerIcon(content_);
        // The message box is the panel less 20 points in width and 30 in height, centred on the
        // panel.
        LocalizeLabel* text = dialogtext::label(message, panel.width - 20, panel.height - 30,
                                                static_cast<int>(TextHAlignment::CENTER),
                                                static_cast<int>(TextVAlignment::CENTER), font);
        text->setPosition(Vec2(panel.width / 2, panel.height / 2));
        content_->addChild(text);
    }

    auto press = [this](Ref* sender) { buttonDidPress(sender); };
    const int centre = static_cast<int>(TextHAlignment::CENTER);
    float rowY = tablet ? kRowYTablet : kRowY;
    MenuItemLabel* third = nullptr;
    if (!button2.empty()) {
        // The third button gets tag 2 and a font 2 points smaller (16 on phones, 14 on tablets).
        // It sits at x 0, and every row then drops to y 7, so all three buttons share one line.
        third = dialogtext::textButton(button2, centre, font - kThirdFontSmaller, 2, press);
        third->setPosition(Vec2(0.0f, kThirdRowY));
        rowY = kThirdRowY;
    }
    MenuItemLabel* first = dialogtext::textButton(button0, centre, font, 0, press);
    // Button positions are relative to the menu, which sits at the panel's horizontal centre, 20
    // points above its bottom.
    first->setPosition(Vec2(-kButtonX, rowY));
    MenuItemLabel* second = nullptr;
    if (!button1.empty()) {
        second = dialogtext::textButton(button1, static_cast<int>(TextHAlignment::RIGHT), font, 1,
                                        press);
        second->setPosition(Vec2(kButtonX, rowY));
        if (auto* label = dynamic_cast<LocalizeLabel*>(first->getLabel())) {
            // With two side buttons, the first caption is left-aligned and the second
            // right-aligned within their 60-point boxes.
            label->setAlignment(TextHAlignment::LEFT, TextVAlignment::CENTER);
        }
    }
    Menu* menu = Menu::create(static_cast<MenuItem*>(first));
    menu->setPosition(Vec2(panel.width / 2, kMenuY));
    content_->addChild(menu);
    for (MenuItemLabel* item : {second, third}) {
        if (item != nullptr) {
            // Each item is added with the current child count as its z order, so a second button
            // gets 1 and a third gets 2, or 1 when there is no second.
            menu->addChild(item, static_cast<int>(menu->getChildrenCount()));
        }
    }
    if (second == nullptr && third == nullptr) {
        // A lone button is moved to the centre of its row, at (0, 15) on phones and (0, 7) on
        // tablets.
        first->setPosition(Vec2(0.0f, rowY));
    }
    setButtonMenu(menu);
    return true;
}

void AlertView::buttonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    if (auto* node = dynamic_cast<Node*>(sender)) {
        // The result is the pressed item's tag, which textButton set to 0, 1 or 2.
        result_ = node->getTag();
    }
    dismiss();
}

void AlertView::onKeyBack()
{
    // The result is set to 1 even when no second button was made.
    result_ = 1;
    dismiss();
}
