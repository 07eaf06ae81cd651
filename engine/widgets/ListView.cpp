/*
 * ListView is a ScrollView that keeps its widget children in an ordered list (items_) and lays
 * them out as one vertical or horizontal row. Adding or removing a child updates items_ and marks
 * the layout dirty; doLayout later renumbers z-orders, rewrites each item's LinearLayoutParameter
 * from the paddings, item margin and gravity, resizes the inner container and forces its layout.
 * Jumps lay out first so they land on final positions. Magnetic scrolling snaps an item's anchor
 * point onto the matching point of the view after a release or fling, and may widen the scroll
 * boundaries so end items can reach it. Touches on items update the selected index and fire
 * selection callbacks.
 */
#include "engine/widgets/ListView.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/LayoutParameter.h"

#include <new>

namespace engine {
namespace ui {

namespace {

Ref* createListView()
{
    return ListView::create();
}
// Pairs the name "ListView" with createListView in an ObjectFactory type record built at static
// initialization.
const ObjectFactory::TInfo kListViewType("ListView", &createListView);

using Gravity = LinearLayoutParameter::LinearGravity;

}  // namespace

// Returns null if allocation or init fails; on success the list is autoreleased, so a caller that
// keeps it must retain it.
ListView* ListView::create()
{
    auto* view = new (std::nothrow) ListView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Touch starts enabled because interceptTouchEvent tracks selection only while touch is on.
ListView::ListView()
{
    setTouchEnabled(true);
}

// Drops the listeners and the item list, then releases the item model retained by setItemModel.
ListView::~ListView()
{
    listViewEventCallback_ = nullptr;
    listViewEventTarget_ = nullptr;
    listViewEventSelector_ = nullptr;
    items_.clear();
    if (itemModel_ != nullptr) {
        itemModel_->release();
        itemModel_ = nullptr;
    }
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    // Direction is set after ScrollView::init so that setDirection also picks the matching
    // vertical layout type.
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- items

void ListView::setItemModel(Widget* model)
{
    // Null is ignored, so an existing model cannot be cleared through this call.
    if (model == nullptr) {
        return;
    }
    // Retaining before releasing matters when the current model is set again: releasing first
    // could free it before it is stored.
    model->retain();
    if (itemModel_ != nullptr) {
        itemModel_->release();
    }
    itemModel_ = model;
}

Widget* ListView::getItem(std::ptrdiff_t index) const
{
    // Out-of-range indexes, negatives included, give null, so callers check the result rather than
    // the index.
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    return items_.at(index);
}

std::ptrdiff_t ListView::getIndex(Widget* item) const
{
    // -1 for null or for a widget that is not in the list.
    return item != nullptr ? items_.getIndex(item) : -1;
}

void ListView::pushBackDefaultItem()
{
    if (itemModel_ == nullptr) {
        return;
    }
    // Each default item is a clone; the model itself is never added to the list.
    Widget* item = itemModel_->clone();
    if (item != nullptr) {
        pushBackCustomItem(item);
    }
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (item == nullptr) {
        return;
    }
    // Runs before addChild, so the item is not yet in items_ and gets index -1; its margins stay
    // provisional until doLayout reapplies them with the real index.
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::removeItem(std::ptrdiff_t index)
{
    Widget* item = getItem(index);
    if (item != nullptr) {
        // Goes through removeChild so items_ and the selected index are kept in step.
        removeChild(item, true);
    }
}

void ListView::removeAllItems()
{
    removeAllChildren();
}

// Called after each ScrollView::addChild overload; children that are not widgets join the node but
// are not listed as items.
void ListView::listChild(Node* child)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        items_.pushBack(widget);
        markBoundaryDirty();
    }
}

// The shorter overloads fill in the child's own z-order and tag and funnel into the tag overload,
// which lists the child like the name overload.
void ListView::addChild(Node* child)
{
    if (child != nullptr) {
        addChild(child, child->getLocalZOrder(), child->getTag());
    }
}

void ListView::addChild(Node* child, int localZOrder)
{
    if (child != nullptr) {
        addChild(child, localZOrder, child->getTag());
    }
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    if (child == nullptr) {
        return;
    }
    ScrollView::addChild(child, localZOrder, tag);
    listChild(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child == nullptr) {
        return;
    }
    ScrollView::addChild(child, localZOrder, name);
    listChild(child);
}

// The item's position is read before it is erased so the selection can shift. Example: with item 3
// selected, removing item 1 makes it 2, removing item 3 clears it to -1, and removing item 5
// leaves it at 3.
void ListView::removeChild(Node* child, bool cleanup)
{
    auto* widget = dynamic_cast<Widget*>(child);
    const std::ptrdiff_t index = widget != nullptr ? items_.getIndex(widget) : -1;
    if (index >= 0) {
        if (currentSelectedIndex_ >= 0) {
            if (index < currentSelectedIndex_) {
                --currentSelectedIndex_;
            } else if (index == currentSelectedIndex_) {
                currentSelectedIndex_ = -1;
            }
        }
        items_.erase(index);
        markBoundaryDirty();
    }
    ScrollView::removeChild(child, cleanup);
    // Layout is requested even when the removed child was not an item.
    requestDoLayout();
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    // Items are cleared after the base class drops the children, and the selection resets because
    // no item remains.
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    currentSelectedIndex_ = -1;
    items_.clear();
    markBoundaryDirty();
    requestDoLayout();
}

// ---- the row

void ListView::setGravity(Gravity gravity)
{
    // Unchanged values return early so no relayout is requested.
    if (gravity_ == gravity) {
        return;
    }
    gravity_ = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin)
{
    if (itemMargin_ == margin) {
        return;
    }
    itemMargin_ = margin;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom)
{
    // Exact float comparison: only identical values skip the relayout.
    if (leftPadding_ == left && topPadding_ == top && rightPadding_ == right &&
        bottomPadding_ == bottom) {
        return;
    }
    leftPadding_ = left;
    topPadding_ = top;
    rightPadding_ = right;
    bottomPadding_ = bottom;
    requestDoLayout();
}

void ListView::setMagneticType(MagneticType type)
{
    magneticType_ = type;
    // The cached boundary amount depends on the magnetic type, so it is marked stale before
    // snapping to the closest item at once.
    outOfBoundaryAmountDirty_ = true;
    startMagneticScroll();
}

void ListView::setDirection(Direction direction)
{
    // VERTICAL and HORIZONTAL also switch the inner layout to the matching linear row; NONE and
    // BOTH keep the current layout type but still reach ScrollView; any other value changes
    // nothing.
    switch (direction) {
        case Direction::VERTICAL:
            setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            setLayoutType(Type::HORIZONTAL);
            break;
        case Direction::NONE:
        case Direction::BOTH:
            break;
        default:
            return;
    }
    ScrollView::setDirection(direction);
}

void ListView::requestDoLayout()
{
    // Only marks the layout; nothing moves until doLayout runs.
    innerLayoutDirty_ = true;
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    requestDoLayout();
}

void ListView::applyItemLayoutParameter(Widget* item)
{
    // An existing linear parameter is edited in place; otherwise a new one is made and attached
    // only at the end, once its fields are set. If creation fails the item keeps what it had.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool isNew = parameter == nullptr;
    if (isNew) {
        parameter = LinearLayoutParameter::create();
        if (parameter == nullptr) {
            return;
        }
    }
    const std::ptrdiff_t index = getIndex(item);
    const std::ptrdiff_t last = items_.size() - 1;
    // Vertical rows apply only LEFT, RIGHT and CENTER_HORIZONTAL, leaving other gravities as they
    // were. Each item gets the side paddings and the item margin above it; the first item takes
    // the top padding instead, and the last gets the bottom padding. Example: paddings 5, 10, 5,
    // 20 with margin 4 and three items give (5,10,5,0), (5,4,5,0), (5,4,5,20); a single item is
    // both first and last and gets (5,10,5,20).
    if (direction_ == Direction::VERTICAL) {
        switch (gravity_) {
            case Gravity::LEFT: parameter->setGravity(LinearLayoutParameter::LinearGravity::LEFT); break;
            case Gravity::RIGHT: parameter->setGravity(LinearLayoutParameter::LinearGravity::RIGHT); break;
            case Gravity::CENTER_HORIZONTAL:
                parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
                break;
            default: break;
        }
        Margin margin(leftPadding_, itemMargin_, rightPadding_, 0.0f);
        if (index == 0) {
            margin.top = topPadding_;
        }
        if (index == last) {
            margin.bottom = bottomPadding_;
        }
        parameter->setMargin(margin);
    } else if (direction_ == Direction::HORIZONTAL) {
        // Horizontal rows mirror this: TOP, BOTTOM and CENTER_VERTICAL apply, the item margin goes
        // on the left, the first item takes the left padding and the last the right padding.
        switch (gravity_) {
            case Gravity::TOP: parameter->setGravity(LinearLayoutParameter::LinearGravity::TOP); break;
            case Gravity::BOTTOM: parameter->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM); break;
            case Gravity::CENTER_VERTICAL:
                parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
                break;
            default: break;
        }
        Margin margin(itemMargin_, topPadding_, 0.0f, bottomPadding_);
        if (index == 0) {
            margin.left = leftPadding_;
        }
        if (index == last) {
            margin.right = rightPadding_;
        }
        parameter->setMargin(margin);
    }
    if (isNew) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::updateInnerContainerSize()
{
    const std::ptrdiff_t count = items_.size();
    if (direction_ == Direction::VERTICAL) {
        float length = 0.0f;
        for (Widget* item : items_) {
            length += item->getContentSize().height;
        }
        // Length along the row is the two paddings, the item sizes and one item margin between
        // each neighbouring pair. Example: three 30-point items with paddings 10 and 20 and margin
        // 4 give 10 + 20 + 2 × 4 + 90 = 128; an empty list gets just the paddings. The cross size
        // stays the view's own.
        const float height = count > 0 ? topPadding_ + bottomPadding_ +
                                             (count - 1) * itemMargin_ + length
                                       : topPadding_ + bottomPadding_;
        setInnerContainerSize(Size(contentSize_.width, height));
    } else if (direction_ == Direction::HORIZONTAL) {
        float length = 0.0f;
        for (Widget* item : items_) {
            length += item->getContentSize().width;
        }
        const float width = count > 0 ? leftPadding_ + rightPadding_ +
                                            (count - 1) * itemMargin_ + length
                                      : leftPadding_ + rightPadding_;
        setInnerContainerSize(Size(width, contentSize_.height));
    }
}

void ListView::doLayout()
{
    if (!innerLayoutDirty_) {
        return;
    }
    // Sizing the container moves it, and a listener told of the move may take the list out of
    // the tree (or lay it out again) while the layout goes on: the list lives until it is over.
    // Callers that go on after a layout hold the list themselves.
    RefHold hold(this);
    // Clean before the listeners run: a change they make asks for the next layout.
    innerLayoutDirty_ = false;
    // Z-order follows list position, and each parameter is recomputed now that every index and the
    // last index are final.
    for (std::ptrdiff_t i = 0; i < items_.size(); ++i) {
        Widget* item = items_.at(i);
        item->setLocalZOrder(static_cast<int>(i));
        applyItemLayoutParameter(item);
    }
    updateInnerContainerSize();
    // The container's own layout then positions the items from the margins and gravities set
    // above.
    innerContainer_->forceDoLayout();
}

// ---- positions

Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) const
{
    // Point of the item at the given anchor fraction, measured from its left and bottom boundaries
    // in its parent's coordinates.
    const Size size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * itemAnchorPoint.x,
                item->getBottomBoundary() + size.height * itemAnchorPoint.y);
}

Vec2 ListView::calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                        const Vec2& itemAnchorPoint) const
{
    // The destination is the container position that puts the item's anchor at the given fraction
    // of the view. Example: view height 200 and ratio 0.5 give y 100; an item with bottom 300,
    // height 40 and anchor 0.5 has its anchor at 320, so the destination y is -220.
    const Vec2 position(contentSize_.width * positionRatioInView.x,
                        contentSize_.height * positionRatioInView.y);
    return position - calculateItemPositionWithAnchor(item, itemAnchorPoint);
}

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition,
                                           const Vec2& itemAnchorPoint)
{
    if (items_.empty()) {
        return nullptr;
    }
    std::ptrdiff_t first = 0;
    std::ptrdiff_t last = items_.size() - 1;
    float firstDistance =
        (calculateItemPositionWithAnchor(items_.at(first), itemAnchorPoint) - targetPosition)
            .length();
    float lastDistance =
        (calculateItemPositionWithAnchor(items_.at(last), itemAnchorPoint) - targetPosition)
            .length();
    // A binary search that relies on the items being ordered along the row.
    while (true) {
        if (first == last) {
            return items_.at(first);
        }
        if (last - first == 1) {
            // With two candidates left, a tie goes to the first.
            return lastDistance < firstDistance ? items_.at(last) : items_.at(first);
        }
        // Each step halves the range toward whichever end is currently nearer the target, reusing
        // the middle's distance as the new end distance. Example: five items give first 0, last 4,
        // middle 2; if item 0 is nearer, the range becomes 0 to 2.
        const std::ptrdiff_t middle = (first + last) / 2;
        const float middleDistance =
            (calculateItemPositionWithAnchor(items_.at(middle), itemAnchorPoint) -
             targetPosition)
                .length();
        if (firstDistance <= lastDistance) {
            last = middle;
            lastDistance = middleDistance;
        } else {
            first = middle;
            firstDistance = middleDistance;
        }
    }
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint)
{
    // The view point is moved into container coordinates by subtracting the container's position.
    const Vec2 target = Vec2(contentSize_.width * positionRatioInView.x,
                             contentSize_.height * positionRatioInView.y) -
                        getInnerContainerPosition();
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView()
{
    // Matches the view's centre against each item's centre.
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void ListView::jumpToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                          const Vec2& itemAnchorPoint)
{
    Widget* item = getItem(index);
    if (item == nullptr) {
        return;
    }
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    // Laying out first makes the item's boundaries current before the destination is computed.
    jumpToDestination(calculateItemDestination(positionRatioInView, item, itemAnchorPoint));
}

void ListView::scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                            const Vec2& itemAnchorPoint)
{
    // Uses the list's scrollTime_ as the duration.
    scrollToItem(index, positionRatioInView, itemAnchorPoint, scrollTime_);
}

void ListView::scrollToItem(std::ptrdiff_t index, const Vec2& positionRatioInView,
                            const Vec2& itemAnchorPoint, float seconds)
{
    Widget* item = getItem(index);
    if (item == nullptr) {
        return;
    }
    // Unlike jumpToItem, this uses the item's current boundaries without laying out first.
    startAutoScrollToDestination(calculateItemDestination(positionRatioInView, item,
                                                          itemAnchorPoint),
                                 seconds, true);
}

void ListView::setCurSelectedIndex(std::ptrdiff_t index)
{
    // Indexes outside the list are ignored, leaving the selection unchanged.
    if (getItem(index) != nullptr) {
        currentSelectedIndex_ = index;
    }
}

// ---- jumps lay out first so they see the final container size

void ListView::jumpToBottom()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight()
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent)
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent)
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    RefHold hold(this);  // laying out may drop the list (see doLayout)
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---- magnetic scrolling

Vec2 ListView::getAnchorPointByMagneticType(MagneticType type) const
{
    // BOTH_END's fixed anchor is the top-left corner, while startAttenuatingAutoScroll picks an
    // end from the move instead. NONE and unlisted types give the zero vector.
    switch (type) {
        case MagneticType::CENTER: return Vec2(0.5f, 0.5f);
        case MagneticType::BOTH_END: return Vec2(0.0f, 1.0f);
        case MagneticType::LEFT: return Vec2(0.0f, 0.5f);
        case MagneticType::RIGHT: return Vec2(1.0f, 0.5f);
        case MagneticType::TOP: return Vec2(0.5f, 1.0f);
        case MagneticType::BOTTOM: return Vec2(0.5f, 0.0f);
        default: return Vec2();
    }
}

void ListView::startMagneticScroll()
{
    // Snaps the item whose anchor point is nearest the same point of the view, so the two coincide
    // after scrollTime_.
    if (items_.empty() || magneticType_ == MagneticType::NONE) {
        return;
    }
    const Vec2 anchor = getAnchorPointByMagneticType(magneticType_);
    const Vec2 position = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y) -
                          getInnerContainerPosition();
    Widget* item = getClosestItemToPosition(position, anchor);
    scrollToItem(getIndex(item), anchor, anchor, scrollTime_);
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    // Only the component along the scroll direction is kept before predicting where the move ends.
    Vec2 adjusted = deltaMove;
    if (!items_.empty() && magneticType_ != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(adjusted);
        // The list's own boundaries: near the ends an item may snap past the plain ones.
        if (isZero(outOfBoundaryAmount(adjusted))) {
            MagneticType type = magneticType_;
            Vec2 anchor;
            // BOTH_END chooses by move sign: a vertical move with positive y aims the item's
            // bottom at the view's bottom, otherwise its top at the top; horizontally, positive x
            // uses the left edge and otherwise the right.
            if (type == MagneticType::BOTH_END) {
                if (direction_ == Direction::VERTICAL) {
                    anchor = adjusted.y > 0.0f ? Vec2(0.5f, 0.0f) : Vec2(0.5f, 1.0f);
                } else if (direction_ == Direction::HORIZONTAL) {
                    anchor = adjusted.x > 0.0f ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f);
                } else {
                    anchor = Vec2(0.0f, 1.0f);
                }
            } else {
                anchor = getAnchorPointByMagneticType(type);
            }
            const Vec2 position =
                Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y) -
                getInnerContainerPosition();
            // The item nearest the anchor point after the predicted move is chosen, and the move
            // is replaced by the exact offset that brings that item's anchor onto the view's
            // anchor.
            Widget* item = getClosestItemToPosition(position - adjusted, anchor);
            if (item != nullptr) {
                adjusted = position - calculateItemPositionWithAnchor(item, anchor);
            }
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

void ListView::handleReleaseLogic(Touch* touch)
{
    // Snapping starts only when the release began no auto-scroll; a fling snaps through
    // startAttenuatingAutoScroll instead.
    ScrollView::handleReleaseLogic(touch);
    if (!autoScrolling_) {
        startMagneticScroll();
    }
}

Vec2 ListView::outOfBoundaryAmount(const Vec2& addition)
{
    // BOTH_END and NONE fall through to the plain boundaries.
    const bool magnetic = magneticType_ == MagneticType::CENTER ||
                          magneticType_ == MagneticType::LEFT ||
                          magneticType_ == MagneticType::RIGHT ||
                          magneticType_ == MagneticType::TOP ||
                          magneticType_ == MagneticType::BOTTOM;
    if (!magneticOutOfBoundaryAllowed_ || items_.empty() || !magnetic) {
        return ScrollView::outOfBoundaryAmount(addition);
    }
    const bool zeroAddition = isZero(addition);
    // Only results for a zero addition are cached, and that cache is reused until
    // outOfBoundaryAmountDirty_ is set again.
    if (zeroAddition && !outOfBoundaryAmountDirty_) {
        return outOfBoundaryAmount_;
    }
    const Size firstSize = items_.front()->getContentSize();
    const Size lastSize = items_.back()->getContentSize();
    // Free space is the view size less an end item's size. CENTER shifts the boundaries by half of
    // it for both end items so each can be centred; LEFT and TOP shift only for the last item,
    // RIGHT and BOTTOM only for the first. Example: view width 100 and first item width 40 leave
    // 60 free, so CENTER adds 30 to the left boundary.
    const Vec2 firstFree(contentSize_.width - firstSize.width,
                         contentSize_.height - firstSize.height);
    const Vec2 lastFree(contentSize_.width - lastSize.width,
                        contentSize_.height - lastSize.height);
    Vec2 first;  // hF, vF
    Vec2 last;   // hL, vL
    if (magneticType_ == MagneticType::CENTER) {
        first = firstFree * 0.5f;
        last = lastFree * 0.5f;
    } else if (magneticType_ == MagneticType::LEFT || magneticType_ == MagneticType::TOP) {
        last = lastFree;
    } else {
        first = firstFree;
    }
    // The boundaries move for this computation only.
    const float left = leftBoundary_;
    const float right = rightBoundary_;
    const float top = topBoundary_;
    const float bottom = bottomBoundary_;
    leftBoundary_ += first.x;
    rightBoundary_ -= last.x;
    topBoundary_ -= first.y;
    bottomBoundary_ += last.y;
    outOfBoundaryAmountDirty_ = true;
    const Vec2 result = ScrollView::outOfBoundaryAmount(addition);
    leftBoundary_ = left;
    rightBoundary_ = right;
    topBoundary_ = top;
    bottomBoundary_ = bottom;
    // Only a zero-addition result is stored and marks the cache fresh.
    if (zeroAddition) {
        outOfBoundaryAmount_ = result;
        outOfBoundaryAmountDirty_ = false;
    }
    return result;
}

// ---- selection

void ListView::addEventListenerListView(Ref* target, ListViewEventSelector selector)
{
    // Replaces any previous target and selector; the other callbacks are kept separately.
    listViewEventTarget_ = target;
    listViewEventSelector_ = selector;
}

void ListView::selectedItemEvent(TouchEventType event)
{
    // The extra reference keeps the list alive while listeners run, since any of them may drop it.
    retain();
    // BEGAN maps to the start event and every other touch event to the end event; the selector,
    // the list callback and the engine callback then run in that order.
    const EventType type = event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                          : EventType::ON_SELECTED_ITEM_END;
    if (listViewEventTarget_ != nullptr && listViewEventSelector_ != nullptr) {
        callSelector(listViewEventTarget_, listViewEventSelector_, this, type);
    }
    // The callbacks run as copies: each may set the list's listener again while it runs.
    if (listViewEventCallback_) {
        callCopy(listViewEventCallback_, this, type);
    }
    if (engineEventCallback_) {
        callCopy(engineEventCallback_, this, static_cast<int>(type));
    }
    release();
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // Move events leave the selection alone; other events, while touch is enabled, select the
    // inner container's direct child that holds the touched widget.
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!touchEnabled_ || event == TouchEventType::MOVED) {
        return;
    }
    // Walks up from the touched widget; if no ancestor's parent is the inner container, the
    // selection is kept.
    for (Widget* widget = sender; widget != nullptr;) {
        Node* parent = widget->getParent();
        if (parent == innerContainer_) {
            currentSelectedIndex_ = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // The selection event fires only while the touched widget is highlighted.
    if (sender->isHighlighted()) {
        selectedItemEvent(event);
    }
}

// ---- cloning

Widget* ListView::createCloneInstance()
{
    // Clones start as an empty vertical list before properties and children are copied in.
    return ListView::create();
}

void ListView::copySpecialProperties(Widget* model)
{
    // A model that is not a ListView copies nothing, not even the ScrollView properties.
    auto* view = dynamic_cast<ListView*>(model);
    if (view == nullptr) {
        return;
    }
    ScrollView::copySpecialProperties(model);
    setItemModel(view->itemModel_);
    setItemsMargin(view->itemMargin_);
    setGravity(view->gravity_);
    // The clone shares the model's target, selector and list callback, so both lists report to the
    // same listeners.
    listViewEventTarget_ = view->listViewEventTarget_;
    listViewEventSelector_ = view->listViewEventSelector_;
    listViewEventCallback_ = view->listViewEventCallback_;
}

void ListView::copyClonedWidgetChildren(Widget* model)
{
    auto* view = dynamic_cast<ListView*>(model);
    if (view == nullptr) {
        return;
    }
    // Each item is cloned and appended in order; positions follow at the next doLayout.
    for (Widget* item : view->getItems()) {
        Widget* copy = item->clone();
        if (copy == nullptr) {
            continue;
        }
        applyItemLayoutParameter(copy);
        addChild(copy);
        requestDoLayout();
    }
}

}  // namespace ui
}  // namespace engine
