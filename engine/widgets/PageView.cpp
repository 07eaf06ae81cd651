/*
 * Builds the page view on the list view. Init turns on horizontal scrolling, centre snapping and
 * no scroll bar, and each page is sized to the view before the list positions it. Every
 * inner-container move and every dirty layout looks up the page at the view's centre as the
 * current page and points the optional dot indicator at it. On release, a slow drag snaps to the
 * nearest page, while a fast flick away from the current page turns to its neighbour.
 */
#include "engine/widgets/PageView.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/PageViewIndicator.h"

#include <algorithm>
#include <new>

namespace engine {
namespace ui {

namespace {

Ref* createPageView()
{
    return PageView::create();
}
const ObjectFactory::TInfo kPageViewType("PageView", &createPageView);

// Indicator positions as fractions of the view's size. Horizontal lists centre the dots across the
// width at one tenth of the height; vertical lists put them at one tenth of the width, halfway up.
const Vec2 kHorizontalIndicatorAnchor(0.5f, 0.1f);
const Vec2 kVerticalIndicatorAnchor(0.1f, 0.5f);

}  // namespace

PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

PageView::PageView() = default;

PageView::~PageView() = default;

bool PageView::init()
{
    if (!ListView::init()) {
        return false;
    }
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

std::ptrdiff_t PageView::centerPageIndex()
{
    Widget* center = getCenterItemInCurrentView();
    return center != nullptr ? getIndex(center) : -1;
}

void PageView::setDirection(Direction direction)
{
    // Only HORIZONTAL and VERTICAL pick a new indicator anchor; any other direction keeps the
    // previous one. The indicator receives the direction as its integer value.
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL) {
        indicatorPositionAsAnchor_ = kHorizontalIndicatorAnchor;
    } else if (direction == Direction::VERTICAL) {
        indicatorPositionAsAnchor_ = kVerticalIndicatorAnchor;
    }
    if (indicator_ != nullptr) {
        indicator_->setDirection(static_cast<int>(direction));
        refreshIndicatorPosition();
    }
}

void PageView::applyItemLayoutParameter(Widget* item)
{
    item->setContentSize(getContentSize());
    ListView::applyItemLayoutParameter(item);
}

void PageView::markBoundaryDirty()
{
    ListView::markBoundaryDirty();
    if (indicator_ != nullptr) {
        indicator_->reset(static_cast<long>(items_.size()));
    }
}

void PageView::doLayout()
{
    if (!innerLayoutDirty_) {
        return;
    }
    RefHold hold(this);  // the list's layout may drop the view; the indicator is read after
    ListView::doLayout();
    if (indicator_ != nullptr) {
        // Laying out can move pages, so the centre page is looked up again before the dots are
        // updated.
        currentPageIndex_ = centerPageIndex();
        indicator_->indicate(static_cast<long>(currentPageIndex_));
    }
}

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack)
{
    // The move's callbacks may take the view out of the tree; the page index is read after.
    RefHold hold(this);
    ScrollView::moveInnerContainer(deltaMove, canStartBounceBack);
    // Recomputed on every move, so the index and the dots follow a drag or scroll while it
    // happens, not only when it stops.
    currentPageIndex_ = centerPageIndex();
    if (indicator_ != nullptr) {
        indicator_->indicate(static_cast<long>(currentPageIndex_));
    }
}

void PageView::onSizeChanged()
{
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

void PageView::refreshIndicatorPosition()
{
    if (indicator_ == nullptr) {
        return;
    }
    // Example: a 400 by 300 view with anchor (0.5, 0.1) puts the indicator at (200, 30).
    indicator_->setPosition(Vec2(contentSize_.width * indicatorPositionAsAnchor_.x,
                                 contentSize_.height * indicatorPositionAsAnchor_.y));
}

void PageView::setIndicatorEnabled(bool enabled)
{
    if (enabled == (indicator_ != nullptr)) {
        return;
    }
    if (!enabled) {
        removeProtectedChild(indicator_);
        indicator_ = nullptr;
        return;
    }
    indicator_ = PageViewIndicator::create();
    if (indicator_ == nullptr) {
        return;
    }
    // Direction is set before reset so the dots are laid out along the right axis. Reset comes
    // before indicate because indicate ignores an index that has no dot yet.
    indicator_->setDirection(static_cast<int>(direction_));
    addProtectedChild(indicator_, kScrollBarZOrder);
    indicator_->reset(static_cast<long>(items_.size()));
    indicator_->indicate(static_cast<long>(currentPageIndex_));
    refreshIndicatorPosition();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint)
{
    indicatorPositionAsAnchor_ = positionAsAnchorPoint;
    refreshIndicatorPosition();
}

void PageView::setCurrentPageIndex(std::ptrdiff_t index)
{
    jumpToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void PageView::scrollToItem(std::ptrdiff_t index)
{
    RefHold hold(this);  // laying out may drop the view before the scroll starts
    if (innerLayoutDirty_) {
        forceDoLayout();
    }
    ListView::scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), scrollTime_);
}

void PageView::handlePressLogic(Touch* touch)
{
    ScrollView::handlePressLogic(touch);
    // Only the first press of a touch records the page it started on; later calls keep that
    // starting page.
    if (!isTouchBegin_) {
        currentPageIndex_ = centerPageIndex();
        previousPageIndex_ = currentPageIndex_;
        isTouchBegin_ = true;
    }
}

void PageView::handleReleaseLogic(Touch* touch)
{
    ScrollView::handleReleaseLogic(touch);
    if (items_.empty()) {
        return;
    }
    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    // A slow release leaves the choice of page to the list's magnetic snap, which init set to
    // centre.
    if (velocity.length() < kFlickVelocityThreshold) {
        startMagneticScroll();
        return;
    }
    Widget* current = getItem(currentPageIndex_);
    if (current == nullptr) {
        startMagneticScroll();
        return;
    }
    // How far the inner container still has to move to centre the current page, flattened to the
    // scroll axis like the velocity.
    const Vec2 displacement = flattenVectorByDirection(
        calculateItemDestination(Vec2(0.5f, 0.5f), current, Vec2(0.5f, 0.5f)) -
        getInnerContainerPosition());
    // A shared sign on an axis means the flick heads the same way the container must go to
    // re-centre the current page.
    if (velocity.x * displacement.x > 0.0f || velocity.y * displacement.y > 0.0f) {
        // Moving back towards the current page.
        startMagneticScroll();
        return;
    }
    std::ptrdiff_t index = currentPageIndex_;
    // A negative x velocity or a positive y velocity advances to the next page; the opposite goes
    // back one.
    if (velocity.x < 0.0f || velocity.y > 0.0f) {
        ++index;
    } else {
        --index;
    }
    // Example: with 5 pages, a forward flick on page 4 gives 5, clamped to 4; a backward flick on
    // page 0 gives -1, clamped to 0.
    index = std::min(std::max<std::ptrdiff_t>(index, 0), items_.size() - 1);
    currentPageIndex_ = index;
    scrollToItem(currentPageIndex_);
}

Widget* PageView::createCloneInstance()
{
    return PageView::create();
}

void PageView::copySpecialProperties(Widget* model)
{
    // A model that is not a PageView copies nothing at all, not even the list's properties. The
    // indicator itself is never copied.
    auto* view = dynamic_cast<PageView*>(model);
    if (view == nullptr) {
        return;
    }
    ListView::copySpecialProperties(model);
    eventCallback_ = view->eventCallback_;
    engineEventCallback_ = view->engineEventCallback_;
    pageViewEventTarget_ = view->pageViewEventTarget_;
    pageViewEventSelector_ = view->pageViewEventSelector_;
    pageViewEventCallback_ = view->pageViewEventCallback_;
    currentPageIndex_ = view->currentPageIndex_;
    previousPageIndex_ = view->previousPageIndex_;
    childFocusCancelOffset_ = view->childFocusCancelOffset_;
    autoScrollStopEpsilon_ = view->autoScrollStopEpsilon_;
    indicatorPositionAsAnchor_ = view->indicatorPositionAsAnchor_;
    isTouchBegin_ = view->isTouchBegin_;
}

}  // namespace ui
}  // namespace engine
