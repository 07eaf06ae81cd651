#pragma once

#include "engine/widgets/TableView.h"

#include <new>

// The game's table view: it can tell which rows are on screen.
class PVTableView : public engine::extension::TableView {
public:
    static PVTableView* create(engine::extension::TableViewDataSource* source,
                               const engine::Size& viewSize, engine::Node* container = nullptr);

    // The first and last row indices the view shows; both 0 for an empty table. A corner past
    // the last row counts as the last row.
    void getVisibleCellRange(long* first, long* last);

protected:
    PVTableView() = default;
    ~PVTableView() override = default;

    // A new autoreleased table of the class with the data source, its cell positions and its
    // content size; null when the view cannot be made.
    template <class Table>
    static Table* make(engine::extension::TableViewDataSource* source,
                       const engine::Size& viewSize, engine::Node* container)
    {
        auto* table = new (std::nothrow) Table();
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
};
