#include "game/ui/PVDialog.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MoveBy.h"

using namespace engine;

namespace {

// Tag of the panel's slide action, so a dismiss can stop the slide-in.
constexpr int kSlideActionTag = 0x5D1A1;

}  // namespace

void PVDialogDelegate::dialogDidSelect(int, int) {}

void PVDialogDelegate::dialogNotify(int, int) {}

bool PVDialog::init(bool dimBackground)
{
    if (!Layer::init()) {
        return false;
    }
    if (dimBackground) {
        dimLayer_ = LayerColor::create(Color4B(0, 0, 0, kDimOpacity));
        addChild(dimLayer_);
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    home_ = Vec2(visible.width / 2, visible.height / 2);
    showFrom_ = home_;
    dismissTo_ = home_;
    setTag(kDialogTag);
    setKeyboardEnabled(true);
    return true;
}

void PVDialog::show(PVLayer* parent, PVDialogDelegate* delegate, int tag, int zOrder, bool)
{
    if (parent == nullptr) {
        log("PVDialog::show: %s has no parent to show on", getDialogName().c_str());
        return;
    }
    if (shown_) {
        log("PVDialog::show: %s is already shown", getDialogName().c_str());
        return;
    }
    shown_ = true;
    delegate_ = delegate;
    tag_ = tag == -1 ? getTag() : tag;
    parent->addChild(this, zOrder, tag_);
    parent->setActive(false);
    if (content_ == nullptr) {
        return;
    }
    content_->setPosition(showFrom_);
    if (!showFrom_.equals(home_)) {
        // The back key waits for the panel to arrive; its buttons work while it slides.
        setActive(false);
        Action* slide = Sequence::create(MoveTo::create(kSlideSeconds, home_),
                                         CallFunc::create([this]() { slideInDone(); }), nullptr);
        slide->setTag(kSlideActionTag);
        content_->runAction(slide);
    }
    log("key = %s", getDialogName().c_str());
}

void PVDialog::dismiss()
{
    if (dismissing_) {
        return;
    }
    dismissing_ = true;
    setActive(false);
    setButtonsEnabled(false);
    if (content_ != nullptr && !dismissTo_.equals(home_)) {
        content_->stopActionByTag(kSlideActionTag);
        Action* slide = Sequence::create(MoveTo::create(kSlideSeconds, dismissTo_),
                                         CallFunc::create([this]() { finish(); }), nullptr);
        slide->setTag(kSlideActionTag);
        content_->runAction(slide);
    } else {
        finish();
    }
}

std::string PVDialog::getDialogName() const
{
    return "PVDIALOG";
}

void PVDialog::setShowFromSide(int side)
{
    showFrom_ = positionForSide(side);
}

void PVDialog::setDismissToSide(int side)
{
    dismissTo_ = positionForSide(side);
}

Vec2 PVDialog::positionForSide(int side) const
{
    const Size visible = Director::getInstance()->getVisibleSize();
    const Size content = content_ != nullptr ? content_->getContentSize() : Size();
    switch (side) {
        case kDialogSideHome:
            return home_;
        case kDialogSideTop:
            return Vec2(home_.x, visible.height + content.height / 2);
        case kDialogSideBottom:
            return Vec2(home_.x, -content.height / 2);
        case kDialogSideLeft:
            return Vec2(-content.width / 2, home_.y);
        case kDialogSideRight:
            return Vec2(visible.width + content.width / 2, home_.y);
        default:
            return Vec2();
    }
}

void PVDialog::setContent(Node* content)
{
    content_ = content;
}

void PVDialog::slideInDone()
{
    if (dismissing_) {
        return;
    }
    setActive(true);
}

void PVDialog::finish()
{
    // The parent may hold the last reference; keep the dialog alive until the report is done.
    retain();
    finishing_ = true;
    auto* parent = dynamic_cast<PVLayer*>(getParent());
    if (parent != nullptr) {
        // A dialog whose report is still running (it closed this one from its report) is on its
        // way out and does not keep the parent modal; nobody would give the parent back its
        // input after it.
        bool otherDialog = false;
        for (Node* child : parent->getChildren()) {
            auto* dialog = dynamic_cast<PVDialog*>(child);
            if (dialog != nullptr && dialog != this && !dialog->finishing_) {
                otherDialog = true;
                break;
            }
        }
        // The parent stays modal while another of its dialogs is still up.
        if (!otherDialog) {
            parent->setActive(true);
        }
    }
    if (delegate_ != nullptr) {
        delegate_->dialogDidDismiss(tag_, result_);
    }
    removeFromParentAndCleanup(true);
    release();
}

void PVDialog::setButtonsEnabled(bool enabled)
{
    if (buttonMenu_ != nullptr) {
        buttonMenu_->setEnabled(enabled);
    }
}
