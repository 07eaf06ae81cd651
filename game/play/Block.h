#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Vec2.h"
#include "engine/scene/Sprite.h"
#include "game/play/Achievements.h"
#include "game/puzzle/Board.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class GameBase;

// One block on the board: a sprite the player drags along its axis. A drag ends as at most
// one move, snapped to the nearest cell; the goal block also finds the exit and slides out.
class Block : public engine::Sprite, public BoardBlock {
public:
    // The achievement every counted move checks for.
    static constexpr double kMoveTheWorldMoves = achievements::kMoveTheWorldMoves;
    // Tag of the hint arrow: kHintArrowTag + direction.
    static constexpr int kHintArrowTag = 4096;

    // Null when the block's frame is missing from the sprite-frame cache.
    static Block* create(GameBase* owner, int blockValue, int blockSet);

    virtual bool initWithBlock(GameBase* owner, int blockValue, int blockSet);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    // Hooks for the tutorial's blocks: after each drag step, after a counted move, after a drag
    // that ended on its start cell.
    virtual void didDrag() {}
    virtual void didMove() {}
    virtual void didNotMove() {}
    virtual void updateOverlay();
    // The release: snap, count, slide out when solved.
    virtual void onMoveFinished();
    virtual void countMove();

    void onEnter() override;
    void onExit() override;

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    bool containsTouch(engine::Touch* touch) const;
    // Back to the puzzle's start cell, written onto the (cleared) board.
    void resetToStart();
    // Straight to a cell (undo), with the hint check when this block carries the hint.
    void moveToCell(int column, int row);
    void showHintGuide(int direction);
    void layoutOverlays();
    // How far from the block's centre, along the direction, the hint arrow starts: beside the
    // goal block's ring, at the centre of every other block.
    float hintArrowLead(int direction, const engine::Size& arrow) const;

    // The block's centre in the puzzle node for its cell, and for its hint target.
    engine::Vec2 getCellPosition() const;
    engine::Vec2 getHintTargetPosition() const;

    // BoardBlock
    float getColumn() const override { return column_; }
    float getRow() const override { return row_; }
    int getLength() const override { return length_; }
    bool isGoal() const override { return goal_ != 0; }
    bool isHorizontal() const override { return horizontal_ != 0; }
    void setColumn(int column) override { column_ = static_cast<float>(column); }
    void setRow(int row) override { row_ = static_cast<float>(row); }

    bool isFixed() const { return fixed_; }
    bool isDragging() const { return dragging_; }
    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    float getStartColumn() const { return startColumn_; }
    float getStartRow() const { return startRow_; }
    int getShownHorizontal() const { return shownHorizontal_; }
    int getPuzzleType() const { return puzzleType_; }
    void setHintTarget(float column, float row)
    {
        hintColumn_ = column;
        hintRow_ = row;
    }
    float getHintColumn() const { return hintColumn_; }
    float getHintRow() const { return hintRow_; }
    int getHintDirection() const { return hintDirection_; }
    const engine::Rect& getTouchRect() const { return touchRect_; }

protected:
    Block() = default;
    ~Block() override;

    // The centre of the block with its left/top end on the cell.
    engine::Vec2 positionForCell(float column, float row) const;
    // The cell the block's current position is nearest to along its axis.
    int nearestCell() const;
    // After a counted move or an undo of the hinted block: clear or turn the arrow.
    void checkHint();

    GameBase* owner_ = nullptr;  // weak: the play layer outlives its blocks
    Board* board_ = nullptr;     // weak: owned by the play layer
    bool fixed_ = false;
    bool dragging_ = false;
    engine::Vec2 touchStart_;  // world points
    engine::Vec2 dragOffset_;  // position minus touchStart_
    float column_ = 0.0f;
    float row_ = 0.0f;
    float startColumn_ = 0.0f;
    float startRow_ = 0.0f;
    int horizontal_ = 0;
    int shownHorizontal_ = 0;
    int goal_ = 0;
    int length_ = 0;
    int puzzleType_ = 0;
    float hintColumn_ = 0.0f;
    float hintRow_ = 0.0f;
    int hintDirection_ = 0;
    engine::Rect touchRect_;  // anchor-relative points
    bool touchEnabled_ = false;
    bool locked_ = false;
};
