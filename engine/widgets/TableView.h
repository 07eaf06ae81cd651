#pragma once

#include <set>
#include <vector>

#include "engine/foundation/Vector.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/TableViewCell.h"

namespace engine {
namespace extension {

class TableView;

// Supplies a table's rows: their count, their sizes and filled cells.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // In points.
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    // Never called by the table.
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size(); }
    // A filled cell for idx, taken from dequeueCell when one is free, else new.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

// Hears of taps, highlights and recycling, besides scrolling.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    // A single touch began on the cell.
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The touch on the cell became a drag, lifted, was cancelled, or a second finger came.
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The cell is about to go to the free queue.
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

// A scroll view that shows a list of rows through reusable cells. Only the cells in the
// visible range are in the container; cells that leave it wait in a free queue until the
// data source dequeues them again. Main thread only.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum VerticalFillOrder : int { TOP_DOWN = 0, BOTTOM_UP = 1 };

    // The data source must answer at once: the table asks it for its rows while it is made.
    static TableView* create(TableViewDataSource* source, Size viewSize);
    static TableView* createWithContainer(TableViewDataSource* source, Size viewSize,
                                          Node* container);

    bool initWithViewSize(Size viewSize, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { tableViewDelegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return tableViewDelegate_; }

    // Reloads when the order changes while cells are in use.
    void setVerticalFillOrder(int order);
    int getVerticalFillOrder() const { return verticalFillOrder_; }

    // Rebuilds every cell from the data source and scrolls back to the start.
    void reloadData();
    // The cell in use with that index, or null.
    TableViewCell* cellAtIndex(long idx) const;
    // Refills the cell of a row in range from the data source.
    void updateCellAtIndex(long idx);
    // The oldest free cell, autoreleased, or null when none is free.
    TableViewCell* dequeueCell();
    // The index of the cell at a point in the container's space, or -1 past the last cell.
    long indexFromOffset(Vec2 point) const;
    void updateCellPositions();
    void updateContentSize();

    // The visibility pass: recycles the cells that left the view and fills those that came in.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* /*view*/) override {}

    // The touched cell loses its highlight as the scroll view lets go of its touches.
    void onExit() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // Cells in the container and in the free queue, for inspection.
    const Vector<TableViewCell*>& getUsedCells() const { return cellsUsed_; }
    const Vector<TableViewCell*>& getFreeCells() const { return cellsFreed_; }

protected:
    TableView();
    ~TableView() override;

    long cellCount();
    // A row the data source still has and whose position is measured.
    bool isMeasuredRow(long idx);
    bool isHorizontal() const { return direction_ == HORIZONTAL; }
    Vec2 cellOriginForIndex(long idx);
    long searchCellIndex(Vec2 point) const;
    void placeCell(long idx, TableViewCell* cell);
    void adoptCell(TableViewCell* cell);
    // Tells the delegate, then moves a used cell into the free queue and out of the container.
    void recycleCell(TableViewCell* cell);
    // Puts a cell no row uses at the end of the free queue, out of the container.
    void queueFreeCell(TableViewCell* cell);
    // Sorts the used cells by index when cells were added or taken out since the last sort.
    void sortUsedCells();
    // Tells the delegate the touched cell is no longer highlighted and forgets it.
    void unhighlightTouchedCell();

    TableViewCell* touchedCell_ = nullptr;  // weak: a used cell, forgotten when it is freed
    int verticalFillOrder_ = TOP_DOWN;
    std::set<long> indices_;            // the indices of the cells in use
    std::vector<float> cellPositions_;  // count + 1 running offsets on the scroll axis, points
    Vector<TableViewCell*> cellsUsed_;
    Vector<TableViewCell*> cellsFreed_;               // oldest first
    TableViewDataSource* dataSource_ = nullptr;       // weak: the data source outlives the table
    TableViewDelegate* tableViewDelegate_ = nullptr;  // weak: the delegate outlives the table
    int oldDirection_ = -1;  // the direction of the last offset reset; -1 none
    bool usedCellsDirty_ = false;
    unsigned reloads_ = 0;  // counts reloads, so a call-out that reloaded is seen after it
    // A reload is freeing its old cells or measuring the new rows: a row refilled or a pass
    // asked for meanwhile waits for the reload's own pass.
    bool rebuilding_ = false;
};

}  // namespace extension
}  // namespace engine
