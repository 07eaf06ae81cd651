/*
 * Implements a scroll view: a clipped window of viewSize points onto a retained container node
 * that moves under one-finger drags, decelerating flicks and two-finger pinches. The touch
 * handlers keep a list of at most kMaxTouches touches. One tracked touch drives dragTo, which
 * moves the container through setContentOffset, and lifting a moved touch schedules
 * deaccelerateScrolling, which decays scrollDistance_ each frame and finishes with
 * relocateContainer. Two touches set touchLength_ and zoom through setZoomScale. The delegate is
 * told after offset changes and zooms, so steps that call it first hold a reference to the view;
 * visit brackets the drawing with commands that set and restore the scissor box.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Touch.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/MoveBy.h"

namespace engine {
namespace extension {

namespace {

// Room reserved in the touch list: the GL view's slot count.
constexpr std::size_t kTouchSlots = 15;

// BOTH counts for both axes; any other direction value allows neither.
bool allowsX(int direction)
{
    return direction == ScrollView::HORIZONTAL || direction == ScrollView::BOTH;
}

bool allowsY(int direction)
{
    return direction == ScrollView::VERTICAL || direction == ScrollView::BOTH;
}

}  // namespace

// Returns an autoreleased view, or null when allocation or initWithViewSize fails; a failed object
// is deleted directly because it was never autoreleased.
ScrollView* ScrollView::create(Size viewSize, Node* container)
{
    auto* view = new (std::nothrow) ScrollView();
    if (view != nullptr && view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView()
{
    // The offset animation runs on the container and its callback captures this, so it is stopped
    // before the container is released.
    dropOffsetAnimation();
    if (container_ != nullptr) {
        container_->release();
        container_ = nullptr;
    }
}

bool ScrollView::init()
{
    // With kDefaultViewSide of 200, the view is 200 by 200 points, over a fresh layer.
    return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide), nullptr);
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container)
{
    if (!Layer::init()) {
        return false;
    }
    Node* chosen = container;
    if (chosen == nullptr) {
        Layer* layer = Layer::create();
        if (layer == nullptr) {
            return false;
        }
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint(Vec2(0.0f, 0.0f));
        chosen = layer;
    }
    // The new container is retained before any old one is released, so passing the current
    // container again never drops its count to zero in between.
    chosen->retain();
    if (container_ != nullptr) {
        container_->release();
    }
    container_ = chosen;

    viewSize_ = viewSize;
    // Node's version is called directly because this class's setContentSize resizes the container,
    // not the view.
    Node::setContentSize(viewSize);
    setTouchEnabled(true);
    touches_.reserve(kTouchSlots);
    delegate_ = nullptr;
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = BOTH;
    container_->setPosition(Vec2(0.0f, 0.0f));
    touchLength_ = 0.0f;
    // addChild sees child == container_ and hands it to Layer, so the container becomes the view's
    // own child.
    addChild(container_);
    // A range of 1 to 1 keeps zoom fixed until setMinScale or setMaxScale widen it; setZoomScale
    // clamps to these.
    minScale_ = 1.0f;
    maxScale_ = 1.0f;
    return true;
}

void ScrollView::setTouchEnabled(bool enabled)
{
    // Always one by one and swallowing, whatever the layer was set to; a fresh listener each
    // time, bound to the overridable handlers.
    touchMode_ = kTouchModeOneByOne;
    swallowsTouches_ = true;
    Layer::setTouchEnabled(false);
    Layer::setTouchEnabled(enabled);
    if (!enabled) {
        // With the listener off, their ended or cancelled events no longer come here, so the drag
        // state is reset now.
        releaseTrackedTouches();
    }
}

void ScrollView::onExit()
{
    // The touches it follows are held by the GL view only until they end, and their end no
    // longer reaches a view outside the running scene: one kept here would be read after it
    // is gone once the view comes back.
    releaseTrackedTouches();
    Layer::onExit();
}

// ---- offset and geometry

Vec2 ScrollView::getContentOffset() const
{
    // Without a container the offset is zero.
    return container_ != nullptr ? container_->getPosition() : Vec2();
}

void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    // The animated path passes the offset on unclamped, whatever bounceable_ is.
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    if (container_ == nullptr) {
        return;
    }
    if (!bounceable_) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        // For a 300-point view over a 1000-point container anchored at 0, y is kept in [-700, 0],
        // so -900 becomes -700.
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    container_->setPosition(offset);
    // The delegate is told after every non-animated set, including one that was clamped.
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds)
{
    if (container_ == nullptr) {
        return;
    }
    // Stopping the animation before reports a scroll, and the delegate may drop the view.
    RefHold hold(this);
    stopOffsetAnimation();
    // The delegate told of the stop may have started an animation of its own; this one
    // replaces it, as a later call would, so that one animation moves the container.
    dropOffsetAnimation();
    if (container_ == nullptr) {
        return;
    }
    // The lambda captures a raw this; the destructor stops the action through dropOffsetAnimation
    // before the view goes away.
    auto* done = CallFuncN::create([this](Node* node) { onOffsetAnimationDone(node); });
    Action* animation = Sequence::create(MoveTo::create(seconds, offset), done, nullptr);
    if (animation == nullptr) {
        return;
    }
    animatedScrollAction_ = container_->runAction(animation);
    // While the MoveTo runs, the delegate hears each frame's position; onOffsetAnimationDone ends
    // these reports.
    schedule(static_cast<SchedulerSelector>(&ScrollView::reportAnimatedScroll));
}

void ScrollView::stopOffsetAnimation()
{
    // Unlike dropOffsetAnimation alone, this also ends the per-frame reports and tells the
    // delegate once of the position where the animation stopped.
    dropOffsetAnimation();
    unschedule(static_cast<SchedulerSelector>(&ScrollView::reportAnimatedScroll));
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidScroll(this);
    }
}

void ScrollView::dropOffsetAnimation()
{
    if (animatedScrollAction_ == nullptr) {
        return;
    }
    if (container_ != nullptr) {
        container_->stopAction(animatedScrollAction_);
    }
    animatedScrollAction_ = nullptr;
}

void ScrollView::onOffsetAnimationDone(Node* /*node*/)
{
    // Runs as the sequence's last step, after the MoveTo has put the container at its target, so
    // the delegate hears the final offset.
    unschedule(static_cast<SchedulerSelector>(&ScrollView::reportAnimatedScroll));
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidScroll(this);
    }
}

void ScrollView::reportAnimatedScroll(float /*dt*/)
{
    // A drag ends only the reports; the MoveTo itself is not stopped here.
    if (dragging_) {
        unschedule(static_cast<SchedulerSelector>(&ScrollView::reportAnimatedScroll));
        return;
    }
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidScroll(this);
    }
}

namespace {

// The container's anchor as positioning sees it, and its scaled size.
void containerExtent(const Node* container, Vec2* anchor, Size* scaled)
{
    *anchor = container->isIgnoreAnchorPointForPosition() ? Vec2(0.0f, 0.0f)
                                                          : container->getAnchorPoint();
    // Scale multiplies the size: 500 points wide at scaleX 2 gives 1000.
    const Size& size = container->getContentSize();
    *scaled = Size(size.width * container->getScaleX(), size.height * container->getScaleY());
}

}  // namespace

Vec2 ScrollView::minContainerOffset() const
{
    if (container_ == nullptr) {
        return Vec2();
    }
    Vec2 anchor;
    Size scaled;
    containerExtent(container_, &anchor, &scaled);
    // The lowest position that still covers the view's right and top: with anchor 0.5, scaled
    // width 1000 and view width 300, min x is 300 - 500 = -200.
    return Vec2(viewSize_.width - (1.0f - anchor.x) * scaled.width,
                viewSize_.height - (1.0f - anchor.y) * scaled.height);
}

Vec2 ScrollView::maxContainerOffset() const
{
    if (container_ == nullptr) {
        return Vec2();
    }
    Vec2 anchor;
    Size scaled;
    containerExtent(container_, &anchor, &scaled);
    // The highest position, where the container's left or bottom edge meets the view's: anchor 0.5
    // and width 1000 give 500.
    return Vec2(anchor.x * scaled.width, anchor.y * scaled.height);
}

void ScrollView::relocateContainer(bool animated)
{
    if (container_ == nullptr) {
        return;
    }
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    const Vec2 oldPoint = container_->getPosition();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    // Crossed limits: x keeps the right end in view, y the top edge.
    if (allowsX(direction_)) {
        // For a 100-point-tall container in a 300-point view with anchor 0, min y is 200 and max y
        // is 0; y settles at 200, putting the container's top at the view's top.
        newX = std::min(std::max(oldPoint.x, minOffset.x), maxOffset.x);
    }
    if (allowsY(direction_)) {
        newY = std::max(std::min(oldPoint.y, maxOffset.y), minOffset.y);
    }
    // Only an actual change moves it, so a container already in bounds causes no delegate call.
    if (newX != oldPoint.x || newY != oldPoint.y) {
        setContentOffset(Vec2(newX, newY), animated);
    }
}

Rect ScrollView::getViewRect() const
{
    Vec2 screenPos = convertToWorldSpace(Vec2(0.0f, 0.0f));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // Only scales enter the size; the view's scale is multiplied by every ancestor's.
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view starts at its other edge.
    if (scaleX < 0.0f) {
        // With a combined scaleX of -2 and a 100-point view, the world origin is the right edge,
        // so x moves 200 left and the width becomes 200.
        screenPos.x += viewSize_.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += viewSize_.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(screenPos.x, screenPos.y, viewSize_.width * scaleX, viewSize_.height * scaleY);
}

bool ScrollView::hasVisibleParents() const
{
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        if (!p->isVisible()) {
            return false;
        }
    }
    return true;
}

void ScrollView::updateBounceInsets()
{
    // A 300-point-tall view lets a flick run 60 points past either vertical limit.
    const Vec2 bounce(viewSize_.width * kBounceShare, viewSize_.height * kBounceShare);
    maxInset_ = maxContainerOffset() + bounce;
    minInset_ = minContainerOffset() - bounce;
}

void ScrollView::setContentSize(const Size& size)
{
    // Without a container this does nothing, while getContentSize then falls back to the node's
    // own size.
    if (container_ != nullptr) {
        container_->setContentSize(size);
        updateBounceInsets();
    }
}

const Size& ScrollView::getContentSize() const
{
    return container_ != nullptr ? container_->getContentSize() : Node::getContentSize();
}

// ---- children

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // Children other than the container go into it, so they scroll, zoom and clip with it.
    if (container_ == nullptr || child == container_) {
        Layer::addChild(child, localZOrder, tag);
    } else {
        container_->addChild(child, localZOrder, tag);
    }
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (container_ == nullptr || child == container_) {
        Layer::addChild(child, localZOrder, name);
    } else {
        container_->addChild(child, localZOrder, name);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (container_ == nullptr || child == container_) {
        Layer::removeChild(child, cleanup);
    } else {
        container_->removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    // The container's children go first, then Layer removes the view's own children, the container
    // among them.
    if (container_ != nullptr) {
        container_->removeAllChildrenWithCleanup(cleanup);
    }
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// ---- zoom

void ScrollView::setZoomScale(float scale)
{
    if (container_ == nullptr || container_->getScale() == scale) {
        return;
    }
    // With no pinch started (touchLength_ zero) the centre is the view's middle in world space,
    // else the last pinch midpoint.
    const Vec2 center =
        touchLength_ == 0.0f
            ? convertToWorldSpace(Vec2(viewSize_.width / 2.0f, viewSize_.height / 2.0f))
            : touchPoint_;
    const Vec2 oldCenter = container_->convertToNodeSpace(center);
    container_->setScale(std::max(minScale_, std::min(maxScale_, scale)));
    const Vec2 newCenter = container_->convertToWorldSpace(oldCenter);
    // The centre is mapped into container space before scaling and back after; shift undoes how
    // far it moved. Container at the origin, anchor 0, centre (100,100), scale 1 to 2: the point
    // goes to (200,200), shift is (-100,-100).
    const Vec2 shift = center - newCenter;
    RefHold hold(this);  // the delegate told of the zoom may drop the view before its move
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidZoom(this);
    }
    setContentOffset(container_->getPosition() + shift);
}

void ScrollView::tweenValueChanged(float value, const std::string& /*key*/)
{
    // The tween's value is taken as the scale; the key is not consulted.
    setZoomScale(value);
}

// ---- drawing

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden view queues neither clip command, so the scissor state is untouched.
    if (!isVisible()) {
        return;
    }
    // Clipping brackets the children and the view's own drawing.
    clipBeginCommand_.init(getGlobalZOrder());
    // The clip work runs later, during rendering, so it is queued as commands at the view's global
    // Z, one before and one after the children's.
    clipBeginCommand_.func = [this]() { beginClipping(); };
    renderer->addCommand(&clipBeginCommand_);
    Layer::visit(renderer, parentTransform, parentFlags);
    clipEndCommand_.init(getGlobalZOrder());
    clipEndCommand_.func = [this]() { endClipping(); };
    renderer->addCommand(&clipEndCommand_);
}

Rect ScrollView::nestedScissorRect(const Rect& parentScissor, const Rect& frame)
{
    if (!frame.intersectsRect(parentScissor)) {
        // Nothing of the view lies inside the outer clip, so nothing may be drawn.
        return Rect(frame.origin.x, frame.origin.y, 0.0f, 0.0f);
    }
    // Parent (0,0,100,100) and frame (50,50,100,100) give (50,50,50,50).
    const float x = std::max(frame.getMinX(), parentScissor.getMinX());
    const float y = std::max(frame.getMinY(), parentScissor.getMinY());
    const float right = std::min(frame.getMaxX(), parentScissor.getMaxX());
    const float top = std::min(frame.getMaxY(), parentScissor.getMaxY());
    return Rect(x, y, right - x, top - y);
}

void ScrollView::beginClipping()
{
    if (!clippingToBounds_) {
        return;
    }
    // Reset each pass so that endClipping turns the test off unless this pass saved an outer box
    // to restore.
    scissorRestored_ = false;
    GLView* glView = director_->getOpenGLView();
    if (glView == nullptr) {
        return;
    }
    const Rect frame = getViewRect();
    if (!glView->isScissorEnabled()) {
        // No outer scissor is active: enable the test with the view's frame, which endClipping
        // later disables.
        gl().enable(GL_SCISSOR_TEST);
        glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width,
                                   frame.size.height);
        return;
    }
    scissorRestored_ = true;
    // Inside another clip: save its box and use the overlap, so the view never draws outside the
    // outer clip.
    parentScissorRect_ = glView->getScissorRect();
    const Rect box = nestedScissorRect(parentScissorRect_, frame);
    glView->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
}

void ScrollView::endClipping()
{
    if (!clippingToBounds_) {
        return;
    }
    GLView* glView = director_->getOpenGLView();
    if (glView == nullptr) {
        return;
    }
    // Each view restores the box it saved itself, so nested scroll views unwind in order.
    if (scissorRestored_) {
        glView->setScissorInPoints(parentScissorRect_.origin.x, parentScissorRect_.origin.y,
                                   parentScissorRect_.size.width, parentScissorRect_.size.height);
    } else {
        gl().disable(GL_SCISSOR_TEST);
    }
}

// ---- touches

bool ScrollView::passesMoveThreshold(float distance, float scaleX, float scaleY, int dpi)
{
    // Points become pixels through the mean GL-view scale, then inches through dpi: 7 points at
    // scale 2 on a 320-dpi screen is 14/320 = 0.04375 inch, just passing.
    const float inches = std::fabs(distance) * ((scaleX + scaleY) / 2.0f) / static_cast<float>(dpi);
    return inches >= kMoveThresholdInches;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/)
{
    if (!isVisible() || !hasVisibleParents() || container_ == nullptr) {
        return false;
    }
    const Rect frame = getViewRect();
    // A refused touch (outside the view, past kMaxTouches, or after a drag has moved) is left
    // unclaimed, so its later events do not come here.
    if (touches_.size() >= static_cast<std::size_t>(kMaxTouches) || touchMoved_ ||
        !frame.containsPoint(touch->getLocation())) {
        return false;
    }
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
        touches_.push_back(touch);
    }
    // The first touch starts a drag; the drag's start point is reset here.
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2(0.0f, 0.0f);
        touchLength_ = 0.0f;
    } else if (touches_.size() == 2) {
        const Vec2 first = convertTouchToNodeSpace(touches_[0]);
        const Vec2 second = convertTouchToNodeSpace(touches_[1]);
        touchPoint_ = (first + second) * 0.5f;
        touchLength_ = (container_->convertTouchToNodeSpace(touches_[0]) -
                        container_->convertTouchToNodeSpace(touches_[1]))
                           .length();
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (!isVisible() || container_ == nullptr ||
        std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
        return;
    }
    if (touches_.size() == 1 && dragging_) {
        dragTo(touches_[0]);
    } else if (touches_.size() == 2 && !dragging_) {
        const float length = (container_->convertTouchToNodeSpace(touches_[0]) -
                              container_->convertTouchToNodeSpace(touches_[1]))
                                 .length();
        // Fingers starting 100 container points apart that move to 150 at scale 1 ask for 1.5,
        // clamped by setZoomScale.
        setZoomScale(container_->getScale() * length / touchLength_);
    }
}

void ScrollView::dragTo(Touch* touch)
{
    const Vec2 newPoint = convertTouchToNodeSpace(touch);
    const Vec2 travel = newPoint - touchPoint_;
    Vec2 move = travel;

    const Vec2 position = container_->getPosition();
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    // Past a limit on an allowed axis, only 35% of the finger's travel applies: 20 points of drag
    // move the container 7.
    if (allowsY(direction_) && (position.y < minOffset.y || position.y > maxOffset.y)) {
        move.y *= kOutOfBoundsDamping;
    }
    if (allowsX(direction_) && (position.x < minOffset.x || position.x > maxOffset.x)) {
        move.x *= kOutOfBoundsDamping;
    }

    if (!touchMoved_) {
        // Before the first real move, the distance is taken along the locked axis, or as the whole
        // undamped travel for BOTH.
        const float distance = direction_ == VERTICAL     ? move.y
                               : direction_ == HORIZONTAL ? move.x
                                                          : travel.length();
        const GLView* glView = director_->getOpenGLView();
        const float scaleX = glView != nullptr ? glView->getScaleX() : 1.0f;
        const float scaleY = glView != nullptr ? glView->getScaleY() : 1.0f;
        if (!passesMoveThreshold(distance, scaleX, scaleY, Device::getDPI())) {
            // touchPoint_ is left unchanged, so travel adds up from the touch-down point until it
            // passes.
            return;
        }
        // The travel up to the threshold is not applied, so the content does not jump.
        move = Vec2(0.0f, 0.0f);
    }
    touchPoint_ = newPoint;
    touchMoved_ = true;

    if (direction_ == VERTICAL) {
        move.x = 0.0f;
    } else if (direction_ == HORIZONTAL) {
        move.y = 0.0f;
    }
    // This last step becomes the flick's starting speed per frame if the touch ends now.
    scrollDistance_ = move;
    setContentOffset(container_->getPosition() + move);
}

void ScrollView::removeTrackedTouch(Touch* touch)
{
    // Unknown touches are ignored; state resets only when the last goes, so the finger left after
    // a pinch, with dragging_ false, neither drags nor zooms.
    const auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it != touches_.end()) {
        touches_.erase(it);
    }
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

void ScrollView::releaseTrackedTouches()
{
    dragging_ = false;
    touchMoved_ = false;
    touches_.clear();
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // A hidden view starts no flick, but still lets go of the touch so the next one is taken.
    if (isVisible() && touches_.size() == 1 && touches_[0] == touch && touchMoved_) {
        schedule(static_cast<SchedulerSelector>(&ScrollView::deaccelerateScrolling));
    }
    removeTrackedTouch(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    removeTrackedTouch(touch);
}

void ScrollView::deaccelerateScrolling(float /*dt*/)
{
    // The scheduler holds no reference to the view, and the delegate told of each step may
    // take it out of the tree while the step goes on.
    RefHold hold(this);
    if (dragging_ || container_ == nullptr) {
        unschedule(static_cast<SchedulerSelector>(&ScrollView::deaccelerateScrolling));
        return;
    }
    // The position is moved, then set again through setContentOffset so the delegate hears it;
    // with bounceable_ off that call clamps to the plain limits.
    container_->setPosition(container_->getPosition() + scrollDistance_);
    const Vec2 maxLimit = bounceable_ ? maxInset_ : maxContainerOffset();
    const Vec2 minLimit = bounceable_ ? minInset_ : minContainerOffset();
    const float newX = container_->getPositionX();
    const float newY = container_->getPositionY();
    // A 20 points-per-frame flick falls to at most 1 after 59 frames, since 0.95^59 is about
    // 0.048.
    scrollDistance_ = scrollDistance_ * kDecelerationFactor;
    setContentOffset(Vec2(newX, newY));

    const bool slow =
        std::fabs(scrollDistance_.x) <= kStopSpeed && std::fabs(scrollDistance_.y) <= kStopSpeed;
    const bool pastY = allowsY(direction_) && (newY >= maxLimit.y || newY <= minLimit.y);
    const bool pastX = allowsX(direction_) && (newX >= maxLimit.x || newX <= minLimit.x);
    // Reaching the bounce insets, or the plain limits when not bounceable, ends the flick;
    // relocateContainer then animates the container back inside the plain limits.
    if (slow || pastY || pastX) {
        unschedule(static_cast<SchedulerSelector>(&ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

}  // namespace extension
}  // namespace engine
