#pragma once

#include "engine/scene/Node.h"
#include "game/puzzle/BasicSolver.h"
#include "game/ui/PVPopup.h"

#include <string>
#include <vector>

struct sqlite3;
class Block;
class GameBase;

// The node that holds one puzzle on the board: it loads the puzzle's blocks, keeps the undo
// list, restarts, and runs the hint (solve, then show one move at a time).
class Puzzle : public engine::Node, public BasicSolverDelegate, public PVPopupDelegate {
public:
    // Tags of the nodes the puzzle puts into its owner layer.
    static constexpr int kHintMarkTag = 8192;   // and kHintMarkTag + 1
    static constexpr int kExitMarkTag = 20481;
    static constexpr int kWaitingDialogTag = 20482;
    static constexpr int kGuideMarkTag = 0x4000;  // + i, tutorial only
    static constexpr int kHintPopupTag = 0x1102;
    static constexpr int kFirstBlockTag = 2000;  // + load order

    virtual void undoMove();
    virtual void showHintMarks(Block* block);
    virtual void setBlocksTouchEnabled(bool on);
    void solverDidFinish(BasicSolver* solver) override;
    void popupDidDismiss(int tag, int result) override;
    void popupOnTap(int tag, int result) override;
    void popupWillDismiss(int tag, int result) override;

    bool initWithOwner(GameBase* owner);
    // Replaces nothing itself: the caller has removed the previous blocks. False (and no
    // blocks) when the puzzle is not in the database or its records do not make a board.
    bool loadPuzzle(int puzzle, int pack, int blockSet, bool daily);
    // The puzzle shown by the theme preview: the profile's puzzle of its mode, so a fixed-block
    // puzzle (daily) comes from the fixed-block table like in play.
    bool loadPreviewPuzzle(int puzzle, int pack, int blockSet, bool preview, bool daily = false);
    void addBlock(Block* block);
    void resetBlocks();
    std::string makeBoardString();

    void requestHint();
    void showHintMove(int moveCode);
    void setHintMove(int moveCode, int tag);
    void nextHintMove();
    void clearHint();
    void removeHintMarks();
    void addExitMarks(float startColumn, float startRow);

    // Kept by the blocks.
    void addUndoEntry(const std::string& entry) { undoList_.push_back(entry); }
    void addHintTrace(const std::string& entry) { hintTrace_.push_back(entry); }

    bool isSolved() const { return solved_; }
    void setSolved(bool solved) { solved_ = solved; }
    GameBase* getOwner() const { return owner_; }
    int getPuzzleNumber() const { return puzzleNumber_; }
    int getPackNumber() const { return packNumber_; }
    bool isPreview() const { return preview_; }
    int getPuzzleType() const { return puzzleType_; }
    int getBlockCount() const { return blockCount_; }
    size_t getUndoCount() const { return undoList_.size(); }
    const std::vector<std::string>& getUndoList() const { return undoList_; }
    const std::vector<std::string>& getHintTrace() const { return hintTrace_; }
    bool isHintActive() const { return hintActive_; }
    void setHintActive(bool active) { hintActive_ = active; }
    bool isSolving() const { return solving_; }
    int getHintMove() const { return hintMove_; }
    int getHintTag() const { return hintTag_; }
    BasicSolver* getSolver() const { return solver_; }

protected:
    Puzzle() = default;
    ~Puzzle() override;

    // The block child tagged tag, or null.
    Block* blockWithTag(int tag) const;
    // Locks every block but the one tagged tag and points its arrow at the move's target.
    Block* aimHint(int moveCode, int tag);
    void dismissWaitingDialog();

    bool solved_ = false;
    GameBase* owner_ = nullptr;  // weak: the play layer outlives its puzzle node
    sqlite3* database_ = nullptr;  // weak: owned by the global state
    int puzzleNumber_ = 0;
    int packNumber_ = 0;
    bool preview_ = false;
    int puzzleType_ = 0;
    std::pair<float, float> exitCell_{0.0f, 0.0f};
    int blockCount_ = 0;
    std::vector<std::string> undoList_;  // oldest first
    std::vector<std::string> hintTrace_;  // moves made while the current hint is shown
    BasicSolver* solver_ = nullptr;  // retained
    int hintMove_ = 0;
    int hintIndex_ = 0;  // into the solver's result, which lists the last move first
    bool hintActive_ = false;
    bool solving_ = false;
    int hintTag_ = 0;
    int guideMarkCount_ = 0;
};

// The puzzle node of normal play and the theme preview: also clears the tutorial's guide marks.
class GuidePuzzle : public Puzzle {
public:
    static GuidePuzzle* create(GameBase* owner);

    void undoMove() override;
    void showHintMarks(Block* block) override;
    void removeGuideMarks();
    void setGuideMarkCount(int count) { guideMarkCount_ = count; }

protected:
    GuidePuzzle() = default;
};
