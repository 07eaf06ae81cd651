/*
 * Implements what menu screens share: slides between screens, the back button, and moves inside
 * the parent LayerMultiplex. Every slide variant goes through slide, which changes slideCounter_
 * at once and runs a sequence that turns input off, moves the layer, turns input on and then runs
 * any callback. onEnter reads the counter to pick the entry side, and resetMenuSlide zeroes
 * another screen's counter so it enters from the right again.
 */
#include "game/ui/MenuLayer.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/MoveBy.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

namespace {

constexpr const char* kClickSound = "click.wav";

float visibleWidth()
{
    return Director::getInstance()->getVisibleSize().width;
}

}  // namespace

void MenuLayer::initMenus()
{
    // Only raises the flag that areMenusBuilt reports.
    menusBuilt_ = true;
}

void MenuLayer::navigationBarBackDidPress(NavigationBar*)
{
    uienv::playSoundEffect(kClickSound);
    onKeyBack();
}

void MenuLayer::disableInput()
{
    setActive(false);
}

void MenuLayer::enableInput()
{
    setActive(true);
}

void MenuLayer::slideInFromRight()
{
    const float start = visibleWidth();
    slide(&start, 0, +1, nullptr);
}

void MenuLayer::slideOutToLeft()
{
    slide(nullptr, -visibleWidth(), +1, nullptr);
}

void MenuLayer::slideOutToLeftThen(std::function<void()> then)
{
    // With a 320-point wide screen this ends at x = -384, past the left edge.
    slide(nullptr, -kFarLeft * visibleWidth(), +1, std::move(then));
}

void MenuLayer::slideInFromLeft()
{
    const float start = -visibleWidth();
    slide(&start, 0, -1, nullptr);
}

void MenuLayer::slideOutToRight()
{
    slide(nullptr, visibleWidth(), -1, nullptr);
}

void MenuLayer::slideOutToRightThen(std::function<void()> then)
{
    slide(nullptr, visibleWidth(), -1, std::move(then));
}

void MenuLayer::setActive(bool active)
{
    // Keeps the back button in step with the layer, so a sliding screen cannot be sent back.
    PVLayer::setActive(active);
    if (navigationBar_ != nullptr) {
        navigationBar_->setEnabled(active);
    }
}

void MenuLayer::onEnter()
{
    PVLayer::onEnter();
    if (uienv::isFirstMenuEntry()) {
        return;
    }
    // Example: a screen that slid out left when going deeper has a counter of 1; on returning it
    // slides in from the left, bringing the counter back to 0.
    if (slideCounter_ > 0) {
        slideInFromLeft();
    } else {
        slideInFromRight();
    }
}

void MenuLayer::addNavigationBar(const std::string& title, int stringIndex)
{
    // A screen holds one bar; a second call only logs.
    if (navigationBar_ != nullptr) {
        log("MenuLayer::addNavigationBar: the screen has a bar already");
        return;
    }
    navigationBar_ = NavigationBar::create(title, stringIndex);
    navigationBar_->setDelegate(this);
    addChild(navigationBar_, kNavigationBarZOrder);
}

void MenuLayer::switchToMenu(int menuIndex)
{
    auto* multiplex = dynamic_cast<LayerMultiplex*>(getParent());
    if (multiplex == nullptr) {
        log("MenuLayer::switchToMenu: the screen is not in a multiplexer");
        return;
    }
    multiplex->switchTo(menuIndex);
    // The screen that went may have let go of art no other screen uses.
    Director::getInstance()->getTextureCache()->removeUnusedTexturesSoon();
}

void MenuLayer::resetMenuSlide(int menuIndex)
{
    auto* multiplex = dynamic_cast<LayerMultiplex*>(getParent());
    if (multiplex == nullptr) {
        log("MenuLayer::resetMenuSlide: the screen is not in a multiplexer");
        return;
    }
    const Vector<Layer*>& layers = multiplex->getLayers();
    // Rejects indexes outside the multiplexer's layers before at() is called.
    if (menuIndex < 0 || menuIndex >= static_cast<int>(layers.size())) {
        log("MenuLayer::resetMenuSlide: no screen %d", menuIndex);
        return;
    }
    if (auto* screen = dynamic_cast<MenuLayer*>(layers.at(menuIndex))) {
        screen->setSlideCounter(0);
    }
}

void MenuLayer::slide(const float* startX, float endX, int counterStep, std::function<void()> then)
{
    // The counter changes when the slide starts, not when it ends.
    slideCounter_ += counterStep;
    if (startX != nullptr) {
        setPositionX(*startX);
    }
    const float y = getPositionY();
    // With no callback, last is null and ends the sequence's argument list early; a given callback
    // runs after input is back on.
    FiniteTimeAction* last = then ? CallFunc::create(std::move(then)) : nullptr;
    runAction(Sequence::create(CallFunc::create([this]() { disableInput(); }),
                               MoveTo::create(kSlideSeconds, Vec2(endX, y)),
                               CallFunc::create([this]() { enableInput(); }), last, nullptr));
}
