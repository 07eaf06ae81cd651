#pragma once

#include "engine/foundation/Size.h"
#include "engine/widgets/TableView.h"
#include "game/play/Achievements.h"
#include "game/ui/ArrowTableViewController.h"

#include <functional>
#include <vector>

// The game service's achievements screen on this platform: every achievement with its title and
// description, a check mark on those earned and, where the game counts towards one, how far the
// player has come. It is laid over the running scene (touches stop at it), slides in from the
// right, and slides back out on its back button or the back key; then it tells whoever opened
// it and is gone.
class AchievementsMenu : public ArrowTableViewController,
                         public engine::extension::TableViewDataSource,
                         public engine::extension::TableViewDelegate {
public:
    static constexpr int kZOrder = 1000;
    static constexpr int kMedalTag = 1;
    static constexpr int kTitleTag = 2;
    static constexpr int kDescriptionTag = 3;
    static constexpr int kCheckTag = 4;
    static constexpr int kProgressTag = 5;
    static constexpr int kSeparatorTag = 6;
    static constexpr int kCountTag = 7;
    static constexpr float kRowWidth = 300;
    static constexpr float kRowHeight = 80;
    static constexpr const char* kEarnedFrame = "achievement_earned";
    static constexpr const char* kLockedFrame = "achievement_locked";

    // One row: the achievement, whether the player has it, and the count towards it.
    struct Row {
        achievements::Achievement achievement;
        bool earned;
        achievements::Progress progress;
    };

    // The rows from the saved state: earned is what the game service stored or the config row
    // remembers (either alone may be missing after an older version or a statistics reset).
    static std::vector<Row> currentRows();
    // "value / goal" in whole numbers, the value capped at the goal.
    static std::string progressText(const achievements::Progress& progress);

    // onClosed runs once the screen has slid out and left its parent.
    static AchievementsMenu* create(std::function<void()> onClosed);
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void initMenus() override;
    // Claims every touch that the table and the bar leave, so nothing under the screen gets it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    engine::Size tableCellSizeForIndex(engine::extension::TableView* table, long idx) override;
    engine::extension::TableViewCell* tableCellAtIndex(engine::extension::TableView* table,
                                                       long idx) override;
    long numberOfCellsInTableView(engine::extension::TableView* table) override;
    void tableCellTouched(engine::extension::TableView* table,
                          engine::extension::TableViewCell* cell) override;

    const std::vector<Row>& getRows() const { return rows_; }
    bool isClosing() const { return closing_; }

protected:
    AchievementsMenu() = default;
    ~AchievementsMenu() override = default;

private:
    void buildPanel(float top, float bottom);
    void buildTable(float top, float bottom);
    void addEarnedCount();
    void fillCell(engine::extension::TableViewCell* cell, const Row& row, bool last) const;
    void finish();

    std::vector<Row> rows_;
    std::function<void()> onClosed_;
    bool closing_ = false;
};
