#include "engine/widgets/TableView.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Touch.h"

namespace engine {
namespace extension {

TableView* TableView::create(TableViewDataSource* source, Size viewSize)
{
    return createWithContainer(source, viewSize, nullptr);
}

TableView* TableView::createWithContainer(TableViewDataSource* source, Size viewSize,
                                          Node* container)
{
    auto* table = new (std::nothrow) TableView();
    if (table == nullptr || !table->initWithViewSize(viewSize, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(source);
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

TableView::TableView() = default;

TableView::~TableView() = default;

bool TableView::initWithViewSize(Size viewSize, Node* container)
{
    if (!ScrollView::initWithViewSize(viewSize, container)) {
        return false;
    }
    indices_.clear();
    verticalFillOrder_ = BOTTOM_UP;
    setDirection(VERTICAL);
    ScrollView::setDelegate(this);
    return true;
}

long TableView::cellCount()
{
    return dataSource_ != nullptr ? dataSource_->numberOfCellsInTableView(this) : 0;
}

void TableView::setVerticalFillOrder(int order)
{
    if (verticalFillOrder_ == order) {
        return;
    }
    verticalFillOrder_ = order;
    if (!cellsUsed_.empty()) {
        reloadData();
    }
}

void TableView::reloadData()
{
    // The delegate hears of each cell recycled and may drop the table meanwhile, or reload it
    // again: a reload made meanwhile has done the rest of this one's work. Each old cell stays
    // in use, its row shown, until the delegate has heard of it; a row it or the data source
    // refills before the new rows are measured waits for this reload's own pass.
    RefHold hold(this);
    const unsigned reload = ++reloads_;
    oldDirection_ = -1;
    rebuilding_ = true;
    const Vector<TableViewCell*> used = cellsUsed_;
    for (TableViewCell* cell : used) {
        if (cellsUsed_.contains(cell)) {
            recycleCell(cell);
        }
        if (reloads_ != reload) {
            return;
        }
    }

    updateCellPositions();
    if (reloads_ != reload) {
        return;
    }
    rebuilding_ = false;
    updateContentSize();
    if (reloads_ == reload && cellCount() > 0) {
        scrollViewDidScroll(this);
    }
}

TableViewCell* TableView::cellAtIndex(long idx) const
{
    if (indices_.count(idx) == 0) {
        return nullptr;
    }
    for (TableViewCell* cell : cellsUsed_) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

bool TableView::isMeasuredRow(long idx)
{
    if (idx < 0) {
        return false;
    }
    const long count = cellCount();
    // Rows beyond the last measured one have no position until the next reload.
    const long measured = static_cast<long>(cellPositions_.size()) - 1;
    return count > 0 && idx < count && idx < measured;
}

void TableView::updateCellAtIndex(long idx)
{
    if (rebuilding_ || !isMeasuredRow(idx)) {
        return;
    }
    // The delegate told of the old cell and the data source asked for the new one may drop the
    // table, or reload it (a row count that changed while cells were being made).
    RefHold hold(this);
    const unsigned reload = reloads_;
    TableViewCell* cell = cellAtIndex(idx);
    if (cell != nullptr) {
        recycleCell(cell);
    }
    if (reloads_ != reload) {
        return;
    }
    cell = dataSource_->tableCellAtIndex(this, idx);
    if (cell == nullptr) {
        log("TableView::updateCellAtIndex: the data source gave no cell for index %ld", idx);
        return;
    }
    if (reloads_ != reload || !isMeasuredRow(idx) || indices_.count(idx) != 0) {
        // A reload made meanwhile placed its own cells, and the row may be gone: this cell,
        // never shown, waits in the free queue.
        if (!cellsFreed_.contains(cell) && !cellsUsed_.contains(cell)) {
            queueFreeCell(cell);
        }
        return;
    }
    placeCell(idx, cell);
    adoptCell(cell);
}

TableViewCell* TableView::dequeueCell()
{
    if (cellsFreed_.empty()) {
        return nullptr;
    }
    TableViewCell* cell = cellsFreed_.at(0);
    cell->retain();
    cell->autorelease();
    cellsFreed_.erase(0);
    return cell;
}

void TableView::updateCellPositions()
{
    const unsigned reload = reloads_;
    const long count = cellCount();
    // Measured apart and kept whole at the end: the data source, asked for each size, may
    // reload the table meanwhile, and that reload's measure is the one kept.
    std::vector<float> positions(static_cast<std::size_t>(std::max(count, 0L) + 1), 0.0f);
    float sum = 0.0f;
    for (long i = 0; i < count; ++i) {
        positions[static_cast<std::size_t>(i)] = sum;
        const Size size = dataSource_->tableCellSizeForIndex(this, i);
        sum += isHorizontal() ? size.width : size.height;
    }
    if (count > 0) {
        positions[static_cast<std::size_t>(count)] = sum;
    }
    if (reloads_ == reload) {
        cellPositions_ = std::move(positions);
    }
}

void TableView::updateContentSize()
{
    Size size;
    // The rows measured: a count that changed since waits for the next reload.
    const long count =
        std::min(cellCount(), static_cast<long>(cellPositions_.size()) - 1);
    if (count > 0) {
        const float total = cellPositions_[static_cast<std::size_t>(count)];
        size = isHorizontal() ? Size(total, viewSize_.height) : Size(viewSize_.width, total);
    }
    setContentSize(size);

    if (oldDirection_ != direction_) {
        // The start of the content: the left end, or the top edge.
        if (isHorizontal()) {
            setContentOffset(Vec2(0.0f, 0.0f));
        } else {
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        }
        oldDirection_ = direction_;
    }
}

Vec2 TableView::cellOriginForIndex(long idx)
{
    const float start = cellPositions_[static_cast<std::size_t>(idx)];
    if (isHorizontal()) {
        return Vec2(start, 0.0f);
    }
    Vec2 origin(0.0f, start);
    if (verticalFillOrder_ == TOP_DOWN) {
        const Size size = dataSource_->tableCellSizeForIndex(this, idx);
        origin.y = container_->getContentSize().height - origin.y - size.height;
    }
    return origin;
}

long TableView::searchCellIndex(Vec2 point) const
{
    const long count = static_cast<long>(cellPositions_.size()) - 1;
    if (count < 1) {
        return 0;
    }
    const float v = isHorizontal() ? point.x : point.y;
    long low = 0;
    long high = count - 1;
    while (high >= low) {
        const long mid = low + (high - low) / 2;
        const float cellStart = cellPositions_[static_cast<std::size_t>(mid)];
        const float cellEnd = cellPositions_[static_cast<std::size_t>(mid) + 1];
        if (v >= cellStart && v <= cellEnd) {
            return mid;
        }
        if (v < cellStart) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // Before the first cell counts as the first; past the last is none.
    return low <= 0 ? 0 : -1;
}

long TableView::indexFromOffset(Vec2 point) const
{
    const long count = static_cast<long>(cellPositions_.size()) - 1;
    if (verticalFillOrder_ == TOP_DOWN && container_ != nullptr) {
        point.y = container_->getContentSize().height - point.y;
    }
    long idx = searchCellIndex(point);
    if (idx == -1) {
        return -1;
    }
    idx = std::max(0L, idx);
    return idx > count - 1 ? -1 : idx;
}

void TableView::placeCell(long idx, TableViewCell* cell)
{
    cell->setAnchorPoint(Vec2(0.0f, 0.0f));
    cell->setPosition(cellOriginForIndex(idx));
    cell->setIdx(idx);
}

void TableView::adoptCell(TableViewCell* cell)
{
    // The row's cell before it enters: its enter may reload the table, which then recycles it
    // like any other cell in use instead of leaving it beside the reload's own for the row.
    cellsUsed_.pushBack(cell);
    indices_.insert(cell->getIdx());
    usedCellsDirty_ = true;
    if (cell->getParent() != container_) {
        container_->addChild(cell);
    }
}

void TableView::recycleCell(TableViewCell* cell)
{
    // Held across the call-outs and the moves between the lists and the container.
    RefHold hold(cell);
    const long idx = cell->getIdx();
    const unsigned reload = reloads_;
    // The cell stays in use, its row shown, while the delegate hears of it. What it does
    // meanwhile (refill this row, reload) may free the cell itself, and place it again since:
    // only a cell that still shows its row as before goes to the free queue here.
    const auto stillShowsItsRow = [this, cell, idx, reload] {
        return reloads_ == reload && cell->getIdx() == idx && cellsUsed_.contains(cell);
    };
    // A freed cell is handed to another row: a finger resting on it must not tap that row.
    if (cell == touchedCell_) {
        unhighlightTouchedCell();
        if (!stillShowsItsRow()) {
            return;
        }
    }
    if (tableViewDelegate_ != nullptr) {
        tableViewDelegate_->tableCellWillRecycle(this, cell);
        if (!stillShowsItsRow()) {
            return;
        }
    }
    // Out of use before it leaves the container: its exit may reload the table, which must not
    // recycle it a second time.
    cellsUsed_.eraseObject(cell);
    usedCellsDirty_ = true;
    indices_.erase(idx);
    queueFreeCell(cell);
}

void TableView::queueFreeCell(TableViewCell* cell)
{
    cellsFreed_.pushBack(cell);
    cell->reset();
    if (cell->getParent() == container_) {
        container_->removeChild(cell, false);
    }
}

void TableView::scrollViewDidScroll(ScrollView* /*view*/)
{
    // Cells are recycled and made as the table goes on, and the delegate, told of each
    // recycled cell, may drop the table: from an animated scroll's report nothing else holds it.
    // It and the data source may also reload the table, whose own pass then has done this one's
    // work: this one stops.
    if (rebuilding_) {
        return;  // the reload under way makes its own pass once the new rows are measured
    }
    RefHold hold(this);
    const unsigned reload = reloads_;
    const long count = cellCount();
    if (count == 0) {
        return;
    }
    sortUsedCells();

    const float viewHeight = viewSize_.height / container_->getScaleY();
    const float viewWidth = viewSize_.width / container_->getScaleX();
    Vec2 offset = getContentOffset() * -1.0f;
    if (verticalFillOrder_ == TOP_DOWN) {
        offset.y += viewHeight;
    }
    long startIdx = indexFromOffset(offset);
    if (startIdx == -1) {
        startIdx = count - 1;
    }
    offset.y += verticalFillOrder_ == TOP_DOWN ? -viewHeight : viewHeight;
    offset.x += viewWidth;
    long endIdx = indexFromOffset(offset);
    if (endIdx == -1) {
        endIdx = count - 1;
    }

    // The delegate, told of each recycled cell, may refill rows meanwhile: the used cells are
    // sorted again before the next one is picked.
    while (!cellsUsed_.empty() && cellsUsed_.front()->getIdx() < startIdx) {
        recycleCell(cellsUsed_.front());
        if (reloads_ != reload) {
            return;
        }
        sortUsedCells();
    }
    const long maxIdx = std::max(count - 1, 0L);
    while (!cellsUsed_.empty()) {
        const long idx = cellsUsed_.back()->getIdx();
        if (idx <= endIdx || idx > maxIdx) {
            break;
        }
        recycleCell(cellsUsed_.back());
        if (reloads_ != reload) {
            return;
        }
        sortUsedCells();
    }
    for (long i = startIdx; i <= endIdx; ++i) {
        if (indices_.count(i) == 0) {
            updateCellAtIndex(i);
            if (reloads_ != reload) {
                return;
            }
        }
    }

    if (tableViewDelegate_ != nullptr) {
        tableViewDelegate_->scrollViewDidScroll(this);
    }
}

void TableView::sortUsedCells()
{
    if (usedCellsDirty_) {
        usedCellsDirty_ = false;
        std::sort(cellsUsed_.begin(), cellsUsed_.end(),
                  [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }
}

// ---- touches

void TableView::unhighlightTouchedCell()
{
    if (touchedCell_ != nullptr && tableViewDelegate_ != nullptr) {
        tableViewDelegate_->tableCellUnhighlight(this, touchedCell_);
    }
    touchedCell_ = nullptr;
}

void TableView::onExit()
{
    unhighlightTouchedCell();
    ScrollView::onExit();
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    // A touch the scroll view refuses is not this table's: it must neither pick a cell nor
    // leave the remembered one to be tapped by another finger.
    if (!ScrollView::onTouchBegan(touch, event)) {
        return false;
    }
    if (touches_.size() == 1) {
        const long idx = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        touchedCell_ = idx == -1 ? nullptr : cellAtIndex(idx);
        if (touchedCell_ != nullptr && tableViewDelegate_ != nullptr) {
            tableViewDelegate_->tableCellHighlight(this, touchedCell_);
        }
    } else if (touchedCell_ != nullptr) {
        unhighlightTouchedCell();
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    ScrollView::onTouchMoved(touch, event);
    if (touchedCell_ != nullptr && isTouchMoved()) {
        unhighlightTouchedCell();
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    if (touchedCell_ != nullptr) {
        Rect bounds = getBoundingBox();
        if (getParent() != nullptr) {
            bounds.origin = getParent()->convertToWorldSpace(bounds.origin);
        }
        if (isVisible() && bounds.containsPoint(touch->getLocation()) &&
            tableViewDelegate_ != nullptr) {
            TableViewCell* cell = touchedCell_;
            const long idx = cell->getIdx();
            touchedCell_ = nullptr;
            tableViewDelegate_->tableCellUnhighlight(this, cell);
            // The unhighlight may have reloaded the table or let the delegate go: a cell that
            // no longer shows the touched row taps nothing.
            if (tableViewDelegate_ != nullptr && cell->getIdx() == idx &&
                cellsUsed_.contains(cell)) {
                tableViewDelegate_->tableCellTouched(this, cell);
            }
        } else {
            // Not a tap: the cell still has to lose its highlight.
            unhighlightTouchedCell();
        }
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    ScrollView::onTouchCancelled(touch, event);
    unhighlightTouchedCell();
}

}  // namespace extension
}  // namespace engine
