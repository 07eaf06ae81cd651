/*
 * A table view that tracks the user's drags. Each touch handler runs TableView's handling first,
 * then updates userDragging_ and tells arrowDelegate_. The flag is changed before the delegate is
 * called, so the delegate can read isUserDragging inside its callback.
 */
#include "game/ui/ArrowTableView.h"

using namespace engine;
using namespace engine::extension;

ArrowTableView* ArrowTableView::create(TableViewDataSource* source, const Size& viewSize,
                                       Node* container)
{
    return make<ArrowTableView>(source, viewSize, container);
}

bool ArrowTableView::onTouchBegan(Touch* touch, Event* event)
{
    return TableView::onTouchBegan(touch, event);
}

void ArrowTableView::onTouchMoved(Touch* touch, Event* event)
{
    TableView::onTouchMoved(touch, event);
    // Only the first move of a touch sets the flag and reports the start of the drag.
    if (!userDragging_) {
        userDragging_ = true;
        if (arrowDelegate_ != nullptr) {
            arrowDelegate_->arrowTableViewDidBeginDrag(this);
        }
    }
}

void ArrowTableView::onTouchEnded(Touch* touch, Event* event)
{
    TableView::onTouchEnded(touch, event);
    // Every end or cancel reports the end of a drag, including a tap that never moved.
    endDrag();
}

void ArrowTableView::onTouchCancelled(Touch* touch, Event* event)
{
    TableView::onTouchCancelled(touch, event);
    endDrag();
}

void ArrowTableView::endDrag()
{
    userDragging_ = false;
    if (arrowDelegate_ != nullptr) {
        arrowDelegate_->arrowTableViewDidEndDrag(this);
    }
}
