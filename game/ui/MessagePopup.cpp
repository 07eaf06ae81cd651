#include "game/ui/MessagePopup.h"

#include "engine/foundation/ActionInterval.h"
#include "engine/platform/FontDefinition.h"
#include "engine/scene/FadeTo.h"
#include "game/data/LocalizeManager.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <new>

using namespace engine;

namespace {

// Layout in points, phone then tablet where they differ.
constexpr float kTitleSize = 14;
constexpr float kPageSize = 12;
constexpr float kTapSize = 12;
constexpr float kTitleDrop = 10, kTitleDropTablet = 4;
constexpr float kPageWidth = 300, kPageWidthTablet = 240;
constexpr float kPageHeightTitled = 46, kPageHeightUntitled = 58;
constexpr float kPageDropTitled = 22, kPageDropUntitled = 10;
constexpr float kPageLift = 5, kPageLiftTablet = 11;
constexpr float kTapY = 36, kTapYTablet = 25;
// When a page is taller than its place (a taller script, more lines), the hint gives way down
// to this height over the panel's foot, keeping this gap from the text above it.
constexpr float kTapFloor = 10;
constexpr float kTextGap = 2;
// The tap hint's blink: up, hold, down (seconds and opacities).
constexpr float kBlinkIn = 0.2f, kBlinkHold = 1.0f, kBlinkOut = 0.3f;
constexpr uint8_t kBlinkHigh = 180, kBlinkLow = 20;

const int kLeft = static_cast<int>(TextHAlignment::LEFT);
const int kCentre = static_cast<int>(TextHAlignment::CENTER);
const int kTop = static_cast<int>(TextVAlignment::TOP);
const int kMiddle = static_cast<int>(TextVAlignment::CENTER);

}  // namespace

MessagePopup* MessagePopup::create(const std::string& title, const std::vector<std::string>& pages,
                                   const Vec2& home, bool dimBackground)
{
    auto* popup = new (std::nothrow) MessagePopup();
    if (popup != nullptr && popup->init(title, pages, home, dimBackground)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

MessagePopup* MessagePopup::create(const std::string& title, const std::string& page,
                                   const Vec2& home, bool dimBackground)
{
    return create(title, std::vector<std::string>{page}, home, dimBackground);
}

// A popup made but never shown was never cleaned up: its hint's blink would keep the label.
MessagePopup::~MessagePopup()
{
    if (tapLabel_ != nullptr) {
        tapLabel_->stopAllActions();
    }
}

bool MessagePopup::init(const std::string& title, const std::vector<std::string>& pages,
                        const Vec2& home, bool dimBackground)
{
    if (!PVPopup::init(home, dimBackground)) {
        return false;
    }
    pages_ = pages;
    result_ = 0;
    const bool tablet = uienv::isTablet();
    Node* panel = uienv::frameSprite(kPanelFrame);
    const Size own = getContentSize();
    panel->setPosition(own.width / 2, own.height / 2);
    addChild(panel);
    content_ = panel;
    const Size size = panel->getContentSize();

    const bool titled = !title.empty();
    if (titled) {
        titleLabel_ = LocalizeLabel::create(title, true, Size(), kLeft, kTop, kTitleSize);
        titleLabel_->setAnchorPoint(Vec2(0.5f, 1.0f));
        titleLabel_->setTextColor(Color4B(255, 255, 0, 255));
        titleLabel_->setPosition(size.width / 2,
                                 size.height - (tablet ? kTitleDropTablet : kTitleDrop));
        panel->addChild(titleLabel_);
    }
    const Size box(tablet ? kPageWidthTablet : kPageWidth,
                   titled ? kPageHeightTitled : kPageHeightUntitled);
    if (!pages_.empty()) {
        pageLabel_ = LocalizeLabel::create(pages_[0], true, box, kCentre, kMiddle, kPageSize);
        pageLabel_->setAnchorPoint(Vec2(0.5f, 1.0f));
        const float lift = tablet ? kPageLiftTablet : kPageLift;
        pageLabel_->setPosition(size.width / 2, lift + size.height -
                                                     (titled ? kPageDropTitled : kPageDropUntitled));
        pageBox_ = Rect(pageLabel_->getPosition() - Vec2(box.width / 2, box.height), box);
        panel->addChild(pageLabel_);
    }
    LocalizeManager* texts = LocalizeManager::getInstance();
    tapLabel_ = LocalizeLabel::create(texts->getString(kGameTapContinue, kTapFallback), true,
                                      Size(), kLeft, kTop, kTapSize);
    tapLabel_->setStringIndex(kGameTapContinue);
    tapLabel_->setAnchorPoint(Vec2(0.5f, 0.0f));
    tapLabel_->setPosition(size.width / 2, tablet ? kTapYTablet : kTapY);
    panel->addChild(tapLabel_);
    tapLabel_->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(kBlinkIn, kBlinkHigh), DelayTime::create(kBlinkHold),
                         FadeTo::create(kBlinkOut, kBlinkLow), nullptr)));
    layoutTexts();
    return true;
}

// The page text keeps its centred place in the page box while it fits there. A taller text
// (Thai's face, kana and kanji, more lines) would overlap the title and the tap hint: it then
// hangs from just under the title's real foot, the hint moves down under it (not below
// kTapFloor), and only a text taller than all that room is drawn smaller.
void MessagePopup::layoutTexts()
{
    if (pageLabel_ == nullptr || tapLabel_ == nullptr) {
        return;
    }
    const float tapY = uienv::isTablet() ? kTapYTablet : kTapY;
    const float tapHeight = tapLabel_->getContentSize().height;
    float top = std::min(pageBox_.getMaxY(), content_->getContentSize().height - kTextGap);
    if (titleLabel_ != nullptr) {
        top = std::min(top, titleLabel_->getPositionY() - titleLabel_->getContentSize().height -
                                kTextGap);
    }
    pageLabel_->setDimensions(pageBox_.size.width, 0);
    pageLabel_->setFitHeight(top - kTapFloor - tapHeight - kTextGap);
    const float height = pageLabel_->getContentSize().height;
    top = std::min(top, pageBox_.getMinY() + pageBox_.size.height / 2 + height / 2);
    const float bottom = top - height;
    const Size box(pageBox_.size.width, std::max(pageBox_.size.height, height));
    pageLabel_->setDimensions(box.width, box.height);
    // A box taller than the text centres it: the box's top sits above the text's by half the
    // difference.
    pageLabel_->setPositionY(top + (box.height - height) / 2);
    tapLabel_->setPositionY(std::max(kTapFloor, std::min(tapY, bottom - kTextGap - tapHeight)));
}

void MessagePopup::setModal(bool modal)
{
    if (tapLabel_ != nullptr) {
        tapLabel_->setVisible(modal);
    }
    PVPopup::setModal(modal);
}

void MessagePopup::onTap()
{
    if (static_cast<size_t>(result_ + 1) < pages_.size()) {
        result_ += 1;
        if (pageLabel_ != nullptr) {
            pageLabel_->setString(pages_[static_cast<size_t>(result_)]);
            layoutTexts();
        }
        if (delegate_ != nullptr) {
            delegate_->popupOnTap(tag_, result_);
        }
        return;
    }
    dismiss();
}
