#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "game/play/GameBase.h"
#include "game/play/PlayLook.h"
#include "game/ui/PVDialog.h"
#include "game/ui/PVPopup.h"

#include <cstdint>
#include <string>

namespace engine {
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

class AlertView;
class LocalizeLabel;

// The play screen of normal play in the three modes: background, labels, the button row and
// the board with the profile's current puzzle; moves, undo, restart, hints, the solved
// handling and the way on to the next puzzle.
class Game : public GameBase, public PVDialogDelegate, public PVPopupDelegate {
public:
    // Node tags.
    static constexpr int kSceneTag = 18;
    static constexpr int kLayerTag = 19;
    static constexpr int kMovesCaptionTag = 4097;
    static constexpr int kMovesLabelTag = 4098;
    static constexpr int kRecordLabelTag = 4099;
    static constexpr int kPuzzleCaptionTag = 4100;
    static constexpr int kPuzzleLabelTag = 4101;
    static constexpr int kPackLabelTag = 4102;
    // Dialogs and popups of the layer.
    static constexpr int kLeaveForNextTag = 0x10001;
    static constexpr int kLeaveForPreviousTag = 0x10002;
    static constexpr int kRestartTag = 0x10003;
    static constexpr int kHintUndoTag = 0x10004;
    static constexpr int kHintOffTag = 0x10005;
    static constexpr int kHintOffPreviousTag = 0x10006;
    static constexpr int kHintOffNextTag = 0x10007;
    static constexpr int kHintNoMoveTag = 0x10008;
    static constexpr int kHintConfirmTag = 0x10009;
    static constexpr int kPauseTag = 0x1000A;
    static constexpr int kSolvedTag = 0x1000B;
    static constexpr int kOptInTag = 0x1000D;
    static constexpr int kRateUsTag = 0x1000E;
    static constexpr int kThanksTag = 0x1000F;
    static constexpr int kUndoPopupTag = 0x1101;
    static constexpr int kHintPopupTag = 0x1102;
    // Hint toggle indices.
    static constexpr int kHintOff = 0;
    static constexpr int kHintOn = 1;
    static constexpr int kHintDisabled = 2;
    // A solve at most this long (milliseconds) earns fast_thinking.
    static constexpr int64_t kFastSolveMs = 10000;

    static engine::Scene* createScene();
    static Game* create();

    // ---- GameBase
    void setUpPuzzle() override;
    void updateMovesLabel() override;
    void setPlayEnabled(bool on) override;
    void stopTimer() override;
    void onPuzzleSolved() override;
    void slideToNextPuzzle() override;
    void createPuzzleNode() override;
    void hintDidFinish(bool hasMove) override;

    // ---- operations of the play layer
    virtual void createHintToggle(engine::MenuItem* off, engine::MenuItem* on,
                                  engine::MenuItem* disabled);
    virtual void previousButtonPressed();
    virtual void nextButtonPressed();
    virtual void pauseButtonPressed();
    virtual void hintButtonPressed();
    virtual void undoButtonPressed();
    virtual void restartButtonPressed();
    virtual void restartPuzzle();
    virtual bool advanceToNextPuzzle();
    virtual void onNextPuzzleShown();
    void dialogDidDismiss(int tag, int result) override;
    void popupDidDismiss(int tag, int result) override;
    void dialogNotify(int tag, int value) override;
    void dialogDidSelect(int tag, int result) override;
    void popupOnTap(int tag, int result) override;
    void popupWillDismiss(int tag, int result) override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyBack() override;

    // Hints.
    void toggleHint();
    void updateHintCounter();
    AlertView* showHintInProgressAlert(int tag);
    // Solved handling.
    void updatePackAchievements(int pack, int mode, int previousRecord);
    void updateAchievement(const std::string& id);
    // Puzzle order.
    bool stepBackPuzzle();
    void undoLastMove();
    void showNextPuzzle();
    void askNotificationOptIn();
    void logPuzzleDetail(bool completed);

    std::string getModeName() const { return modeName_; }
    bool isHintUsed() const { return hintUsed_; }
    int64_t getPlayTime() const { return playTime_; }
    int64_t getHintTime() const { return hintTime_; }
    int getMinimumMoves() const { return minimumMoves_; }
    engine::MenuItemToggle* getHintToggle() const { return hintToggle_; }
    LocalizeLabel* getHintCountLabel() const { return hintCountLabel_; }
    engine::MenuItemSprite* getPreviousButton() const { return previousButton_; }
    engine::MenuItemSprite* getNextButton() const { return nextButton_; }
    engine::MenuItemSprite* getUndoButton() const { return undoButton_; }
    engine::MenuItemSprite* getRestartButton() const { return restartButton_; }
    engine::MenuItemSprite* getPauseButton() const { return pauseButton_; }
    engine::Sprite* getStarSprite(int stars) const;
    // The move counter's box on the challenge backdrop, in the layer's space.
    engine::Rect getCounterBox() const;
    engine::Sprite* getClearedMark() const { return clearedMark_; }
    const engine::Vec2& getBoardOrigin() const { return layout_.boardOrigin; }

protected:
    Game();
    ~Game() override;

    void createBackground();
    void createButtons();
    void createLabels();
    void createBoard();
    // Event "<mode> <what>" with one parameter.
    void logModeEvent(const char* format, const char* key, const char* value);
    void logModeEventInt(const char* format, const char* key, int value);
    void showStars(int stars);
    // The answers of the hint dialogs.
    void answerHintDialog(int tag, int result);
    void spendHint();
    // Saves what a quit must not lose.
    void saveProgress();

    engine::Menu* buttonMenu_ = nullptr;           // weak: a child of the layer
    engine::Sprite* challengeOverlay_ = nullptr;  // weak: a child
    engine::Sprite* clearedMark_ = nullptr;        // weak: a child
    engine::Sprite* starSprites_[3] = {};          // weak: children; [k] shows k + 1 stars
    engine::MenuItemSprite* previousButton_ = nullptr;  // weak: in buttonMenu_
    engine::MenuItemSprite* nextButton_ = nullptr;      // weak: in buttonMenu_
    engine::MenuItemSprite* undoButton_ = nullptr;      // weak: in buttonMenu_
    engine::MenuItemSprite* restartButton_ = nullptr;   // weak: in buttonMenu_
    engine::MenuItemSprite* pauseButton_ = nullptr;     // weak: in buttonMenu_
    engine::MenuItemToggle* hintToggle_ = nullptr;      // weak: in buttonMenu_
    LocalizeLabel* hintCountLabel_ = nullptr;           // weak: a child of the toggle's item 0
    LocalizeLabel* hintSelectedLabel_ = nullptr;        // weak: a child of the toggle's item 1
    // Where everything goes in this window: the board's origin and size, the backdrop's,
    // captions' and counter column's places (points).
    playlook::Layout layout_;
    int puzzleNumber_ = 0;  // from 0
    int packIndex_ = 0;
    int minimumMoves_ = 0;
    bool hintUsed_ = false;
    // A hint was asked for and is paid once its first move can be shown.
    bool hintPaymentDue_ = false;
    std::string modeName_;
    int64_t playStart_ = 0;  // wall-clock milliseconds
    int64_t playTime_ = 0;   // milliseconds
    int64_t hintStart_ = 0;
    int64_t hintTime_ = 0;
};
