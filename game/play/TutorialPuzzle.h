#pragma once

#include "game/play/Puzzle.h"
#include "game/ui/PVDialog.h"

#include <string>
#include <vector>

class IngameTutorial;
class MessagePopup;
class TutorialBlock;

// The puzzle node of the tutorial: it builds the two lesson boards and runs the lessons step by
// step (texts, dialogs, guide arrows and lines, the pointing hand and the pulsing marks), then
// the completion dialog.
class TutorialPuzzle : public Puzzle, public PVDialogDelegate {
public:
    // Children of the owner layer.
    static constexpr int kGoalMarkTag = 8;          // and 9
    static constexpr int kMovesMarkTag = 10;        // and 11
    // Dialogs and popups, all shown on the owner.
    static constexpr int kGameIntroTag = 3;
    static constexpr int kHintIntroTag = 4;
    static constexpr int kLessonPopupTag = 5;
    static constexpr int kWellDoneTag = 6;
    static constexpr int kCompleteTag = 7;
    static constexpr int kDialogZ = 255;
    // Blocks carry their BlockValue as tag, at most this.
    static constexpr int kMaxBlockTag = 4095;

    static TutorialPuzzle* create(IngameTutorial* owner);

    virtual bool initWithOwner(IngameTutorial* owner);
    void dialogDidSelect(int tag, int result) override;
    void dialogDidDismiss(int tag, int result) override;
    virtual void showGuideForBlock(TutorialBlock* block);
    virtual void clearGuideMarks();
    virtual void checkHintButtonEnable();
    // Back to the first step of the game lesson.
    virtual void restartLesson();

    void popupDidDismiss(int tag, int result) override;
    void popupOnTap(int tag, int result) override;
    void popupWillDismiss(int tag, int result) override;

    // Runs the current step, or holds it while the tutorial is paused.
    void tutorialInStep();
    // Runs the held step once the tutorial is no longer paused.
    void resumeTutorial();
    // Advances, then runs the next step after the advance's delay.
    void scheduleNextStep();
    void setUpGameLessonBoard();
    void setUpHintLessonBoard();
    void displayArrowFromStep(int moveCode);
    // The pulsing marks that point at the move counter while the challenge rule is told.
    void markMovesCounter(bool on);
    void showStepGuide(int moveCode);

    // The tutorial block whose left/top end is on the cell, or null.
    TutorialBlock* findBlockAt(int column, int row) const;

    int getMode() const { return mode_; }
    int getStep() const { return step_; }
    int getSub() const { return sub_; }
    bool isPaused() const { return paused_; }
    int getGuideMarkCount() const { return guideMarkCount_; }
    TutorialBlock* getStepBlock() const { return stepBlock_; }
    MessagePopup* getLessonPopup() const { return lessonPopup_; }
    IngameTutorial* getTutorial() const { return tutorial_; }

protected:
    TutorialPuzzle() = default;
    ~TutorialPuzzle() override;

private:
    void runGameStep();
    void runHintStep();
    void runCompletion();
    void tutorialUpdater(float delta);
    void buildBoard(const std::vector<int>& values, bool visible);
    void showBlockAt(int column, int row);
    void showLessonPopup(const std::string& title, const std::vector<std::string>& pages,
                         int side, bool modal);
    // Takes the lesson popup away without hearing from it again.
    void dropLessonPopup();
    void markGoalBlock(bool on);
    void removeOwnerChild(int tag);
    void showGuideMarks(TutorialBlock* block, int direction, int distance);
    // Event "Tutorial <mode> <what>" with one parameter.
    void logStepEvent(const char* format, const char* key, const char* value) const;
    std::string text(const char* key, const char* fallback) const;

    bool paused_ = false;
    int mode_ = 0;
    int step_ = 0;
    int sub_ = 0;
    TutorialBlock* stepBlock_ = nullptr;  // weak: a child
    IngameTutorial* tutorial_ = nullptr;  // weak: the owner layer outlives its puzzle node
    MessagePopup* lessonPopup_ = nullptr;  // weak: a child of the owner while shown
};
