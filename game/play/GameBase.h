#pragma once

#include "game/ui/PVLayer.h"

#include <memory>

class Board;
class Puzzle;

// The play layer that blocks and the puzzle node talk to: it owns the board and the puzzle
// node. Normal play, the tutorial and the theme preview are its kinds.
class GameBase : public PVLayer {
public:
    // Loads the current puzzle and resets the screen for it.
    virtual void setUpPuzzle() = 0;
    // Shows the move counter.
    virtual void updateMovesLabel() = 0;
    // Switches the buttons and the blocks on or off.
    virtual void setPlayEnabled(bool on) = 0;
    virtual void emptyHook() {}
    // Ends the play-time measurement.
    virtual void stopTimer() = 0;
    // Runs once the goal block has left the board.
    virtual void onPuzzleSolved() = 0;
    virtual void slideToNextPuzzle() = 0;
    // Creates the puzzle node and stores it in puzzle_.
    virtual void createPuzzleNode() = 0;
    // The hint's search has answered: with a move to show, or with none (nothing was shown,
    // so nothing may be charged for it).
    virtual void hintDidFinish(bool hasMove) { (void)hasMove; }

    bool init() override;
    // The layer's input, then every block's touch input with it.
    void setActive(bool on) override;

    Board* getBoard() const { return board_.get(); }
    Puzzle* getPuzzle() const { return puzzle_; }
    // Moves made in the current attempt (raised by the blocks, lowered by undo).
    int getMoves() const { return moves_; }
    void setMoves(int moves) { moves_ = moves; }
    // The moves as the screen shows them and the record keeps them: counting stops at the
    // largest record a progress file may hold, so no solve can store one that the next start
    // would take for damage. Undo still walks back the real moves.
    int getCountedMoves() const;

protected:
    GameBase();
    ~GameBase() override;

    std::unique_ptr<Board> board_;  // owned
    Puzzle* puzzle_ = nullptr;      // weak: a child of this layer
    int moves_ = 0;
};
