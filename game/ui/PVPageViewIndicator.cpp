/*
 * Makes the engine's page indicator tappable. A touch on a dot jumps to that page, and a touch
 * elsewhere inside touchRect_ pages one step toward the side of the anchor it fell on. Every page
 * move goes through changePage, which stores currentIndex_, moves the highlight and calls
 * pageCallback_. The clamping paths of pageLeft and pageRight change the index without that call.
 */
#include "game/ui/PVPageViewIndicator.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "game/ui/TouchBinding.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

constexpr const char* kPageEvent = "Puzzle Select Button";
constexpr const char* kButtonParameter = "Button Name";

}  // namespace

PVPageViewIndicator* PVPageViewIndicator::create()
{
    auto* indicator = new (std::nothrow) PVPageViewIndicator();
    if (indicator != nullptr && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

bool PVPageViewIndicator::init()
{
    if (!PageViewIndicator::init()) {
        return false;
    }
    // The listener is registered once here. The whole gesture is decided in onTouchBegan, so the
    // moved, ended and cancelled handlers do nothing.
    EventListenerTouchOneByOne* listener = makeSwallowingTouchListener(this);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                        this);
    return true;
}

void PVPageViewIndicator::setTouchRect(const Rect& rect)
{
    // Shifts a rectangle given in the parent's space to be relative to the indicator's position,
    // which is the space onTouchBegan tests in. For example, at position (160, 40) a rect at (100,
    // 20) becomes (-60, -20).
    touchRect_ = Rect(rect.origin - getPosition(), rect.size);
}

void PVPageViewIndicator::setCurrentIndex(int64_t index)
{
    // The index is kept even when it is out of range. Only an in-range index moves the highlight,
    // and pageCallback_ is not called.
    currentIndex_ = index;
    if (index >= 0 && index < static_cast<int64_t>(indexNodes_.size())) {
        indicate(static_cast<long>(index));
    }
}

bool PVPageViewIndicator::onTouchBegan(Touch* touch, Event*)
{
    const Vec2 point = convertTouchToNodeSpaceAR(touch);
    const Size own = getContentSize();
    const bool horizontal = getDirection() == kHorizontal;
    for (int64_t i = 0; i < static_cast<int64_t>(indexNodes_.size()); ++i) {
        Sprite* dot = indexNodes_.at(i);
        const Size dotSize = dot->getContentSize();
        // Each dot's hit box covers its size plus the spacing along the row and the indicator's
        // full size across it, placed by the dot's anchor. For example, a 10-point dot at x 50
        // with spacing 6 and anchor 0.5 covers x 42 to 58.
        const Size box = horizontal
                             ? Size(dotSize.width + spaceBetweenIndexNodes_, own.height)
                             : Size(own.width, dotSize.height + spaceBetweenIndexNodes_);
        const Vec2 anchor = dot->getAnchorPoint();
        const Vec2 origin(dot->getPositionX() - box.width * anchor.x,
                          dot->getPositionY() - box.height * anchor.y);
        if (!Rect(origin, box).containsPoint(point)) {
            continue;
        }
        // Tapping the current dot ends the search and falls through to the touch rectangle, so it
        // may still page left or right.
        if (i == currentIndex_) {
            break;
        }
        changePage(i);
        return true;
    }
    // Returning false leaves the touch to whatever lies behind the indicator.
    if (!touchRect_.containsPoint(point)) {
        return false;
    }
    if (point.x < 0) {
        pageLeft();
    } else {
        pageRight();
    }
    return true;
}

void PVPageViewIndicator::onTouchMoved(Touch*, Event*) {}

void PVPageViewIndicator::onTouchEnded(Touch*, Event*) {}

void PVPageViewIndicator::onTouchCancelled(Touch*, Event*) {}

void PVPageViewIndicator::pageLeft()
{
    uienv::logEvent(kPageEvent, kButtonParameter, "Pagination Left");
    // The event is logged even at the first page, where the index is only clamped.
    if (currentIndex_ <= 0) {
        currentIndex_ = 0;
        return;
    }
    changePage(currentIndex_ - 1);
}

void PVPageViewIndicator::pageRight()
{
    uienv::logEvent(kPageEvent, kButtonParameter, "Pagination Right");
    const auto count = static_cast<int64_t>(indexNodes_.size());
    if (currentIndex_ + 1 >= count) {
        // With no dots, the index clamps to 0 rather than -1.
        currentIndex_ = count > 0 ? count - 1 : 0;
        return;
    }
    changePage(currentIndex_ + 1);
}

void PVPageViewIndicator::changePage(int64_t index)
{
    // There is no range check here, because callers pass either a dot's index or a single step
    // already known to stay within 0 to count-1.
    currentIndex_ = index;
    indicate(static_cast<long>(index));
    if (pageCallback_) {
        pageCallback_(index);
    }
}
