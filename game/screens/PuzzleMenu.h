#pragma once

#include "engine/widgets/TableView.h"
#include "game/ui/MenuLayer.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine
class PVPageViewIndicator;
class PVTableView;

// Which puzzles a puzzle list shows.
enum PuzzleMenuKind : int {
    kPuzzleMenuSubPack = 0,    // the chosen sub-pack of a regular pack
    kPuzzleMenuFixedBlock = 1, // every fixed-block puzzle
};

// Screens 5 and 6: the scrolling list of puzzles with thumbnails, records and stars, and page
// dots that jump through it. Touching a row starts that puzzle.
class PuzzleMenu : public MenuLayer,
                   public engine::extension::TableViewDataSource,
                   public engine::extension::TableViewDelegate {
public:
    static constexpr int kSelectionMarkTag = 1;
    static constexpr int kCheckMarkTag = 2;  // a solved row's check mark
    static constexpr int kStarsTag = 3;      // a solved row's stars (challenge and fixed-block)
    static constexpr int kThumbnailTag = 4;
    // Decoded thumbnail sheets kept after their rows scroll away, so that scrolling back or
    // reopening a list just seen costs no decoding (about 3 MB each).
    static constexpr size_t kKeptThumbnailSheets = 3;
    static constexpr long kSubPackPageSize = 100;
    static constexpr long kFixedBlockPageSize = 600;
    static constexpr int kMinimumRows = 10;  // rows shrink rather than show fewer
    static constexpr int kThumbnailsPerSheet = 100;
    static constexpr int kThumbnailsPerLine = 10;

    static PuzzleMenu* create(int kind);
    virtual bool initWithKind(int kind);

    // Chooses the sub-pack the kind-0 list shows; returns its puzzle count.
    static int selectSubPack(int pack, int subPack);
    static int getSelectedPack() { return selectedPack_; }
    static int getSelectedSubPack() { return selectedSubPack_; }
    static int getPuzzleCount() { return puzzleCount_; }
    static long getPageSize() { return pageSize_; }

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
    void tableCellWillRecycle(engine::extension::TableView* table,
                              engine::extension::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::extension::ScrollView* view) override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;

    // The row the list opens on: just after the solved run, else the first below three stars.
    int unPlayedPuzzleIdx();
    // Brings the row's centre to the middle of the view when it is out of sight.
    void scrollToRow(int row);
    // The page dots' jump to a page; a page outside the list is brought to its nearest end.
    void jumpToPage(int64_t page);
    // The page the dots light for the list's first visible row. A jump puts a page's first row
    // at the top, where the row above it can still count as visible, so that row (the last of
    // the page before) already belongs to the page below it.
    static long pageOfRow(long firstVisibleRow, long pageSize);

    // The first puzzle index of the rows: the sub-pack's first, 0 for the fixed-block list.
    int firstPuzzle() const;
    // The thumbnail sprite of a puzzle of the selected pack.
    engine::Sprite* createThumbnail(int pack, int puzzle);

    int getKind() const { return kind_; }
    PVTableView* getTableView() const { return tableView_; }
    PVPageViewIndicator* getPageIndicator() const { return pageIndicator_; }
    float getRowsPerPage() const { return rowsPerPage_; }
    const engine::Size& getCellSize() const { return cellSize_; }
    float getCellScale() const { return cellScale_; }
    long getLastPage() const { return lastPage_; }
    // The sheet of the thumbnail made last.
    engine::Texture2D* getThumbnailTexture() const;
    size_t getKeptThumbnailSheetCount() const { return keptSheets_.size(); }
    const std::string& getScreenName() const { return screenName_; }

protected:
    explicit PuzzleMenu(int kind) : kind_(kind) {}
    ~PuzzleMenu() override;

private:
    void createTableView();
    engine::Texture2D* thumbnailSheet(int sheet);
    void releaseThumbnailSheets();
    bool showsRecords() const;

    static int selectedPack_;
    static int selectedSubPack_;
    static int puzzleCount_;
    static long pageSize_;

    int kind_ = kPuzzleMenuSubPack;
    engine::Size cellSize_;
    float cellScale_ = 1;
    PVTableView* tableView_ = nullptr;                // weak: a child
    float rowsPerPage_ = 0;
    struct KeptSheet {
        int sheet = -1;
        engine::Texture2D* texture = nullptr;  // retained
    };
    std::vector<KeptSheet> keptSheets_;  // the most recently used last
    PVPageViewIndicator* pageIndicator_ = nullptr;    // weak: a child
    long lastPage_ = -1;
    std::string screenName_;
};
