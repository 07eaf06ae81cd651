/*
 * Builds a scroll view's indicator from two half-circle caps and a stretched body, all held as
 * protected children, and keeps its length, place and visibility in step with the view. The owning
 * scroll view calls onScrolled with how far its content is pulled past an edge, and the bar reads
 * the inner container's size and offset to work out its length and position. Each scroll shows the
 * stored opacity and restarts a countdown. The per-frame update then fades the shown opacity to
 * zero unless a touch is held. A horizontal bar uses the vertical layout turned by 90 degrees.
 */
#include "engine/widgets/ScrollViewBar.h"

#include "engine/builtin/BuiltinImages.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteUtils.h"
#include "engine/widgets/WidgetScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {
namespace ui {

namespace {

const Color3B kDefaultColor(52, 65, 87);
constexpr float kHorizontalRotation = 90.0f;  // degrees

}  // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, int direction)
{
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar != nullptr && bar->init()) {
        bar->autorelease();
        return bar;
    }
    // A failed init deletes the bar instead of autoreleasing it, and the destructor then unbinds
    // it from the view it was bound to in the constructor.
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, int direction)
    : scrollView_(parent), direction_(direction)
{
    if (scrollView_ != nullptr) {
        scrollView_->bindBar(this);
    }
    // Cascading lets setColor and showOpacity on the bar reach the three sprites.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar()
{
    if (scrollView_ != nullptr) {
        scrollView_->unbindBar(this);
    }
}

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    upperHalfCircle_ =
        utils::createSpriteFromBase64Cached(kScrollBarCapImage.base64, kCapTextureKey);
    body_ = utils::createSpriteFromBase64Cached(kScrollBarBodyImage.base64, kBodyTextureKey);
    if (upperHalfCircle_ == nullptr || body_ == nullptr) {
        log("ScrollViewBar::init: cannot decode the built-in bar images");
        return false;
    }
    // The lower cap shares the upper cap's texture and rect. Its vertical flip below lets the same
    // half circle close the other end.
    lowerHalfCircle_ = Sprite::createWithTexture(upperHalfCircle_->getTexture(),
                                                 upperHalfCircle_->getTextureRect(),
                                                 upperHalfCircle_->isTextureRectRotated());
    if (lowerHalfCircle_ == nullptr) {
        log("ScrollViewBar::init: cannot make the lower end");
        return false;
    }
    upperHalfCircle_->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    addProtectedChild(upperHalfCircle_);
    lowerHalfCircle_->setScaleY(-1.0f);
    lowerHalfCircle_->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    addProtectedChild(lowerHalfCircle_);
    body_->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    addProtectedChild(body_);

    setColor(kDefaultColor);
    // A zero overshoot gives the first length and place. With auto-hide on it also starts a
    // countdown and shows the bar, which the next two steps undo so the bar starts hidden.
    onScrolled(Vec2());
    showOpacity(0);
    autoHideRemainingTime_ = 0.0f;
    if (direction_ == kHorizontal) {
        setRotation(kHorizontalRotation);
    }
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
    // The update only fades the bar out, and only while it counts down.
    getScheduler()->setPerFrameIdleCheck(this, [this] {
        // This check repeats processAutoHide's early return: while it holds, update would change
        // nothing, so the two conditions must stay alike.
        return !autoHideEnabled_ || autoHideRemainingTime_ <= 0.0f || touching_;
    });
}

void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner)
{
    // A vertical bar takes x as the gap from the view's side and y as the gap at each end. A
    // horizontal bar swaps them.
    if (direction_ == kVertical) {
        marginFromBoundary_ = positionFromCorner.x;
        marginForLength_ = positionFromCorner.y;
    } else {
        marginForLength_ = positionFromCorner.x;
        marginFromBoundary_ = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (direction_ == kVertical) {
        return Vec2(marginFromBoundary_, marginForLength_);
    }
    return Vec2(marginForLength_, marginFromBoundary_);
}

void ScrollViewBar::setWidth(float width)
{
    const float bodyWidth = body_->getContentSize().width;
    if (bodyWidth <= 0.0f) {
        return;
    }
    // For example, a body 4 points wide and a width of 8 give a scale of 2. setScale(-scale) sets
    // both axes of the lower cap negative, so it stays flipped.
    const float scale = width / bodyWidth;
    body_->setScaleX(scale);
    upperHalfCircle_->setScale(scale);
    lowerHalfCircle_->setScale(-scale);
}

float ScrollViewBar::getWidth() const
{
    return body_->getBoundingBox().size.width;
}

float ScrollViewBar::getLength() const
{
    return body_->getContentSize().height * body_->getScaleY();
}

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    autoHideEnabled_ = enabled;
    // The stored opacity is shown only when auto-hide is off and no touch or countdown is under
    // way. Otherwise the bar hides until the next scroll.
    if (!autoHideEnabled_ && !touching_ && autoHideRemainingTime_ <= 0.0f) {
        showOpacity(opacity_);
    } else {
        showOpacity(0);
    }
}

void ScrollViewBar::setLength(float length)
{
    const float bodyHeight = body_->getContentSize().height;
    if (bodyHeight > 0.0f) {
        body_->setScaleY(length / bodyHeight);
    }
    // The body is anchored at its bottom, so its far end lies one length above its own y.
    upperHalfCircle_->setPositionY(body_->getPositionY() + length);
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (autoHideEnabled_) {
        autoHideRemainingTime_ = autoHideTime_;
        showOpacity(opacity_);
    }
    if (scrollView_ == nullptr) {
        return;
    }
    Layout* inner = scrollView_->getInnerContainer();
    if (inner == nullptr) {
        return;
    }
    const bool vertical = direction_ == kVertical;
    const float content = vertical ? inner->getContentSize().height
                                   : inner->getContentSize().width;
    const float view = vertical ? scrollView_->getContentSize().height
                                : scrollView_->getContentSize().width;
    const float outOfBoundaryValue = vertical ? outOfBoundary.y : outOfBoundary.x;
    const float position = vertical ? -inner->getPositionY() : -inner->getPositionX();

    // A pull past the edge shortens the bar sharply. An empty view and empty content have no
    // length to show; the bar then stays at zero length instead of dividing by zero.
    const float divisor = outOfBoundaryValue != 0.0f
                              ? content + std::fabs(outOfBoundaryValue) * kOutOfBoundaryShrink
                              : content;
    // Example: view 400, content 1000, margins 20, no overshoot: length = 360 * 400 / 1000 = 144.
    // An overshoot of 10 makes the divisor 1200 and the length 120.
    float length = 0.0f;
    if (divisor > 0.0f) {
        length = std::fabs(view - 2.0f * marginForLength_) * view / divisor;
    }
    const float denominator = content - view + std::fabs(outOfBoundaryValue);
    // Continuing: an offset of 300 over 1000 - 400 gives 0.5, so along = (400 - 144 - 40) * 0.5 +
    // 20 = 128. The clamp keeps the bar inside its margins.
    float ratio = denominator != 0.0f ? position / denominator : 0.0f;
    ratio = std::min(1.0f, std::max(0.0f, ratio));
    const float along = (view - length - 2.0f * marginForLength_) * ratio + marginForLength_;
    setLength(length);
    if (vertical) {
        setPosition(Vec2(scrollView_->getContentSize().width - marginFromBoundary_, along));
    } else {
        setPosition(Vec2(along, marginFromBoundary_));
    }
}

void ScrollViewBar::onTouchBegan()
{
    if (autoHideEnabled_) {
        touching_ = true;
    }
}

void ScrollViewBar::onTouchEnded()
{
    if (!autoHideEnabled_) {
        return;
    }
    touching_ = false;
    // Only a running countdown restarts, so a bar that has already faded stays hidden when the
    // touch lifts.
    if (autoHideRemainingTime_ > 0.0f) {
        autoHideRemainingTime_ = autoHideTime_;
    }
}

void ScrollViewBar::update(float deltaTime)
{
    processAutoHide(deltaTime);
}

void ScrollViewBar::processAutoHide(float deltaTime)
{
    if (!autoHideEnabled_ || autoHideRemainingTime_ <= 0.0f || touching_) {
        return;
    }
    autoHideRemainingTime_ -= deltaTime;
    if (autoHideRemainingTime_ <= autoHideTime_) {
        autoHideRemainingTime_ = std::max(0.0f, autoHideRemainingTime_);
        // Example: a time of 0.2 with 0.1 left gives 0.5 of the stored 102, so 51 is shown.
        const float fraction = autoHideTime_ > 0.0f ? autoHideRemainingTime_ / autoHideTime_ : 0.0f;
        showOpacity(static_cast<uint8_t>(fraction * opacity_));
    }
}

}  // namespace ui
}  // namespace engine
