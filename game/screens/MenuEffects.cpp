/*
 * Runs the attention effects of the menu screens as engine actions on scene nodes. Each effect is
 * a child found again by its tag, so a second call reuses that node and restarts its actions
 * instead of adding another one. The hide calls only switch visibility (and tapping, for the
 * tooltip) and leave the node in place. Sprites come from menuscreen::sprite, so a missing sheet
 * frame ends the call with nothing added. Tooltip captions are localized through LocalizeManager
 * and sized by fitTooltipCaption before the bubble is placed.
 */
#include "game/screens/MenuEffects.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"

#include <algorithm>

using namespace engine;

namespace menueffects {

namespace {

constexpr float kAlertScale = 0.8f;
// How far the alert mark rises before its wobble and drops after it.
constexpr float kHop = 5;  // points
const Color3B kTooltipColour(136, 135, 135);
constexpr uint8_t kRayOpacity = 150;
constexpr uint8_t kRayDimOpacity = 50;
constexpr float kRayTurnSeconds = 25;
constexpr float kRayBreathSeconds = 12;
constexpr float kTooltipRim = 3;  // points of the bubble's rim a caption keeps clear of

// The Thai face draws the two lines as tall as the whole bubble: the caption keeps its place
// a little above the middle and is drawn smaller, in whatever language it is refreshed to,
// until it stays off the bubble's rim.
void fitTooltipCaption(MenuButton* bubble)
{
    LocalizeLabel* caption = bubble->getCaption();
    // A bubble without a caption has nothing to fit.
    if (caption == nullptr) {
        return;
    }
    const float y = caption->getPositionY();
    const float height = bubble->getContentSize().height;
    // Twice the smaller gap between the caption's centre and either rim. With a bubble 40 high,
    // the caption at y 22 and a rim of 3, min(19, 15) = 15, so the caption may be 30 high and
    // spans 7 to 37.
    caption->setFitHeight(2 * std::min(y - kTooltipRim, height - kTooltipRim - y));
}

}  // namespace

void showAlertMark(Node* item, int tag)
{
    if (item == nullptr) {
        return;
    }
    Node* mark = item->getChildByTag(tag);
    if (mark != nullptr) {
        // Stopping the running wobble keeps a second call from stacking another loop on the first.
        mark->stopAllActions();
    } else {
        mark = menuscreen::sprite(kAlertFrame);
        if (mark == nullptr) {
            return;
        }
        // A fresh mark is scaled to 0.8 and added once under the tag, so later calls find it.
        mark->setScale(kAlertScale);
        item->addChild(mark, 0, tag);
    }
    const Size itemSize = item->getContentSize();
    const Size markSize = mark->getContentSize();
    // The mark's centre sits a fifth of its unscaled size in from the item's top-right corner, so
    // most of the mark hangs over that corner.
    mark->setPosition(Vec2(itemSize.width - markSize.width / 5, itemSize.height - markSize.height / 5));
    // A wobble stopped midway leaves the mark tilted, so the rotation starts again from upright.
    mark->setRotation(0);
    mark->setVisible(true);
    // One cycle lasts 1.1 s: up 5 points, tilts of -15, 30, -30 and 15 degrees (net zero), down 5,
    // then a 0.3 s rest. The loop therefore never drifts.
    mark->runAction(RepeatForever::create(Sequence::create(
        MoveBy::create(0.1f, Vec2(0, kHop)), RotateBy::create(0.1f, -15), RotateBy::create(0.2f, 30),
        RotateBy::create(0.2f, -30), RotateBy::create(0.1f, 15), MoveBy::create(0.1f, Vec2(0, -kHop)),
        DelayTime::create(0.3f), nullptr)));
}

void hideAlertMark(Node* item, int tag)
{
    if (item == nullptr) {
        return;
    }
    if (Node* mark = item->getChildByTag(tag)) {
        // Only hidden: the node and its wobble stay, and showAlertMark makes it visible again.
        mark->setVisible(false);
    }
}

void showTooltip(Menu* menu, Node* anchorItem, int tag, const char* captionKey,
                 const char* fallback, float fontSize, const std::function<void()>& onTap,
                 const std::function<void()>& onGone, float ceiling)
{
    if (menu == nullptr || anchorItem == nullptr) {
        return;
    }
    Node* tooltip = menu->getChildByTag(tag);
    if (tooltip != nullptr) {
        // An existing tooltip keeps its place and caption; only its fade timer starts again.
        tooltip->stopAllActions();
    } else {
        MenuButton* button = MenuButton::createWithCenteredCaption(
            kTooltipFrame, kTooltipFrame, kTooltipFrame,
            LocalizeManager::getInstance()->getString(captionKey, fallback),
            [onTap](Ref*) {
                // The tap callback is copied into the lambda; an empty one makes a tap do nothing.
                if (onTap) {
                    onTap();
                }
            },
            fontSize);
        if (button == nullptr) {
            return;
        }
        if (LocalizeLabel* caption = button->getCaption()) {
            // Setting the key lets the caption be refreshed to the text of another language.
            caption->setStringKey(captionKey);
        }
        button->setCaptionColor(kTooltipColour);
        // A fully transparent shadow with no offset.
        button->setCaptionShadow(Color4B(136, 135, 135, 0), Size(0, 0));
        fitTooltipCaption(button);
        const Vec2 at = anchorItem->getPosition();
        const Size size = anchorItem->getContentSize();
        // The highest centre that keeps the bubble's top at ceiling. The default ceiling of 1e9
        // leaves the min below always choosing the anchored height.
        const float top = ceiling - button->getContentSize().height / 2;
        // Worked: anchor at (200, 100) sized 60 by 40, bubble 50 high, ceiling 170. Then top is
        // 145, y is min(164, 145) = 145, and x is 200 - 46.2 = 153.8.
        button->setPosition(
            Vec2(at.x - 0.77f * size.width, std::min(at.y + 1.6f * size.height, top)));
        menu->addChild(button, 0, tag);
        tooltip = button;
    }
    // A delay, a 0.2 s fade, then onGone; an empty onGone is skipped. The node stays a child after
    // the fade.
    tooltip->runAction(Sequence::create(DelayTime::create(kTooltipSeconds),
                                        FadeOut::create(0.2f), CallFunc::create([onGone] {
                                            if (onGone) {
                                                onGone();
                                            }
                                        }),
                                        nullptr));
}

bool hideTooltip(Menu* menu, int tag)
{
    if (menu == nullptr) {
        return false;
    }
    Node* tooltip = menu->getChildByTag(tag);
    if (tooltip == nullptr) {
        return false;
    }
    // The fade sequence is not stopped here, so onGone still runs when its timer ends.
    tooltip->setVisible(false);
    // Only a menu item can be disabled; other nodes are just hidden.
    if (auto* item = dynamic_cast<MenuItem*>(tooltip)) {
        item->setEnabled(false);
    }
    return true;
}

void turnRays(Node* rays)
{
    if (rays == nullptr) {
        return;
    }
    rays->setOpacity(kRayOpacity);
    // Turning and breathing run side by side. The rays make a full turn every 25 s forever, while
    // the opacity goes from 150 to 50 over 12 s and back over 12 s, once.
    rays->runAction(RepeatForever::create(RotateBy::create(kRayTurnSeconds, 360)));
    rays->runAction(Sequence::create(FadeTo::create(kRayBreathSeconds, kRayDimOpacity),
                                     FadeTo::create(kRayBreathSeconds, kRayOpacity), nullptr));
}

void wiggle(Node* button)
{
    if (button == nullptr) {
        return;
    }
    // Each cycle tilts -15, 30, -30 and 15 degrees over 0.6 s, net zero, then rests 0.5 s.
    button->runAction(RepeatForever::create(Sequence::create(
        RotateBy::create(0.1f, -15), RotateBy::create(0.2f, 30), RotateBy::create(0.2f, -30),
        RotateBy::create(0.1f, 15), DelayTime::create(0.5f), nullptr)));
}

}  // namespace menueffects
