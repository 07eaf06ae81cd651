/*
 * Implements a scrolling layout widget: an inner container holds every added child, and dragging,
 * flinging or the scroll-to and jump-to calls move that container inside the clipped view. Touch
 * moves go through scrollChildren, which clamps or halves the step by how far the container lies
 * past the boundaries. Releases turn into a bounce back or an eased automatic scroll, which
 * update() advances each frame through processAutoScrolling. Each container move passes through
 * setInnerContainerPosition, which refreshes the cached out-of-boundary amount and fires scroll
 * and bounce events. Scroll bars mirror these moves and are rebuilt whenever the direction or the
 * bar setting changes.
 */
#include "engine/widgets/WidgetScrollView.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Touch.h"
#include "engine/foundation/TweenFunction.h"
#include "engine/foundation/Vec3.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/widgets/ScrollViewBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace engine {
namespace ui {

namespace {

// Factory hook so the type registry can build a view by name; it returns the autoreleased object
// from create().
Ref* createScrollView()
{
    return ScrollView::create();
}
// Registers the "ScrollView" name with the object factory at static initialisation, pairing it
// with createScrollView.
const ObjectFactory::TInfo kScrollViewType("ScrollView", &createScrollView);

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    // Reads the steady clock, which never goes backwards, so the time gaps between touch moves
    // cannot come out negative because the wall clock was changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The clock read by nowInMilliseconds; it is shared by every view and starts on the steady clock
// until setMillisecondClock replaces it.
ScrollView::MillisecondClock g_clock = &steadyMilliseconds;

// Applies one step to each scroll bar the view has, vertical first.
template <typename Apply>
void forEachScrollBar(ScrollViewBar* vertical, ScrollViewBar* horizontal, Apply apply)
{
    if (vertical != nullptr) {
        apply(vertical);
    }
    if (horizontal != nullptr) {
        apply(horizontal);
    }
}

}  // namespace

void ScrollView::setMillisecondClock(MillisecondClock clock)
{
    // Passing nullptr restores the steady clock, so g_clock always points at a callable function.
    g_clock = clock != nullptr ? clock : &steadyMilliseconds;
}

int64_t ScrollView::nowInMilliseconds()
{
    // Touch velocity is built from differences of these readings, so only the gaps between them
    // matter and the clock's origin does not.
    return g_clock();
}

ScrollView* ScrollView::create()
{
    // nothrow new yields nullptr instead of throwing, and that case falls through to the failure
    // path below.
    auto* view = new (std::nothrow) ScrollView();
    // A view whose init() fails is deleted here rather than autoreleased, and the caller receives
    // nullptr.
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    // Deleting nullptr does nothing, so this one line covers both a failed allocation and a failed
    // init.
    delete view;
    return nullptr;
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    // A drag on the view is handled here and is not forwarded to ancestors; children reach the
    // view through interceptTouchEvent instead.
    propagateTouchEvents_ = false;
}

ScrollView::~ScrollView()
{
    // Before anything is freed: a bar a caller kept (or will free later) must not reach this
    // view. The parts themselves are let go of after this body, by their holders.
    for (ScrollViewBar* bar : boundBars_) {
        // Each bar in boundBars_ holds a raw pointer back to this view; clearing it lets a bar
        // that outlives the view see that the view is gone.
        bar->scrollView_ = nullptr;
    }
    boundBars_.clear();
}

void ScrollView::bindBar(ScrollViewBar* bar)
{
    // Duplicates are not checked, so a bar bound twice is listed twice; unbindBar removes every
    // copy at once through erase-remove.
    boundBars_.push_back(bar);
}

void ScrollView::unbindBar(ScrollViewBar* bar)
{
    boundBars_.erase(std::remove(boundBars_.begin(), boundBars_.end(), bar), boundBars_.end());
}

bool ScrollView::init()
{
    // Layout::init is expected to run initRenderer, which creates innerContainer_; every later
    // step here dereferences that container.
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    // The inner container takes no touches of its own, so a press anywhere on the content is
    // hit-tested by the view.
    innerContainer_->setTouchEnabled(false);
    // Bars are built only when enabled; setScrollBarEnabled and setDirection build them later if
    // the setting or direction changes.
    if (scrollBarEnabled_) {
        initScrollBar();
    }
    return true;
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    // When creation fails the container stays null and the rest of the setup is skipped.
    innerContainer_ = Layout::create();
    if (innerContainer_ == nullptr) {
        return;
    }
    innerContainer_->setColor(Color3B::WHITE);
    innerContainer_->setOpacity(255);
    // With cascading on, colour and opacity set on the container reach every child placed in it.
    innerContainer_->setCascadeColorEnabled(true);
    innerContainer_->setCascadeOpacityEnabled(true);
    // The container is a protected child, so the overridden child accessors below never list it
    // and cannot remove it.
    addProtectedChild(innerContainer_, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // Every frame calls update(), which moves the container only while autoScrolling_ is set.
    scheduleUpdate();
    // Only an automatic scroll moves anything in the update.
    getScheduler()->setPerFrameIdleCheck(this, [this] { return !autoScrolling_; });
}

void ScrollView::onExit()
{
    Layout::onExit();
    // Leaving the tree ends any drag or automatic scroll, and listeners receive the matching end
    // events.
    stopOverallScroll();
}

// ---- children

void ScrollView::addChild(Node* child)
{
    if (child != nullptr) {
        // All addChild forms funnel into the three-argument or named form, which puts the child in
        // the inner container rather than on the view.
        addChild(child, child->getLocalZOrder(), child->getTag());
    }
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (child != nullptr) {
        addChild(child, localZOrder, child->getTag());
    }
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    if (child == nullptr) {
        return;
    }
    // The child takes the view's global Z order so it draws in the same layer as the view that
    // clips it.
    child->setGlobalZOrder(getGlobalZOrder());
    innerContainer_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child == nullptr) {
        return;
    }
    child->setGlobalZOrder(getGlobalZOrder());
    innerContainer_->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const
{
    return innerContainer_->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return innerContainer_->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren()
{
    // Returns the inner container's list, so callers never see the container itself or the scroll
    // bars.
    return innerContainer_->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    // The cast selects the const overload of getChildren on the container and avoids calling back
    // into a non-const path.
    return static_cast<const Layout*>(innerContainer_)->getChildren();
}

std::ptrdiff_t ScrollView::getChildrenCount() const
{
    return innerContainer_->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    // Only children of the inner container can be removed this way; protected children such as the
    // bars are beyond reach.
    innerContainer_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    innerContainer_->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setLayoutType(Type type)
{
    // Layout type is forwarded to the container, because that is where the children are actually
    // arranged.
    innerContainer_->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return innerContainer_->getLayoutType();
}

void ScrollView::doLayout()
{
    // Only clears the dirty flag; arranging the children is left to the inner container, which
    // holds them and carries the layout type.
    doLayoutDirty_ = false;
}

// ---- the inner container

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    // The top and right limits follow the view's size; the left and bottom limits are kept in
    // their own fields and are not changed here.
    topBoundary_ = contentSize_.height;
    rightBoundary_ = contentSize_.width;
    const Size inner = innerContainer_->getContentSize();
    // The container never becomes smaller than the view; for example, a 300x400 view holding a
    // 200x1000 container grows it to 300x1000.
    innerContainer_->setContentSize(Size(std::max(inner.width, contentSize_.width),
                                         std::max(inner.height, contentSize_.height)));
    // x goes to 0 and y to the view's height minus the container's height; a 400-tall view over a
    // 1000-tall container gives y = -600.
    innerContainer_->setPosition(
        Vec2(0.0f, contentSize_.height - innerContainer_->getContentSize().height));
    // The container just moved, so the cached out-of-boundary amount is marked stale before the
    // scroll bars read it.
    outOfBoundaryAmountDirty_ = true;
    updateScrollBar(outOfBoundaryAmount(Vec2()));
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    // Placing the container tells listeners of its move; one may take the view out of the tree.
    RefHold hold(this);
    // A requested size below the view's size is raised to it on each axis, so the content always
    // covers the whole view.
    const Size inner(std::max(size.width, contentSize_.width),
                     std::max(size.height, contentSize_.height));
    innerContainer_->setContentSize(inner);
    Vec2 position = innerContainer_->getPosition();
    const Vec2 anchor = innerContainer_->getAnchorPoint();
    // When the container's left edge is off 0, x is reset from the anchor so that edge sits at 0;
    // an anchor x of 0 gives x = 0.
    if (innerContainer_->getLeftBoundary() != 0.0f) {
        position.x = anchor.x * inner.width;
    }
    // When the container's top edge is off the view's top, y is recomputed from the anchor to line
    // them up; with anchor y 0 and a 1000-tall container in a 400-tall view, y = -600.
    if (innerContainer_->getTopBoundary() != contentSize_.height) {
        position.y = contentSize_.height - (1.0f - anchor.y) * inner.height;
    }
    setInnerContainerPosition(position);
    outOfBoundaryAmountDirty_ = true;
    // The bars are given a zero out-of-boundary amount here instead of the value just marked
    // stale.
    updateScrollBar(Vec2());
}

const Size& ScrollView::getInnerContainerSize() const
{
    return innerContainer_->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    // An unchanged position returns at once: no stale mark, no bounce events and no
    // CONTAINER_MOVED event.
    if (position.equals(innerContainer_->getPosition())) {
        return;
    }
    // The bounce events' callbacks may take the view out of the tree; the walk goes on after.
    RefHold hold(this);
    innerContainer_->setPosition(position);
    outOfBoundaryAmountDirty_ = true;
    // While bounce is on, every move reports BOUNCE_* for each side that is still past its
    // boundary, so one drag can report the same side on many frames.
    if (bounceEnabled_) {
        // The loop relies on kMoveTop through kMoveRight being consecutive integers, the same
        // order the tables in processScrollEvent index.
        for (int direction = kMoveTop; direction <= kMoveRight; ++direction) {
            if (isOutOfBoundary(direction)) {
                processScrollEvent(direction, true);
            }
        }
    }
    // Sent with the old type SCROLLING, but dispatchEvent keeps CONTAINER_MOVED away from the old
    // selector, so only the two callbacks receive it.
    dispatchEvent(ScrollviewEventType::SCROLLING, EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return innerContainer_->getPosition();
}

// ---- boundaries

bool ScrollView::isZero(const Vec2& vector)
{
    // Each axis is compared on its own against kZeroTolerance, which absorbs float drift left
    // after eased moves.
    return std::fabs(vector.x) <= kZeroTolerance && std::fabs(vector.y) <= kZeroTolerance;
}

// Returns how far the container would have to move to sit back inside the view if it were shifted
// by addition; it is zero when already inside.
Vec2 ScrollView::outOfBoundaryAmount(const Vec2& addition)
{
    const bool zeroAddition = isZero(addition);
    // The cache is valid only for a zero addition; any shifted probe is recomputed and never
    // stored.
    if (zeroAddition && !outOfBoundaryAmountDirty_) {
        return outOfBoundaryAmount_;
    }
    Vec2 result;
    const float left = innerContainer_->getLeftBoundary() + addition.x;
    const float right = innerContainer_->getRightBoundary() + addition.x;
    const float top = innerContainer_->getTopBoundary() + addition.y;
    const float bottom = innerContainer_->getBottomBoundary() + addition.y;
    // With leftBoundary_ 0 and the container's left edge at 20, x becomes -20; with rightBoundary_
    // 300 and its right edge at 280, x becomes +20. The left check wins whenever both apply.
    if (left > leftBoundary_) {
        result.x = leftBoundary_ - left;
    } else if (right < rightBoundary_) {
        result.x = rightBoundary_ - right;
    }
    // With topBoundary_ 400 and the container's top at 380, y becomes +20, pushing it up; with
    // bottomBoundary_ 0 and its bottom at 15, y becomes -15.
    if (top < topBoundary_) {
        result.y = topBoundary_ - top;
    } else if (bottom > bottomBoundary_) {
        result.y = bottomBoundary_ - bottom;
    }
    if (zeroAddition) {
        outOfBoundaryAmount_ = result;
        outOfBoundaryAmountDirty_ = false;
    }
    return result;
}

bool ScrollView::isOutOfBoundary(int moveDirection)
{
    // The sign of the correction gives the side: a positive y means a gap at the top, so the
    // container must move up to close it.
    const Vec2 amount = outOfBoundaryAmount(Vec2());
    switch (moveDirection) {
        case kMoveTop: return amount.y > 0.0f;
        case kMoveBottom: return amount.y < 0.0f;
        case kMoveLeft: return amount.x < 0.0f;
        case kMoveRight: return amount.x > 0.0f;
        default: return false;
    }
}

bool ScrollView::isOutOfBoundary()
{
    // True when any axis needs a correction larger than kZeroTolerance.
    return !isZero(outOfBoundaryAmount(Vec2()));
}

Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const
{
    Vec2 result = vector;
    // VERTICAL drops the x part and HORIZONTAL drops the y part; BOTH and NONE keep the vector
    // whole.
    if (direction_ == Direction::VERTICAL) {
        result.x = 0.0f;
    } else if (direction_ == Direction::HORIZONTAL) {
        result.y = 0.0f;
    }
    return result;
}

// ---- moving

void ScrollView::updateScrollBar(const Vec2& outOfBoundary)
{
    // Each existing bar receives the same out-of-boundary amount so it can stretch or shrink while
    // the content is pulled past an edge.
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->onScrolled(outOfBoundary); });
}

void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack)
{
    // Motion on the axis the view does not scroll is dropped before the move.
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    setInnerContainerPosition(getInnerContainerPosition() + adjusted);
    updateScrollBar(outOfBoundaryAmount(Vec2()));
    // Touch drags pass false so no bounce starts in the middle of a gesture; jumps and the final
    // step of an automatic scroll pass true.
    if (bounceEnabled_ && canStartBounceBack) {
        startBounceBackIfNeeded();
    }
}

bool ScrollView::startBounceBackIfNeeded()
{
    // Returns true only when a bounce actually started, which handleReleaseLogic uses to skip
    // inertia.
    if (!bounceEnabled_) {
        return false;
    }
    const Vec2 amount = outOfBoundaryAmount(Vec2());
    if (isZero(amount)) {
        return false;
    }
    // The correction itself is the delta, so the automatic scroll ends with the container exactly
    // back inside the boundaries.
    startAutoScroll(amount, kBounceBackDuration, true);
    return true;
}

void ScrollView::startAutoScroll(const Vec2& deltaMove, float seconds, bool attenuated)
{
    // Starting replaces any scroll already running: every field is reset, including the braking
    // state.
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    autoScrolling_ = true;
    autoScrollTargetDelta_ = adjusted;
    autoScrollAttenuate_ = attenuated;
    autoScrollStartPosition_ = getInnerContainerPosition();
    autoScrollTotalTime_ = seconds;
    autoScrollAccumulatedTime_ = 0.0f;
    autoScrollBraking_ = false;
    // A zero braking origin together with a braking factor of 1 leaves the positions in
    // processAutoScrolling unchanged.
    autoScrollBrakingStartPosition_ = Vec2();

    const Vec2 current = outOfBoundaryAmount(Vec2());
    if (!isZero(current)) {
        autoScrollCurrentlyOutOfBoundary_ = true;
        const Vec2 destination = outOfBoundaryAmount(adjusted);
        // Braking starts at once when the start and the end lie past the boundary on the same side
        // of some axis; for example, current y 30 and destination y 10 give 300 > 0.
        if (current.x * destination.x > 0.0f || current.y * destination.y > 0.0f) {
            autoScrollBraking_ = true;
        }
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float seconds,
                                              bool attenuated)
{
    // Turns an absolute target position into the delta measured from where the container is now.
    startAutoScroll(destination - getInnerContainerPosition(), seconds, attenuated);
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    // Duration is the fourth root of speed divided by 5; a speed of 80 gives sqrt(sqrt(16)) = 2
    // seconds, and a speed of 5 gives 1 second.
    const float seconds = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, seconds, true);
}

float ScrollView::getAutoScrollStopEpsilon() const
{
    return 1.1920929e-07f;
}

bool ScrollView::isNecessaryAutoScrollBrake()
{
    // Braking latches: once set, it holds until a new automatic scroll resets it.
    if (autoScrollBraking_) {
        return true;
    }
    // The first frame that finds the container past a boundary records where it crossed, and that
    // point becomes the origin for scaling in processAutoScrolling.
    if (isOutOfBoundary()) {
        if (!autoScrollCurrentlyOutOfBoundary_) {
            autoScrollCurrentlyOutOfBoundary_ = true;
            autoScrollBraking_ = true;
            autoScrollBrakingStartPosition_ = getInnerContainerPosition();
            return true;
        }
    } else {
        // Coming back inside re-arms the check, so a later overshoot can begin braking again.
        autoScrollCurrentlyOutOfBoundary_ = false;
    }
    return false;
}

void ScrollView::processAutoScrolling(float deltaTime)
{
    const bool brake = isNecessaryAutoScrollBrake();
    const float factor = brake ? kBrakingFactor : 1.0f;
    // While braking, time advances by deltaTime divided by kBrakingFactor; otherwise it advances
    // at the normal rate.
    autoScrollAccumulatedTime_ += deltaTime / factor;

    // A total time of 0 or less jumps straight to 100%, so an instant scroll lands in a single
    // frame.
    float percentage = autoScrollTotalTime_ > 0.0f
                           ? std::min(1.0f, autoScrollAccumulatedTime_ / autoScrollTotalTime_)
                           : 1.0f;
    if (autoScrollAttenuate_) {
        percentage = tweenfunc::quintEaseOut(percentage);
    }
    // Progress is measured from the recorded start, not the last frame; for example, start y -500,
    // delta +300 and 50% give y -350.
    Vec2 newPosition = autoScrollStartPosition_ + autoScrollTargetDelta_ * percentage;
    // When the percentage sits within the stop tolerance of 1, the exact end position is used to
    // remove leftover float error.
    bool reachedEnd = std::fabs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    if (reachedEnd) {
        newPosition = autoScrollStartPosition_ + autoScrollTargetDelta_;
    }
    if (bounceEnabled_) {
        // Moves are scaled about the braking origin by the factor; outside braking the factor is 1
        // and the position passes through unchanged.
        newPosition = autoScrollBrakingStartPosition_ +
                      (newPosition - autoScrollBrakingStartPosition_) * factor;
    } else {
        // Without bounce, a step that would cross a boundary is pulled back onto it and the scroll
        // ends there.
        const Vec2 moveDelta = newPosition - getInnerContainerPosition();
        const Vec2 outOfBoundary = outOfBoundaryAmount(moveDelta);
        if (!isZero(outOfBoundary)) {
            newPosition += outOfBoundary;
            reachedEnd = true;
        }
    }
    if (reachedEnd) {
        // Listeners receive AUTOSCROLL_ENDED before this frame's final move is applied below.
        autoScrolling_ = false;
        dispatchEvent(ScrollviewEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
    }
    // The end frame passes true, so a scroll that ended past a boundary goes straight into a
    // bounce back.
    moveInnerContainer(newPosition - getInnerContainerPosition(), reachedEnd);
}

void ScrollView::update(float deltaTime)
{
    // The scheduler holds no reference to the view: an event of the automatic scroll whose
    // callback takes the view out of the tree would otherwise free it while the scroll goes on.
    RefHold hold(this);
    if (autoScrolling_) {
        processAutoScrolling(deltaTime);
    }
}

bool ScrollView::scrollChildren(const Vec2& deltaMove)
{
    Vec2 delta = flattenVectorByDirection(deltaMove);
    if (bounceEnabled_) {
        const Vec2 amount = outOfBoundaryAmount(Vec2());
        // With bounce on, an axis already past its boundary moves at half the finger's speed,
        // which is what gives the rubber-band feel.
        delta.x *= amount.x == 0.0f ? 1.0f : 0.5f;
        delta.y *= amount.y == 0.0f ? 1.0f : 0.5f;
    } else {
        // Without bounce, the step is shortened to stop exactly at the edge; a container at left 0
        // dragged +30 gets -30 back, so it moves 0.
        delta += outOfBoundaryAmount(delta);
    }

    bool scrolledToLeft = false;
    bool scrolledToRight = false;
    bool scrolledToTop = false;
    bool scrolledToBottom = false;
    // Edge flags are worked out from the positions before the move; a positive y moves the
    // container up, toward its bottom edge.
    if (delta.y > 0.0f) {
        scrolledToBottom = innerContainer_->getBottomBoundary() + delta.y >= bottomBoundary_;
    } else if (delta.y < 0.0f) {
        scrolledToTop = innerContainer_->getTopBoundary() + delta.y <= topBoundary_;
    }
    if (delta.x < 0.0f) {
        scrolledToRight = innerContainer_->getRightBoundary() + delta.x <= rightBoundary_;
    } else if (delta.x > 0.0f) {
        scrolledToLeft = innerContainer_->getLeftBoundary() + delta.x >= leftBoundary_;
    }
    // Passing false keeps the bounce back from starting while the finger is still down.
    moveInnerContainer(delta, false);

    if (delta.x != 0.0f || delta.y != 0.0f) {
        // SCROLLING_BEGAN is sent once per gesture; scrolling_ stays set until a release or
        // stopScroll clears it.
        if (!scrolling_) {
            scrolling_ = true;
            dispatchEvent(ScrollviewEventType::SCROLLING_BEGAN, EventType::SCROLLING_BEGAN);
        }
        // -1 makes processScrollEvent send a plain SCROLLING event before any edge events.
        processScrollEvent(-1, false);
    }
    if (scrolledToBottom) {
        processScrollEvent(kMoveBottom, false);
    }
    if (scrolledToTop) {
        processScrollEvent(kMoveTop, false);
    }
    if (scrolledToLeft) {
        processScrollEvent(kMoveLeft, false);
    }
    if (scrolledToRight) {
        processScrollEvent(kMoveRight, false);
    }
    const bool scrollEnabledUpDown = !scrolledToBottom && !scrolledToTop;
    const bool scrollEnabledLeftRight = !scrolledToLeft && !scrolledToRight;
    // Returns false only when both axes have reached an edge on this step.
    return scrollEnabledUpDown || scrollEnabledLeftRight;
}

// ---- gestures

void ScrollView::gatherTouchMove(const Vec2& delta)
{
    // Only the last kMoveHistory moves are kept, so velocity reflects the end of the gesture
    // rather than all of it.
    while (touchMoveDisplacements_.size() >= kMoveHistory) {
        touchMoveDisplacements_.pop_front();
        touchMoveTimeDeltas_.pop_front();
    }
    touchMoveDisplacements_.push_back(delta);
    const int64_t now = nowInMilliseconds();
    // Gaps are stored in seconds: moves 16 ms apart store 0.016.
    touchMoveTimeDeltas_.push_back(static_cast<float>(now - touchMovePreviousTimestamp_) /
                                   1000.0f);
    touchMovePreviousTimestamp_ = now;
}

Vec2 ScrollView::calculateTouchMoveVelocity() const
{
    float totalTime = 0.0f;
    for (float seconds : touchMoveTimeDeltas_) {
        totalTime += seconds;
    }
    // No elapsed time, or a history spread over touchTotalTimeThreshold_ or longer, is treated as
    // a slow release and gives no velocity.
    if (totalTime == 0.0f || totalTime >= touchTotalTimeThreshold_) {
        return Vec2();
    }
    Vec2 totalMove;
    for (const Vec2& move : touchMoveDisplacements_) {
        totalMove += move;
    }
    // Mean velocity over the history; moves of 10, 14 and 16 points over 0.048 s give about 833
    // points per second.
    return totalMove / totalTime;
}

void ScrollView::handlePressLogic(Touch* /*touch*/)
{
    bePressed_ = true;
    // A press halts any automatic scroll without sending AUTOSCROLL_ENDED, unlike stopAutoScroll.
    autoScrolling_ = false;
    // Sets the baseline for the first time gap recorded by gatherTouchMove.
    touchMovePreviousTimestamp_ = nowInMilliseconds();
    touchMoveDisplacements_.clear();
    touchMoveTimeDeltas_.clear();
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [](ScrollViewBar* bar) { bar->onTouchBegan(); });
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    if (!bePressed_) {
        return;
    }
    Vec3 current;
    Vec3 previous;
    // Both points are mapped through the camera that first hit the view; if either mapping fails,
    // the move is neither applied nor recorded.
    if (!hitTest(touch->getLocation(), hittedByCamera_, &current) ||
        !hitTest(touch->getPreviousLocation(), hittedByCamera_, &previous)) {
        return;
    }
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    scrollChildren(delta);
    gatherTouchMove(delta);
}

void ScrollView::handleReleaseLogic(Touch* touch)
{
    if (!bePressed_) {
        return;
    }
    Vec3 current;
    Vec3 previous;
    // The final segment is added to the history only when both points map, which lets a release
    // with no movement still count toward velocity.
    if (hitTest(touch->getLocation(), hittedByCamera_, &current) &&
        hitTest(touch->getPreviousLocation(), hittedByCamera_, &previous)) {
        gatherTouchMove(Vec2(current.x - previous.x, current.y - previous.y));
    }
    bePressed_ = false;
    // A bounce back takes priority: a release while past a boundary never starts inertia.
    const bool bounceStarted = startBounceBackIfNeeded();
    if (!bounceStarted && inertiaScrollEnabled_) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        if (velocity.x != 0.0f || velocity.y != 0.0f) {
            // The fling covers velocity times kInertiaFactor, and its duration comes from the
            // speed through startAttenuatingAutoScroll.
            startAttenuatingAutoScroll(velocity * kInertiaFactor, velocity);
        }
    }
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [](ScrollViewBar* bar) { bar->onTouchEnded(); });
    if (scrolling_) {
        scrolling_ = false;
        dispatchEvent(ScrollviewEventType::SCROLLING_ENDED, EventType::SCROLLING_ENDED);
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Layout::onTouchBegan(touch, event);
    // Pressing starts only when no child's touch is being intercepted and hitted_ is set after the
    // base class has handled the touch.
    if (!isInterceptTouch_ && hitted_) {
        handlePressLogic(touch);
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    if (!isInterceptTouch_) {
        handleMoveLogic(touch);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    if (!isInterceptTouch_) {
        handleReleaseLogic(touch);
    }
    // Cleared after every end, so the next touch starts with no interception.
    isInterceptTouch_ = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    if (!isInterceptTouch_) {
        handleReleaseLogic(touch);
    }
    isInterceptTouch_ = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // When the view takes no touches it stays out of the way and defers to the base class.
    if (!touchEnabled_) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    // A view that scrolls in no direction ignores its children's touches entirely.
    if (direction_ == Direction::NONE) {
        return;
    }
    const Vec2 touchPoint = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            isInterceptTouch_ = true;
            touchBeganPosition_ = touchPoint;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            touchMovePosition_ = touchPoint;
            // The travel is measured in inches of the screen the finger is on.
            const Vec2 travel = sender->getTouchBeganPosition() - touchPoint;
            GLView* glView = director_->getOpenGLView();
            const float scaleX = glView != nullptr ? glView->getScaleX() : 1.0f;
            const float scaleY = glView != nullptr ? glView->getScaleY() : 1.0f;
            const float dpi = static_cast<float>(Device::getDPI());
            Vec2 inches(travel.x * scaleX / dpi, travel.y * scaleY / dpi);
            if (direction_ == Direction::VERTICAL) {
                inches.x = 0.0f;
            } else if (direction_ == Direction::HORIZONTAL) {
                inches.y = 0.0f;
            }
            // Only a drag past childFocusCancelOffsetInInch_ along the scroll axis takes over: the
            // child loses its highlight and the view scrolls.
            if (inches.length() > childFocusCancelOffsetInInch_) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::CANCELED:
        case TouchEventType::ENDED:
            touchEndPosition_ = touchPoint;
            handleReleaseLogic(touch);
            // When the sender does not swallow touches the flag stays set, so if the view's own
            // onTouchEnded follows, it skips a second release and then clears the flag.
            if (sender->isSwallowTouches()) {
                isInterceptTouch_ = false;
            }
            break;
    }
}

// ---- events

void ScrollView::addEventListenerScrollView(Ref* target, ScrollViewEventSelector selector)
{
    scrollEventTarget_ = target;
    scrollEventSelector_ = selector;
}

void ScrollView::dispatchEvent(ScrollviewEventType oldType, EventType type)
{
    // Held for the whole dispatch, since any callback may release the view.
    RefHold hold(this);
    // The container's moves go only to the two callbacks.
    if (type != EventType::CONTAINER_MOVED && scrollEventTarget_ != nullptr &&
        scrollEventSelector_ != nullptr) {
        // The selector is called only when both a target and a selector are set.
        callSelector(scrollEventTarget_, scrollEventSelector_, this, oldType);
    }
    // The callbacks run as copies: each may set the view's listener again while it runs.
    if (eventCallback_) {
        // Copies are called so that a callback replacing the listener does not destroy the
        // function that is still running.
        callCopy(eventCallback_, this, type);
    }
    if (engineEventCallback_) {
        callCopy(engineEventCallback_, this, static_cast<int>(type));
    }
}

void ScrollView::processScrollEvent(int moveDirection, bool bounce)
{
    // Any negative direction means a plain scroll step rather than an edge or bounce event.
    if (moveDirection < 0) {
        dispatchEvent(ScrollviewEventType::SCROLLING, EventType::SCROLLING);
        return;
    }
    static const ScrollviewEventType kOld[2][4] = {
        {ScrollviewEventType::SCROLL_TO_TOP, ScrollviewEventType::SCROLL_TO_BOTTOM,
         ScrollviewEventType::SCROLL_TO_LEFT, ScrollviewEventType::SCROLL_TO_RIGHT},
        {ScrollviewEventType::BOUNCE_TOP, ScrollviewEventType::BOUNCE_BOTTOM,
         ScrollviewEventType::BOUNCE_LEFT, ScrollviewEventType::BOUNCE_RIGHT}};
    static const EventType kNew[2][4] = {
        {EventType::SCROLL_TO_TOP, EventType::SCROLL_TO_BOTTOM, EventType::SCROLL_TO_LEFT,
         EventType::SCROLL_TO_RIGHT},
        {EventType::BOUNCE_TOP, EventType::BOUNCE_BOTTOM, EventType::BOUNCE_LEFT,
         EventType::BOUNCE_RIGHT}};
    // Row 0 holds the scroll-to-edge events and row 1 the bounce events; moveDirection picks the
    // column, so it must be a value from kMoveTop to kMoveRight.
    const int row = bounce ? 1 : 0;
    dispatchEvent(kOld[row][moveDirection], kNew[row][moveDirection]);
}

// ---- stopping

void ScrollView::stopScroll()
{
    // Acts only while a drag is under way; otherwise no event is sent.
    if (!scrolling_) {
        return;
    }
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [](ScrollViewBar* bar) { bar->onTouchEnded(); });
    scrolling_ = false;
    bePressed_ = false;
    // A drag stopped while the container is past a boundary still springs back.
    startBounceBackIfNeeded();
    dispatchEvent(ScrollviewEventType::SCROLLING_ENDED, EventType::SCROLLING_ENDED);
}

void ScrollView::stopAutoScroll()
{
    if (!autoScrolling_) {
        return;
    }
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [](ScrollViewBar* bar) { bar->onTouchEnded(); });
    autoScrolling_ = false;
    // Resets the scroll state to its defaults so a scroll started later does not inherit them.
    autoScrollAttenuate_ = true;
    autoScrollTotalTime_ = 0.0f;
    autoScrollAccumulatedTime_ = 0.0f;
    dispatchEvent(ScrollviewEventType::AUTOSCROLL_ENDED, EventType::AUTOSCROLL_ENDED);
}

void ScrollView::stopOverallScroll()
{
    // Ends the drag first, which may start a bounce back, and then ends whichever automatic scroll
    // is running.
    RefHold hold(this);  // the first stop's callback may take the view out of the tree
    stopScroll();
    stopAutoScroll();
}

// ---- scroll-to and jump-to

void ScrollView::scrollToBottom(float seconds, bool attenuated)
{
    // Container y 0 is the bottom position; x is kept, so only the vertical axis moves.
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, 0.0f), seconds, attenuated);
}

void ScrollView::scrollToTop(float seconds, bool attenuated)
{
    // The view height minus the content height aligns the top edges; a 400-tall view over
    // 1000-tall content gives -600.
    startAutoScrollToDestination(
        Vec2(getInnerContainerPosition().x,
             contentSize_.height - innerContainer_->getContentSize().height),
        seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated)
{
    startAutoScrollToDestination(Vec2(0.0f, getInnerContainerPosition().y), seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated)
{
    startAutoScrollToDestination(
        Vec2(contentSize_.width - innerContainer_->getContentSize().width,
             getInnerContainerPosition().y),
        seconds, attenuated);
}

void ScrollView::scrollToTopLeft(float seconds, bool attenuated)
{
    // Corner targets need both axes, so they are ignored unless the direction is BOTH.
    if (direction_ != Direction::BOTH) {
        return;
    }
    startAutoScrollToDestination(
        Vec2(0.0f, contentSize_.height - innerContainer_->getContentSize().height), seconds,
        attenuated);
}

void ScrollView::scrollToTopRight(float seconds, bool attenuated)
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    startAutoScrollToDestination(
        Vec2(contentSize_.width - innerContainer_->getContentSize().width,
             contentSize_.height - innerContainer_->getContentSize().height),
        seconds, attenuated);
}

void ScrollView::scrollToBottomLeft(float seconds, bool attenuated)
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    startAutoScrollToDestination(Vec2(), seconds, attenuated);
}

void ScrollView::scrollToBottomRight(float seconds, bool attenuated)
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    startAutoScrollToDestination(
        Vec2(contentSize_.width - innerContainer_->getContentSize().width, 0.0f), seconds,
        attenuated);
}

namespace {

// The container's y for a vertical percentage (0 top, 100 bottom).
float verticalDestination(float percent, float viewHeight, float innerHeight)
{
    // Maps 0 to the top position and 100 to 0; with a view 400 tall and content 1000 tall, 50
    // gives -600 + 600 × 0.5 = -300.
    const float minY = viewHeight - innerHeight;
    return minY + (-minY) * percent / 100.0f;
}

float horizontalDestination(float percent, float viewWidth, float innerWidth)
{
    // 0 maps to x 0 and 100 to the view width minus the content width; a view 200 wide over
    // content 600 wide at 25 gives -100.
    return -(percent * (innerWidth - viewWidth) / 100.0f);
}

}  // namespace

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated)
{
    startAutoScrollToDestination(
        Vec2(getInnerContainerPosition().x,
             verticalDestination(percent, contentSize_.height,
                                 innerContainer_->getContentSize().height)),
        seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated)
{
    startAutoScrollToDestination(
        Vec2(horizontalDestination(percent, contentSize_.width,
                                   innerContainer_->getContentSize().width),
             getInnerContainerPosition().y),
        seconds, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float seconds,
                                              bool attenuated)
{
    // Two-axis percentages apply only when the view scrolls both ways; otherwise the call does
    // nothing.
    if (direction_ != Direction::BOTH) {
        return;
    }
    const Size inner = innerContainer_->getContentSize();
    startAutoScrollToDestination(
        Vec2(horizontalDestination(percent.x, contentSize_.width, inner.width),
             verticalDestination(percent.y, contentSize_.height, inner.height)),
        seconds, attenuated);
}


void ScrollView::jumpToBottom()
{
    // Jumps move at once, without easing, but still go through moveInnerContainer, so scroll
    // events fire and the bars update.
    jumpToDestination(Vec2(getInnerContainerPosition().x, 0.0f));
}

void ScrollView::jumpToTop()
{
    const Vec2 destination(getInnerContainerPosition().x,
                           contentSize_.height - innerContainer_->getContentSize().height);
    jumpToDestination(destination);
}

void ScrollView::jumpToLeft()
{
    jumpToDestination(Vec2(0.0f, getInnerContainerPosition().y));
}

void ScrollView::jumpToRight()
{
    const Vec2 destination(contentSize_.width - innerContainer_->getContentSize().width,
                           getInnerContainerPosition().y);
    jumpToDestination(destination);
}

void ScrollView::jumpToTopLeft()
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    const Vec2 destination(0.0f, contentSize_.height - innerContainer_->getContentSize().height);
    jumpToDestination(destination);
}

void ScrollView::jumpToTopRight()
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    const Size inner = innerContainer_->getContentSize();
    jumpToDestination(Vec2(contentSize_.width - inner.width, contentSize_.height - inner.height));
}

void ScrollView::jumpToBottomLeft()
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    jumpToDestination(Vec2());
}

void ScrollView::jumpToBottomRight()
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    const Vec2 destination(contentSize_.width - innerContainer_->getContentSize().width, 0.0f);
    jumpToDestination(destination);
}

void ScrollView::jumpToPercentVertical(float percent)
{
    const Vec2 destination(getInnerContainerPosition().x,
                           verticalDestination(percent, contentSize_.height,
                                               innerContainer_->getContentSize().height));
    jumpToDestination(destination);
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    const Vec2 destination(horizontalDestination(percent, contentSize_.width,
                                                 innerContainer_->getContentSize().width),
                           getInnerContainerPosition().y);
    jumpToDestination(destination);
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (direction_ != Direction::BOTH) {
        return;
    }
    const Size inner = innerContainer_->getContentSize();
    jumpToDestination(Vec2(horizontalDestination(percent.x, contentSize_.width, inner.width),
                           verticalDestination(percent.y, contentSize_.height, inner.height)));
}

void ScrollView::jumpToDestination(const Vec2& destination)
{
    // Stopping an automatic scroll reports its end, and that callback may take the view out of
    // the tree before the move.
    RefHold hold(this);
    // Any automatic scroll in flight is cancelled first so that it cannot pull the container away
    // from the jump target on the next frame.
    stopAutoScroll();
    // Passing true means a target past a boundary, with bounce on, turns straight into a bounce
    // back.
    moveInnerContainer(destination - getInnerContainerPosition(), true);
}

// ---- direction and bars

void ScrollView::setDirection(Direction direction)
{
    direction_ = direction;
    if (scrollBarEnabled_) {
        // Bars are rebuilt so their set matches the new direction; a bar the new direction does
        // not need is not kept.
        removeScrollBar();
        initScrollBar();
    }
}

void ScrollView::initScrollBar()
{
    // A vertical bar is made for any direction except HORIZONTAL, so NONE gets both bars.
    if (direction_ != Direction::HORIZONTAL && verticalScrollBar_ == nullptr) {
        verticalScrollBar_ = ScrollViewBar::create(this, ScrollViewBar::kVertical);
        if (verticalScrollBar_ != nullptr) {
            addProtectedChild(verticalScrollBar_, kScrollBarZOrder);
        }
    }
    if (direction_ != Direction::VERTICAL && horizontalScrollBar_ == nullptr) {
        horizontalScrollBar_ = ScrollViewBar::create(this, ScrollViewBar::kHorizontal);
        if (horizontalScrollBar_ != nullptr) {
            addProtectedChild(horizontalScrollBar_, kScrollBarZOrder);
        }
    }
}

void ScrollView::removeScrollBar()
{
    if (verticalScrollBar_ != nullptr) {
        removeProtectedChild(verticalScrollBar_);
        verticalScrollBar_ = nullptr;
    }
    if (horizontalScrollBar_ != nullptr) {
        removeProtectedChild(horizontalScrollBar_);
        horizontalScrollBar_ = nullptr;
    }
}

void ScrollView::setScrollBarEnabled(bool enabled)
{
    // Setting the current value again does nothing, so existing bars and their styling are kept.
    if (scrollBarEnabled_ == enabled) {
        return;
    }
    if (scrollBarEnabled_) {
        removeScrollBar();
    }
    scrollBarEnabled_ = enabled;
    if (scrollBarEnabled_) {
        initScrollBar();
    }
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner)
{
    // Styling setters reach only the bars that exist right now; bars built later by setDirection
    // start from the defaults ScrollViewBar::create gives them.
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setPositionFromCorner(positionFromCorner); });
}

void ScrollView::setScrollBarWidth(float width)
{
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setWidth(width); });
}

void ScrollView::setScrollBarColor(const Color3B& color)
{
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setColor(color); });
}

void ScrollView::setScrollBarOpacity(uint8_t opacity)
{
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setOpacity(opacity); });
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setAutoHideEnabled(enabled); });
}

void ScrollView::setScrollBarAutoHideTime(float seconds)
{
    forEachScrollBar(verticalScrollBar_, horizontalScrollBar_,
                     [&](ScrollViewBar* bar) { bar->setAutoHideTime(seconds); });
}

// ---- focus and cloning

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const FocusSearchScope scope(this);
    // For linear layouts the focus search runs over the children in the container; any other
    // layout uses the generic widget search.
    if (getLayoutType() == Type::VERTICAL || getLayoutType() == Type::HORIZONTAL) {
        return askFocusSearch(innerContainer_, direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

Widget* ScrollView::createCloneInstance()
{
    // Clones start as fresh, initialised views; copySpecialProperties fills in their state
    // afterwards.
    return ScrollView::create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    Layout::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* model)
{
    // A model of any other type is ignored and nothing is copied.
    auto* view = dynamic_cast<ScrollView*>(model);
    if (view == nullptr) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The direction is set before the scroll bar state, since setDirection rebuilds any bars that
    // already exist.
    setDirection(view->direction_);
    // Position comes before size; setInnerContainerSize may move the container again to line its
    // edges up with the view.
    setInnerContainerPosition(view->getInnerContainerPosition());
    setInnerContainerSize(view->getInnerContainerSize());
    topBoundary_ = view->topBoundary_;
    bottomBoundary_ = view->bottomBoundary_;
    leftBoundary_ = view->leftBoundary_;
    rightBoundary_ = view->rightBoundary_;
    bePressed_ = view->bePressed_;
    childFocusCancelOffsetInInch_ = view->childFocusCancelOffsetInInch_;
    touchMoveDisplacements_ = view->touchMoveDisplacements_;
    touchMoveTimeDeltas_ = view->touchMoveTimeDeltas_;
    touchMovePreviousTimestamp_ = view->touchMovePreviousTimestamp_;
    scrolling_ = view->scrolling_;
    autoScrolling_ = view->autoScrolling_;
    autoScrollAttenuate_ = view->autoScrollAttenuate_;
    autoScrollStartPosition_ = view->autoScrollStartPosition_;
    autoScrollTargetDelta_ = view->autoScrollTargetDelta_;
    autoScrollTotalTime_ = view->autoScrollTotalTime_;
    autoScrollAccumulatedTime_ = view->autoScrollAccumulatedTime_;
    autoScrollCurrentlyOutOfBoundary_ = view->autoScrollCurrentlyOutOfBoundary_;
    autoScrollBraking_ = view->autoScrollBraking_;
    autoScrollBrakingStartPosition_ = view->autoScrollBrakingStartPosition_;
    setInertiaScrollEnabled(view->inertiaScrollEnabled_);
    setBounceEnabled(view->bounceEnabled_);
    // The clone shares the model's event target and callbacks, so both views report to the same
    // listeners.
    scrollEventTarget_ = view->scrollEventTarget_;
    scrollEventSelector_ = view->scrollEventSelector_;
    eventCallback_ = view->eventCallback_;
    engineEventCallback_ = view->engineEventCallback_;
    setScrollBarEnabled(view->scrollBarEnabled_);
    if (scrollBarEnabled_) {
        // Bar styling is taken from the model's vertical bar, or its horizontal bar if it has no
        // vertical one, and applied to every bar of the clone.
        ScrollViewBar* source = view->verticalScrollBar_ != nullptr ? view->verticalScrollBar_
                                                                    : view->horizontalScrollBar_;
        if (source != nullptr) {
            setScrollBarPositionFromCorner(source->getPositionFromCorner());
            setScrollBarWidth(source->getWidth());
            setScrollBarColor(source->getColor());
            setScrollBarAutoHideEnabled(source->isAutoHideEnabled());
            setScrollBarAutoHideTime(source->getAutoHideTime());
        }
    }
}

}  // namespace ui
}  // namespace engine
