/*
 * A table view with a factory and a query for which rows are on screen. The query takes the view's
 * two opposite corners in content coordinates, using the content offset, the container's scale and
 * the fill order, and maps each corner to a row index.
 */
#include "game/ui/PVTableView.h"

using namespace engine;
using namespace engine::extension;

PVTableView* PVTableView::create(TableViewDataSource* source, const Size& viewSize, Node* container)
{
    return make<PVTableView>(source, viewSize, container);
}

void PVTableView::getVisibleCellRange(long* first, long* last)
{
    const long count = dataSource_ != nullptr ? dataSource_->numberOfCellsInTableView(this) : 0;
    long firstIndex = 0;
    long lastIndex = 0;
    if (count > 0) {
        const Vec2 offset = getContentOffset();
        const Size view = getViewSize();
        Node* container = getContainer();
        // A zero scale is treated as 1, so the view size is never divided by zero.
        const float sx = container != nullptr && container->getScaleX() != 0 ? container->getScaleX() : 1;
        const float sy = container != nullptr && container->getScaleY() != 0 ? container->getScaleY() : 1;
        const bool topDown = getVerticalFillOrder() == TOP_DOWN;
        // For example, top-down with a view height of 400, scale 1 and offset y -100, p.y is 500
        // and q.y is 100.
        const Vec2 p(-offset.x, topDown ? view.height / sy - offset.y : -offset.y);
        const Vec2 q(view.width / sx - offset.x,
                     topDown ? p.y - view.height / sy : p.y + view.height / sy);
        firstIndex = indexFromOffset(p);
        // A corner past every row gives a negative index, which is read as the last row.
        if (firstIndex < 0) firstIndex = count - 1;
        lastIndex = indexFromOffset(q);
        if (lastIndex < 0) lastIndex = count - 1;
    }
    if (first != nullptr) *first = firstIndex;
    if (last != nullptr) *last = lastIndex;
}
