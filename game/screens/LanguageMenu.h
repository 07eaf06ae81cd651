#pragma once

#include "engine/widgets/TableView.h"
#include "game/ui/ArrowTableViewController.h"

// Screen 8: the sixteen interface languages, each in its own name. Touching one switches the
// language at once and stores it.
class LanguageMenu : public ArrowTableViewController,
                     public engine::extension::TableViewDataSource,
                     public engine::extension::TableViewDelegate {
public:
    static constexpr int kRowCount = 16;
    static constexpr int kSeparatorTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kCheckTag = 3;
    static constexpr int kHighlightTag = 4;

    static LanguageMenu* create();
    bool init() override;

    // The language id of a row, or -1 outside the table.
    static int languageOfRow(int row);
    // The row of a language id, or -1 when the language has no row.
    static int rowOfLanguage(int languageId);
    // The content offset that shows a row at the top of the view, as far as the list allows.
    static float offsetForRow(int row, float rowHeight, float viewHeight, bool topDown);

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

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

    void buildBackground();
    void buildTable();
    void scrollToRow(int row);

protected:
    LanguageMenu() = default;
    ~LanguageMenu() override = default;

private:
    engine::Size backgroundSize_;
    bool justBuilt_ = false;
    engine::Size cellSize_;
};
