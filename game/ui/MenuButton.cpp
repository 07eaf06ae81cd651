/*
 * Builds image buttons with a bold localised caption laid out one of four ways. Every public
 * creator funnels into make, which allocates, runs initButton and autoreleases, or deletes the
 * button when init fails. initButton builds the three-image item, then creates the caption
 * unwrapped and places it by Layout, adding an icon sprite for the icon layout. The later setters
 * find the caption and the badge again by child tag and do nothing when that child is missing.
 */
#include "game/ui/MenuButton.h"

#include "engine/platform/FontDefinition.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

const Color4B kCaptionShadow(64, 64, 64, 255);
const Size kShadowOffset(-1, 1);
// Gap between an image and a caption beside it, in points.
constexpr float kSideGap = 5;
// Caption lifts: one point for plain captions, 0.3 of the font size for centre-aligned ones.
constexpr float kCaptionLift = 1;
constexpr float kCentredLiftPerPoint = 0.3f;
// A caption after an icon starts this many icon widths from the left edge.
constexpr float kIconCaptionX = 1.7f;
// Above the caption's z-order 0, so an icon that overlaps the caption is drawn over it.
constexpr int kIconZOrder = 1;
// The badge's place, as fractions of the button.
constexpr float kBadgeX = 0.95f, kBadgeY = 0.8f;

}  // namespace

// Returns an autoreleased button, or null after deleting the half-built one when initButton fails.
MenuButton* MenuButton::make(const std::string& normal, const std::string& selected,
                             const std::string& disabled, const std::string& caption,
                             Layout layout, const std::string& icon, const Vec2& captionAnchor,
                             const Callback& callback, float fontSize)
{
    auto* button = new (std::nothrow) MenuButton();
    if (button != nullptr && button->initButton(normal, selected, disabled, caption, layout, icon,
                                                captionAnchor, callback, fontSize)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

MenuButton* MenuButton::create(const std::string& normal, const std::string& selected,
                               const std::string& disabled, const std::string& caption,
                               const Callback& callback, float fontSize)
{
    return make(normal, selected, disabled, caption, Layout::kCentred, "", Vec2(), callback,
                fontSize);
}

MenuButton* MenuButton::create(const std::string& normal, const std::string& selected,
                               const std::string& caption, const Callback& callback)
{
    return make(normal, selected, selected, caption, Layout::kCentred, "", Vec2(), callback,
                kDefaultFontSize);
}

MenuButton* MenuButton::createWithSideCaption(const std::string& normal,
                                              const std::string& selected,
                                              const std::string& disabled,
                                              const std::string& caption, bool captionBeside,
                                              const Callback& callback, float fontSize)
{
    // captionBeside false gives the same centred layout as create.
    return make(normal, selected, disabled, caption,
                captionBeside ? Layout::kBeside : Layout::kCentred, "", Vec2(), callback,
                fontSize);
}

MenuButton* MenuButton::createWithCenteredCaption(const std::string& normal,
                                                  const std::string& selected,
                                                  const std::string& disabled,
                                                  const std::string& caption,
                                                  const Callback& callback, float fontSize)
{
    return make(normal, selected, disabled, caption, Layout::kCentreAligned, "", Vec2(),
                callback, fontSize);
}

MenuButton* MenuButton::createWithIcon(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, const std::string& caption,
                                       const std::string& icon, const Vec2& captionAnchor,
                                       const Callback& callback, float fontSize)
{
    return make(normal, selected, disabled, caption, Layout::kIcon, icon, captionAnchor, callback,
                fontSize);
}

bool MenuButton::initButton(const std::string& normal, const std::string& selected,
                            const std::string& disabled, const std::string& caption,
                            Layout layout, const std::string& icon, const Vec2& captionAnchor,
                            const Callback& callback, float fontSize)
{
    // An empty disabled name passes a null disabled image rather than looking up a frame.
    Node* disabledImage = disabled.empty() ? nullptr : uienv::frameSprite(disabled);
    if (!initWithNormalSprite(uienv::frameSprite(normal), uienv::frameSprite(selected),
                              disabledImage, callback)) {
        return false;
    }
    // The image's size, read before any layout step can widen the content size.
    const Size button = getContentSize();
    // Zero dimensions: the caption does not wrap, so its content size is its single-line text
    // size.
    LocalizeLabel* label =
        LocalizeLabel::create(caption, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                              static_cast<int>(TextVAlignment::TOP), fontSize);
    label->enableShadow(kCaptionShadow, kShadowOffset, 0);
    switch (layout) {
        case Layout::kCentred:
            label->setPosition(button.width / 2, button.height / 2 + kCaptionLift);
            break;
        case Layout::kBeside: {
            const Size text = label->getContentSize();
            // Example: a 40-point image and a 60x20 caption put the caption's centre at 30 + 40 +
            // 5 = 75, and the content size becomes 100x20, so touches on the caption count.
            label->setPosition(text.width / 2 + button.width + kSideGap, button.height / 2);
            setContentSize(Size(text.width + button.width, text.height));
            break;
        }
        case Layout::kCentreAligned:
            label->setAlignment(TextHAlignment::CENTER, TextVAlignment::TOP);
            // With fontSize 18 the caption sits 5.4 points above the middle, so larger captions
            // rise further.
            label->setPosition(button.width / 2,
                               button.height / 2 + kCentredLiftPerPoint * fontSize);
            break;
        case Layout::kIcon: {
            Node* iconSprite = uienv::frameSprite(icon);
            const Size iconSize = iconSprite->getContentSize();
            iconSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
            // Left-middle anchor at half the icon's width, so the icon's left edge is inset by
            // half its own width.
            iconSprite->setPosition(iconSize.width / 2, button.height / 2);
            addChild(iconSprite, kIconZOrder);
            // (0.5, 0.5) leaves the caption's anchor as created and centres it on the whole
            // button, ignoring the icon.
            if (captionAnchor.equals(Vec2(0.5f, 0.5f))) {
                label->setPosition(button.width / 2, button.height / 2);
            } else {
                label->setAnchorPoint(captionAnchor);
                // Example: a 30-point icon puts the caption's anchor point at x = 51, past the
                // icon's right edge at 45.
                label->setPosition(kIconCaptionX * iconSize.width, button.height / 2);
            }
            break;
        }
    }
    // Tagged so getCaption and the caption setters can find it later.
    addChild(label, 0, kCaptionTag);
    return true;
}

LocalizeLabel* MenuButton::getCaption() const
{
    // Null when no child has the tag or that child is not a LocalizeLabel.
    return dynamic_cast<LocalizeLabel*>(getChildByTag(kCaptionTag));
}

void MenuButton::setCaptionStringIndex(int id)
{
    if (LocalizeLabel* caption = getCaption()) {
        // Passes the id on; the label re-reads its text only when the id changes.
        caption->setStringIndex(id);
    }
}

void MenuButton::setCaptionColor(const Color3B& colour)
{
    if (LocalizeLabel* caption = getCaption()) {
        caption->setColor(colour);
    }
}

void MenuButton::setCaptionShadow(const Color4B& colour, const Size& offset)
{
    if (LocalizeLabel* caption = getCaption()) {
        caption->enableShadow(colour, offset, 0);
    }
}

void MenuButton::addNewBadge()
{
    // One badge per button: a second call is ignored.
    if (getChildByTag(kBadgeTag) != nullptr) {
        return;
    }
    Node* badge = uienv::frameSprite(kBadgeFrame);
    const Size button = getContentSize();
    // Right-middle anchor: on a 100x50 button the badge's right edge sits at x = 95 and its middle
    // at y = 40.
    badge->setAnchorPoint(Vec2(1.0f, 0.5f));
    badge->setPosition(kBadgeX * button.width, kBadgeY * button.height);
    addChild(badge, 0, kBadgeTag);
}

void MenuButton::setBadgeVisible(bool visible)
{
    // Does nothing until addNewBadge has added the badge.
    if (Node* badge = getChildByTag(kBadgeTag)) {
        badge->setVisible(visible);
    }
}
