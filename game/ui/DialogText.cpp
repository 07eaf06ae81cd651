/*
 * Helpers the dialogs use to build their parts the same way: labels, tagged text buttons, the
 * corner icon and localised text. Each helper wraps one engine or LocalizeManager call with the
 * dialogs' fixed sizes.
 */
#include "game/ui/DialogText.h"

#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/ui/LocalizeLabel.h"

using namespace engine;

namespace dialogtext {

namespace {

constexpr float kButtonWidth = 60.0f;   // points
constexpr float kButtonHeight = 40.0f;  // points
constexpr float kIconScale = 0.6f;
constexpr float kIconBelowTop = 19.0f;  // points

}  // namespace

LocalizeLabel* label(const std::string& text, float width, float height, int hAlignment,
                     int vAlignment, float fontSize)
{
    // The true flag and the width-by-height box go straight to LocalizeLabel::create.
    return LocalizeLabel::create(text, true, Size(width, height), hAlignment, vAlignment,
                                 fontSize);
}

MenuItemLabel* textButton(const std::string& caption, int hAlignment, float fontSize, int tag,
                          const std::function<void(Ref*)>& callback)
{
    LocalizeLabel* text = label(caption, kButtonWidth, kButtonHeight, hAlignment,
                                static_cast<int>(TextVAlignment::CENTER), fontSize);
    MenuItemLabel* item = MenuItemLabel::create(text, callback);
    // When the item cannot be made, null comes back untagged.
    if (item != nullptr) {
        item->setTag(tag);
    }
    return item;
}

Node* addCornerIcon(Node* panel)
{
    Sprite* icon = Sprite::createWithSpriteFrameName("icon_disconnect");
    // The sprite is made first, so a null panel also yields null and nothing is added.
    if (icon == nullptr || panel == nullptr) {
        return nullptr;
    }
    const Size& size = panel->getContentSize();
    icon->setScale(kIconScale);
    // The position uses the unscaled width: an icon 50 points wide is centred at 25 points in from
    // the edge, so at scale 0.6 its right edge sits 10 points inside the panel.
    icon->setPosition(
        Vec2(size.width - icon->getContentSize().width / 2, size.height - kIconBelowTop));
    panel->addChild(icon);
    return icon;
}

std::string text(const char* key, const char* fallback)
{
    // The fallback is passed to LocalizeManager together with the key.
    return LocalizeManager::getInstance()->getString(key, fallback);
}

}  // namespace dialogtext
