#pragma once

#include "engine/foundation/Size.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/MenuLayer.h"

// A menu screen with a list: translucent strips with arrows over the table say that rows lie
// above or below. They hide while the user drags and come back one second after the drag ends
// (and one second after the screen is entered).
class ArrowTableViewController : public MenuLayer, public ArrowTableViewDelegate {
public:
    static constexpr int kUpperStripTag = 256;
    static constexpr int kLowerStripTag = 257;
    static constexpr int kArrowTag = 258;
    static constexpr int kStripZOrder = 99;
    static constexpr int kArrowZOrder = 1;
    static constexpr float kStripHeight = 25;   // points
    static constexpr float kArrowY = 12;        // points, inside the strip
    static constexpr uint8_t kStripOpacity = 70;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kArrowDelaySeconds = 1.0f;
    static constexpr float kTabletStripScale = 0.96f;
    static constexpr const char* kArrowUpFrame = "cell_arrow_up";
    static constexpr const char* kArrowDownFrame = "cell_arrow_down";

    virtual void hideArrows();
    // The strips come back (where rows remain) in one second.
    virtual void scheduleArrowUpdate();
    void refreshArrows();
    // false: fades the strips out and, unless the user drags, schedules their return; true: fades
    // in the strip of each direction in which the table can scroll further.
    void updateArrows(bool show);
    void arrowUpdateTick(float dt);

    // The screen's table: the controller hears its drags; the current offset counts as the top.
    void setTableView(ArrowTableView* table, const engine::Size& viewSize, float topY);
    ArrowTableView* getTableView() const { return tableView_; }

    bool init() override;
    void onEnter() override;
    void arrowTableViewDidBeginDrag(ArrowTableView* table) override;
    void arrowTableViewDidEndDrag(ArrowTableView* table) override;

protected:
    ArrowTableViewController() = default;
    ~ArrowTableViewController() override = default;

    ArrowTableView* tableView_ = nullptr;  // weak: a child of the screen
    engine::Size tableSize_;
    float tableTop_ = 0;
    float topOffsetY_ = 0;

private:
    void showStrip(int tag, float y, const char* arrowFrame);
};
