/*
 * Declares the pack-list screen, a menu layer that serves as its own table's data source and
 * delegate, and whose life_ guard lets asynchronous answers reach it only while it exists.
 */
#pragma once

#include "engine/widgets/TableView.h"
#include "game/screens/ScreenLife.h"
#include "game/ui/MenuLayer.h"

// Screen 3: the six regular packs of the chosen mode.
class PuzzlePackMenu : public MenuLayer,
                       public engine::extension::TableViewDataSource,
                       public engine::extension::TableViewDelegate {
public:
    // Sets the table's visible height and the pack range accepted when a row is touched.
    static constexpr int kPackCount = 6;

    // The only way to build the screen; the constructor is protected.
    static PuzzlePackMenu* create();
    bool init() override;

    // The pack shown in a row: starter, beginner, original, then intermediate to expert.
    static int packForRow(int row);

    engine::Size tableCellSizeForIndex(engine::extension::TableView* table, long idx) override;
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table,
                                                       long idx) override;
    long numberOfCellsInTableView(engine::extension::TableView* table) override;
    void tableCellTouched(engine::extension::TableView* table,
                          engine::extension::TableViewCell* cell) override;
    void tableCellHighlight(engine::extension::TableView* table,
                            engine::extension::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::extension::TableView* table,
                              engine::extension::TableViewCell* cell) override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

    // Null until initMenus has built the table.
    engine::extension::TableView* getTableView() const { return tableView_; }

protected:
    PuzzlePackMenu() = default;
    ~PuzzlePackMenu() override = default;

private:
    engine::Size cellSize_;
    engine::extension::TableView* tableView_ = nullptr;  // weak: a child
    // Hands out callbacks for the statistics load in onEnter; it is destroyed with the screen, so
    // an answer that arrives later is dropped.
    ScreenLife life_;
};
