/*
 * Shows translucent arrow strips over a menu screen's table to mark rows beyond its top or bottom.
 * Drag reports from ArrowTableView and the one-second scheduled tick both feed updateArrows. The
 * false branch fades the strips out and restarts the delay, and the true branch fades in the
 * strips the content offset calls for. Strips are made lazily as tagged children and then reused.
 */
#include "game/ui/ArrowTableViewController.h"

#include "engine/foundation/Director.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/LayerColor.h"
#include "game/ui/UiEnvironment.h"

using namespace engine;

namespace {

SchedulerSelector tickSelector()
{
    // The tick is a member function cast to the scheduler's selector type, so schedule and
    // unschedule both refer to the same callback.
    return static_cast<SchedulerSelector>(&ArrowTableViewController::arrowUpdateTick);
}

}  // namespace

bool ArrowTableViewController::init()
{
    if (!Layer::init()) {
        return false;
    }
    setKeyboardEnabled(true);
    // The x position is set to the visible width, and y is kept.
    setPosition(Director::getInstance()->getVisibleSize().width, getPositionY());
    return true;
}

void ArrowTableViewController::onEnter()
{
    MenuLayer::onEnter();
    updateArrows(false);
}

void ArrowTableViewController::setTableView(ArrowTableView* table, const Size& viewSize, float topY)
{
    tableView_ = table;
    tableSize_ = viewSize;
    tableTop_ = topY;
    if (table != nullptr) {
        table->setArrowDelegate(this);
        // The offset at this moment counts as the top, and later offsets above it mean rows lie
        // above.
        topOffsetY_ = table->getContentOffset().y;
    }
    refreshArrows();
}

void ArrowTableViewController::hideArrows()
{
    updateArrows(false);
}

void ArrowTableViewController::scheduleArrowUpdate()
{
    refreshArrows();
}

void ArrowTableViewController::refreshArrows()
{
    // Unscheduling first means repeated calls restart the one-second delay instead of adding
    // timers.
    unschedule(tickSelector());
    schedule(tickSelector(), kArrowDelaySeconds);
}

void ArrowTableViewController::arrowUpdateTick(float)
{
    // The tick unschedules itself, so each refresh updates the arrows once.
    unschedule(tickSelector());
    updateArrows(true);
}

void ArrowTableViewController::updateArrows(bool show)
{
    if (!show) {
        for (int tag : {kUpperStripTag, kLowerStripTag}) {
            Node* strip = getChildByTag(tag);
            if (strip == nullptr) {
                continue;
            }
            if (Node* arrow = strip->getChildByTag(kArrowTag)) {
                arrow->runAction(FadeTo::create(kFadeSeconds, 0));
            }
            strip->runAction(FadeTo::create(kFadeSeconds, 0));
        }
        // While the user drags, the strips stay hidden, and the end of the drag schedules their
        // return instead.
        if (tableView_ == nullptr || !tableView_->isUserDragging()) {
            refreshArrows();
        }
        return;
    }
    if (tableView_ == nullptr) {
        return;
    }
    const float offsetY = tableView_->getContentOffset().y;
    // If the top offset is -300, an offset of -100 shows both strips, while an offset of 0 shows
    // only the upper one.
    if (offsetY < 0) {
        showStrip(kLowerStripTag, tableTop_ - tableSize_.height, kArrowDownFrame);
    }
    if (offsetY > topOffsetY_) {
        showStrip(kUpperStripTag, tableTop_ - kStripHeight, kArrowUpFrame);
    }
}

void ArrowTableViewController::showStrip(int tag, float y, const char* arrowFrame)
{
    Node* strip = getChildByTag(tag);
    if (strip == nullptr) {
        const float visibleWidth = Director::getInstance()->getVisibleSize().width;
        LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, kStripOpacity),
                                               tableSize_.width, kStripHeight);
        // The strip is centred across the screen; a 300-point table on a 320-point screen puts it
        // at x 10.
        layer->setPosition((visibleWidth - tableSize_.width) / 2, y);
        Node* arrow = uienv::frameSprite(arrowFrame);
        arrow->setPosition(tableSize_.width / 2, kArrowY);
        // The strip and its arrow start transparent, so the first showing also fades in.
        arrow->setOpacity(0);
        layer->addChild(arrow, kArrowZOrder, kArrowTag);
        layer->setOpacity(0);
        if (uienv::isTablet()) {
            layer->setScaleX(kTabletStripScale);
        }
        addChild(layer, kStripZOrder, tag);
        strip = layer;
    }
    if (Node* arrow = strip->getChildByTag(kArrowTag)) {
        arrow->runAction(FadeIn::create(kFadeSeconds));
    }
    strip->runAction(FadeTo::create(kFadeSeconds, kStripOpacity));
}

void ArrowTableViewController::arrowTableViewDidBeginDrag(ArrowTableView*)
{
    // The table has already set its dragging flag, so this hides the strips without scheduling
    // their return.
    updateArrows(false);
}

void ArrowTableViewController::arrowTableViewDidEndDrag(ArrowTableView*)
{
    refreshArrows();
}
