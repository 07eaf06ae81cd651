/*
 * A popup layer whose panel slides between off-screen and rest positions and turns a finished tap
 * into a delegate report and its own removal. init puts the rest, show-from and dismiss-to
 * positions all at home and sizes the tap area to the screen; setContent and the side setters come
 * next, before show. show attaches the popup, slides the panel from showFrom_ to home_ and sets
 * ready_ when it arrives. Touches are claimed by hits, but onTap runs only while ready_. dismiss
 * clears ready_, slides the panel to dismissTo_ when that differs from home, and finish then
 * reports popupDidDismiss and removes the popup.
 */
#include "game/ui/PVPopup.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MoveBy.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

bool PVPopup::init(const Vec2& home, bool dimBackground)
{
    if (!Layer::init()) {
        return false;
    }
    setTag(kPopupTag);
    modal_ = true;
    setTouchListenerEnabled(true);
    home_ = home;
    showFrom_ = home;
    dismissTo_ = home;
    if (dimBackground) {
        addChild(LayerColor::create(Color4B(0, 0, 0, kDimOpacity)));
    }
    // The tap area's origin stays at zero, so it covers the visible screen in the popup's own
    // space.
    touchRect_.size = Director::getInstance()->getVisibleSize();
    return true;
}

void PVPopup::setModal(bool modal)
{
    modal_ = modal;
    // The parent, when it is a PVLayer, always gets the opposite activity to the popup.
    if (auto* parent = dynamic_cast<PVLayer*>(getParent())) {
        parent->setActive(!modal);
    }
    // This calls the base directly because this class's setActive drops every call while modal_ is
    // false, which would leave a non-modal popup active.
    PVLayer::setActive(modal);
}

void PVPopup::setActive(bool active)
{
    // While not modal, activity requests are dropped, so the popup keeps what setModal gave it.
    if (modal_) {
        PVLayer::setActive(active);
    }
}

void PVPopup::onTap()
{
    if (delegate_ != nullptr) {
        // The delegate hears the tap with the current result_ before any dismissal step runs.
        delegate_->popupOnTap(tag_, result_);
    }
    dismiss();
}

void PVPopup::show(PVLayer* parent, PVPopupDelegate* delegate, int tag, int zOrder)
{
    if (parent == nullptr) {
        log("PVPopup::show: no parent to show on");
        return;
    }
    // shown_ is never cleared in this class, so a popup is shown at most once.
    if (shown_) {
        log("PVPopup::show: the popup is already shown");
        return;
    }
    shown_ = true;
    delegate_ = delegate;
    tag_ = tag;
    parent->addChild(this, zOrder, tag);
    // With no panel there is nothing to slide, so the popup is ready at once.
    if (content_ == nullptr) {
        ready_ = true;
        return;
    }
    content_->setPosition(showFrom_);
    const Size visible = Director::getInstance()->getVisibleSize();
    // Clear of the notch: lowered once, however often the popup is shown.
    if (!insetApplied_ && home_.y > visible.height / 2) {
        // This uses integer halving: an inset of 44 lowers home by 22 points, and 45 also gives
        // 22. It only applies when home is above mid-screen, for example y 700 on a visible height
        // of 1000.
        home_.y -= static_cast<float>(uienv::safeAreaTopInset() / 2);
        insetApplied_ = true;
    }
    // The comparison runs after any lowering. A showFrom_ left at the old home then differs from
    // home_ and gives a short slide down.
    if (showFrom_.equals(home_)) {
        content_->setPosition(home_);
        ready_ = true;
        return;
    }
    content_->runAction(Sequence::create(MoveTo::create(kSlideSeconds, home_),
                                         CallFunc::create([this]() {
                                             // If dismiss has started during the slide-in, ready_
                                             // stays false, so a late arrival cannot reopen taps.
                                             if (!dismissing_) ready_ = true;
                                         }),
                                         nullptr));
}

void PVPopup::dismiss()
{
    // Repeated dismiss calls, for example from a tap and the back key together, are ignored after
    // the first.
    if (dismissing_) {
        return;
    }
    dismissing_ = true;
    ready_ = false;
    setActive(false);
    // The panel slides out, and popupWillDismiss is sent, only when there is a panel and a
    // distinct dismiss position. Otherwise the popup finishes at once without that report.
    if (content_ != nullptr && !dismissTo_.equals(home_)) {
        if (delegate_ != nullptr) {
            delegate_->popupWillDismiss(tag_, result_);
        }
        // This stops a slide-in still running, so two moves don't drive the panel at once.
        content_->stopAllActions();
        content_->runAction(Sequence::create(MoveTo::create(kSlideSeconds, dismissTo_),
                                             CallFunc::create([this]() { finish(); }), nullptr));
    } else {
        finish();
    }
}

void PVPopup::finish()
{
    // The retain keeps the popup alive through the delegate call and the removal, which may drop
    // the parent's reference. Nothing may touch members after release.
    retain();
    if (delegate_ != nullptr) {
        delegate_->popupDidDismiss(tag_, result_);
    }
    removeFromParentAndCleanup(true);
    release();
}

void PVPopup::setShowFromSide(int side)
{
    showFrom_ = positionForSide(side);
}

void PVPopup::setDismissToSide(int side)
{
    dismissTo_ = positionForSide(side);
}

// Each side's position sits half the panel's size beyond the screen edge. For example, with a
// visible height of 640 and a panel height of 200, top gives y 740. The position depends on
// content_ and home_ at call time, so set the content first. An unknown side gives (0, 0).
Vec2 PVPopup::positionForSide(int side) const
{
    const Size visible = Director::getInstance()->getVisibleSize();
    const Size content = content_ != nullptr ? content_->getContentSize() : Size();
    switch (side) {
        case kPopupSideTop:
            return Vec2(home_.x, visible.height + content.height / 2);
        case kPopupSideBottom:
            return Vec2(home_.x, -content.height / 2);
        case kPopupSideLeft:
            return Vec2(-content.width / 2, home_.y);
        case kPopupSideRight:
            return Vec2(visible.width + content.width / 2, home_.y);
        default:
            return Vec2();
    }
}

bool PVPopup::hits(Touch* touch) const
{
    if (content_ != nullptr) {
        const Size size = content_->getContentSize();
        const Vec2 point = content_->convertTouchToNodeSpaceAR(touch);
        // The panel box is centred on the panel's anchor point. A 200 by 100 panel accepts points
        // from -100 to 100 across and -50 to 50 up.
        if (Rect(-size.width / 2, -size.height / 2, size.width, size.height).containsPoint(point)) {
            return true;
        }
    }
    return touchRect_.containsPoint(convertTouchToNodeSpace(touch));
}

bool PVPopup::onTouchBegan(Touch* touch, Event*)
{
    return hits(touch);
}

void PVPopup::onTouchEnded(Touch* touch, Event*)
{
    // Taps during the slide-in or slide-out are ignored. The hit is tested again at the end, so a
    // touch dragged off the panel and the tap area is not a tap.
    if (ready_ && hits(touch)) {
        onTap();
    }
}
