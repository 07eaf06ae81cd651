#pragma once

#include "game/play/GameBase.h"
#include "game/play/PlayLook.h"
#include "game/ui/PVDialog.h"

#include <string>

namespace engine {
class Ref;
class Scene;
}  // namespace engine

// The play screen in the current theme, scaled down inside a frame, with the player's current
// puzzle on a board that takes no moves. "Play" answers 0 and "Close" (or the back key)
// answers 1 to the delegate, as tag 0; either way the preview goes.
class ThemePreview : public GameBase {
public:
    static constexpr float kPhoneScale = 0.49f;
    static constexpr float kTabletScale = 0.52f;
    static constexpr int kPhoneMiddleCells = 12;
    static constexpr int kTabletMiddleCells = 8;
    static constexpr int kBottomCellTag = 99;
    static constexpr int kMovesCaptionTag = 4097;
    static constexpr int kMovesLabelTag = 4098;
    static constexpr int kRecordLabelTag = 4099;
    static constexpr int kPuzzleCaptionTag = 4100;
    static constexpr int kPuzzleLabelTag = 4101;
    static constexpr int kPackLabelTag = 4102;
    static constexpr int kPlayResult = 0;
    static constexpr int kCloseResult = 1;

    // The scene to put over the themes menu, titled on its frame.
    static engine::Scene* createScene(const std::string& title, PVDialogDelegate* delegate);
    static ThemePreview* create();
    bool init() override;

    void onEnter() override;
    void onKeyBack() override;
    void setActive(bool active) override;
    void setUpPuzzle() override;
    void updateMovesLabel() override;
    void setPlayEnabled(bool) override {}
    void stopTimer() override {}
    void onPuzzleSolved() override {}
    void slideToNextPuzzle() override {}
    void createPuzzleNode() override;

    void setDelegate(PVDialogDelegate* delegate) { delegate_ = delegate; }
    int getShownPuzzle() const { return puzzle_ != nullptr ? shownPuzzle_ : -1; }
    int getShownPack() const { return shownPack_; }
    bool isDaily() const { return daily_; }
    // The shrunken play background that the frame hangs around.
    engine::Node* getBackground() const { return background_; }

protected:
    ThemePreview() = default;
    ~ThemePreview() override = default;

private:
    void createBackground();
    void createLabels();
    void createBoard();
    void createPlayRow();
    // Play and Close, added to the frame (the preview's scene) centred on the point.
    void createButtons(engine::Node* frame, const engine::Vec2& at);
    void answer(int result);

    PVDialogDelegate* delegate_ = nullptr;  // weak: the themes menu outlives its preview
    engine::Node* background_ = nullptr;    // weak: a child
    engine::Node* challengeOverlay_ = nullptr;  // weak: a child
    engine::Node* previousArrow_ = nullptr;     // weak: a child
    engine::Node* nextArrow_ = nullptr;         // weak: a child
    playlook::Layout layout_;  // the play screen's places, for this window
    int shownPuzzle_ = 0;
    int shownPack_ = 0;
    int minimum_ = 0;
    bool daily_ = false;
    bool answered_ = false;
};
