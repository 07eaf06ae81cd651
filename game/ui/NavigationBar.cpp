/*
 * Builds a full-width bar that hangs from the screen's top edge, with a background frame, a
 * shadowed title at its centre and a back button in a menu at its left end. create runs
 * initWithTitle once. The other methods work on the children it made, and the back button reaches
 * the delegate through backButtonDidPress.
 */
#include "game/ui/NavigationBar.h"

#include "engine/foundation/Director.h"
#include "engine/platform/FontDefinition.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

const Color4B kTitleShadow(128, 128, 128, 255);
const Size kShadowOffset(-1, 1);
// Gap between the back button and the bar's left end, and its lift, in points.
constexpr float kBackInset = 3;
constexpr float kBackLift = 2;

}  // namespace

// Returns an autoreleased bar. When allocation or initWithTitle fails, it deletes the half-built
// object and returns nullptr.
NavigationBar* NavigationBar::create(const std::string& title, int stringIndex)
{
    auto* bar = new (std::nothrow) NavigationBar();
    if (bar != nullptr && bar->initWithTitle(title, stringIndex)) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool NavigationBar::initWithTitle(const std::string& title, int stringIndex)
{
    if (!Node::init()) {
        return false;
    }
    // With the anchor at top centre, the closing setPosition at (half width, screen height) makes
    // the bar hang from the top edge.
    setAnchorPoint(Vec2(0.5f, 1.0f));
    const Size visible = Director::getInstance()->getVisibleSize();
    const int inset = uienv::safeAreaTopInset();
    background_ = uienv::frameSprite(inset >= 1 ? kTallBarFrame : kBarFrame);
    const Size image = background_->getContentSize();
    setContentSize(Size(visible.width, image.height));
    background_->setPosition(visible.width / 2, image.height / 2);
    // The background is stretched across only when it is narrower than the screen, and a zero
    // width is skipped so the scale never divides by zero.
    if (image.width > 0 && image.width < visible.width) {
        background_->setScaleX(visible.width / image.width);
    }
    addChild(background_);

    titleLabel_ = LocalizeLabel::create(title, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                        static_cast<int>(TextVAlignment::TOP), kTitleSize);
    titleLabel_->setStringIndex(stringIndex);
    titleLabel_->setPosition(visible.width / 2, image.height / 2);
    titleLabel_->enableShadow(kTitleShadow, kShadowOffset, 0);
    addChild(titleLabel_);
    if (inset > 0) {
        titleLabel_->setVisible(false);
    }

    backButton_ = MenuItemSprite::create(uienv::frameSprite(kBackFrame),
                                         uienv::frameSprite(kBackSelectedFrame),
                                         [this](Ref* sender) { backButtonDidPress(sender); });
    const float buttonWidth = backButton_->getContentSize().width;
    // The menu sits at the bar's centre, so this x is relative to it. On a 320-point screen with a
    // 40-point button, x = -160 + 20 + 3 = -137, which puts the button's left edge 3 points from
    // the bar's left end.
    backButton_->setPosition(-visible.width / 2 + buttonWidth / 2 + kBackInset, kBackLift);
    backMenu_ = Menu::create(backButton_, nullptr);
    backMenu_->setPosition(visible.width / 2, image.height / 2);
    addChild(backMenu_);

    setPosition(visible.width / 2, visible.height);
    return true;
}

void NavigationBar::backButtonDidPress(Ref*)
{
    if (delegate_ != nullptr) {
        delegate_->navigationBarBackDidPress(this);
    }
}

// This, refreshTitle and setEnabled need a bar whose initWithTitle succeeded, because the child
// pointers are null until then.
void NavigationBar::setTitle(const std::string& text)
{
    titleLabel_->setString(text);
}

void NavigationBar::refreshTitle()
{
    titleLabel_->refresh();
}

void NavigationBar::setEnabled(bool enabled)
{
    backMenu_->setEnabled(enabled);
}
