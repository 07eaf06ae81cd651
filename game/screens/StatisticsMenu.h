#pragma once

#include "engine/widgets/TableView.h"
#include "game/screens/ScreenLife.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/PVDialog.h"

#include <string>

namespace engine {
class Menu;
class Ref;
}  // namespace engine

// Screen 11: the totals and the per-mode progress, the time of the last cloud save, and a reset
// of all statistics after a confirmation.
class StatisticsMenu : public MenuLayer,
                       public engine::extension::TableViewDataSource,
                       public engine::extension::TableViewDelegate,
                       public PVDialogDelegate {
public:
    static constexpr int kRowCount = 4;
    static constexpr int kSeparatorTag = 1;
    static constexpr int kIconTag = 2;
    static constexpr int kLightBarTag = 3;
    static constexpr int kTitleTag = 4;
    static constexpr int kTextTag = 6;
    static constexpr int kLastSavedTag = 10;
    static constexpr int kResetAlertTag = 9;

    static StatisticsMenu* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void setActive(bool active) override;
    void initMenus() override;

    void dialogDidDismiss(int tag, int result) override;
    engine::Size tableCellSizeForIndex(engine::extension::TableView* table, long idx) override;
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table,
                                                       long idx) override;
    long numberOfCellsInTableView(engine::extension::TableView* table) override;
    void tableCellTouched(engine::extension::TableView* table,
                          engine::extension::TableViewCell* cell) override;

    void resetButtonDidPress(engine::Ref* sender);
    // Recounts from the records and shows the new counters.
    void recount();

    engine::extension::TableView* getTableView() const { return table_; }
    const std::string& getLastSaved() const { return lastSaved_; }

protected:
    StatisticsMenu() = default;
    ~StatisticsMenu() override = default;

private:
    void readLastSaved();
    void showLastSaved();

    engine::Size cellSize_;
    engine::extension::TableView* table_ = nullptr;  // weak: a child
    engine::Menu* resetMenu_ = nullptr;              // weak: a child
    float frameFoot_ = 0;                            // the table frame's bottom edge
    std::string lastSaved_;
    ScreenLife life_;
};
