/*
 * Declares the sub-pack screen, a menu layer serving its own table whose content follows a pack
 * choice held in static members shared by all instances.
 */
#pragma once

#include "engine/widgets/TableView.h"
#include "game/ui/MenuLayer.h"

// Screen 4: the sub-packs of the chosen pack.
class PuzzleSubpackMenu : public MenuLayer,
                          public engine::extension::TableViewDataSource,
                          public engine::extension::TableViewDelegate {
public:
    // The only way to build the screen; the constructor is protected, and a successful build is
    // autoreleased.
    static PuzzleSubpackMenu* create();
    bool init() override;

    // Chooses the pack whose sub-packs the list shows; returns their number.
    static int selectPack(int pack);
    // Holds the last selectPack value until the next init resets it to zero.
    static int getSelectedPack() { return selectedPack_; }
    // Also the row count numberOfCellsInTableView returns.
    static int getSubPackCount() { return subPackCount_; }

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
    // Recentres the table and turns bouncing and clipping on only when the rows exceed the height
    // below the bar; onEnter calls it after each reload.
    void layoutTableView();

    engine::extension::TableView* getTableView() const { return tableView_; }

protected:
    PuzzleSubpackMenu() = default;
    ~PuzzleSubpackMenu() override = default;

private:
    // Static, so every instance shows the same pack.
    static int selectedPack_;
    static int subPackCount_;

    // Window height less the bar, or the full height when no bar exists yet.
    float availableHeight() const;

    engine::Size cellSize_;
    // Null until initMenus builds it.
    engine::extension::TableView* tableView_ = nullptr;  // weak: a child
};
