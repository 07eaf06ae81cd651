/*
 * Declares the themes screen, which is at once its table's data source and delegate and the
 * preview's dialog delegate. The tags name each row's children so they can be shown, hidden or
 * refreshed by tag. The layout sizes are kept as fields so the table can be rebuilt on each entry.
 */
#pragma once

#include "engine/widgets/TableView.h"
#include "game/ui/ArrowTableViewController.h"
#include "game/ui/PVDialog.h"

// Screen 9: the board themes. Touching another theme makes it the player's theme at once and
// opens its preview; the preview's Play leads on to the play-mode screen.
class ThemesMenu : public ArrowTableViewController,
                   public engine::extension::TableViewDataSource,
                   public engine::extension::TableViewDelegate,
                   public PVDialogDelegate {
public:
    // Tags of a row's children, distinct within each cell.
    static constexpr int kSeparatorTag = 1;
    static constexpr int kIconTag = 2;
    static constexpr int kTitleTag = 3;
    static constexpr int kDescriptionTag = 4;
    static constexpr int kUnselectedTag = 5;
    static constexpr int kSelectedTag = 6;
    static constexpr int kHighlightTag = 7;
    static constexpr int kNewBadgeTag = 8;
    // Puts the preview above everything else on this screen.
    static constexpr int kPreviewZOrder = 2001;
    // buildBackground's piece height and the unit for how many rows the view fits.
    static constexpr float kRowStep = 70;  // points per background piece

    static ThemesMenu* create();
    bool init() override;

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
    void dialogDidDismiss(int tag, int result) override;

    void buildBackground(float topOffset, float gap);
    void buildTable(float topOffset, float gap);
    void scrollToTheme(long index);
    // The content offset that centres a row as far as the list allows.
    static float offsetForRow(long index, long count, float rowHeight, float viewHeight,
                              bool topDown);

    // Zero until buildBackground has run.
    const engine::Size& getViewSize() const { return viewSize_; }

protected:
    ThemesMenu() = default;
    ~ThemesMenu() override = default;

private:
    // Set when initMenus builds the screen; cleared by the next onEnter.
    bool justBuilt_ = false;
    // Kept from the first build so that rebuilds in onEnter place the table the same way.
    float topOffset_ = 0;
    float gap_ = 0;
    engine::Size cellSize_;
    engine::Size viewSize_;
};
