#pragma once

#include "game/ui/BaseDialog.h"

#include <string>

namespace engine {
class Ref;
}

// The result of a challenge or fixed-block solve: the stars' title, the move counts, the hint
// the solve earned, and three buttons: the puzzle list, the next puzzle, try again.
class PuzzleSolvedDialog : public BaseDialog {
public:
    static constexpr int kMenuButtonTag = 0;
    static constexpr int kNextButtonTag = 1;
    static constexpr int kRetryButtonTag = 2;

    static PuzzleSolvedDialog* create(int moves, int minimumMoves, int previousRecord, int stars,
                                      bool hintUsed);
    // hintAwarded: the solved handling gave a hint point for this result, which the dialog
    // shows (it gives nothing itself).
    static PuzzleSolvedDialog* createWithFlag(int moves, int minimumMoves, int previousRecord,
                                              int stars, bool hintUsed, bool lastDailyPuzzle,
                                              bool hintAwarded = false);

    bool layout(int moves, int minimumMoves, int previousRecord, int stars, bool hintUsed,
                bool lastDailyPuzzle, bool hintAwarded);
    void createButtons();
    void menuButtonDidPress(engine::Ref* sender);
    void nextButtonDidPress(engine::Ref* sender);
    void retryButtonDidPress(engine::Ref* sender);
    void onKeyBack() override;
    std::string getDialogName() const override { return "PUZZLESOLVEDDIALOG"; }

    bool isLastDailyPuzzle() const { return lastDailyPuzzle_; }
    bool showsHintAward() const { return hintAwarded_; }

protected:
    PuzzleSolvedDialog() = default;
    ~PuzzleSolvedDialog() override = default;

    void layoutButtons(float y);

private:
    bool lastDailyPuzzle_ = false;
    bool hintAwarded_ = false;
    // Panel height of the bottom of the lowest text row the dialog can have (the hint award's),
    // which the buttons must stay under.
    float lowestTextBottom_ = 0.0f;
};
