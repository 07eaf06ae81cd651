#pragma once

#include "engine/foundation/Size.h"

#include <utility>
#include <vector>

// What the board needs of a block: its cell, shape and a way to store a new cell. The play
// layer's blocks implement it; tests use a plain one.
class BoardBlock {
public:
    virtual ~BoardBlock() = default;

    virtual float getColumn() const = 0;  // whole cells, left end
    virtual float getRow() const = 0;     // whole cells, top end
    virtual int getLength() const = 0;    // 1, 2 or 3 cells
    virtual bool isGoal() const = 0;
    virtual bool isHorizontal() const = 0;
    virtual void setColumn(int column) = 0;
    virtual void setRow(int row) = 0;
};

// The occupancy grid that decides how far a block may slide. Only empty versus occupied is
// read back; the codes say what kind of block covers a cell.
class Board {
public:
    // Occupancy codes.
    static constexpr unsigned char kCellEmpty = 0;
    static constexpr unsigned char kCellVertical2 = 1;
    static constexpr unsigned char kCellVerticalOther = 2;  // length 3, and the fixed block
    static constexpr unsigned char kCellHorizontal2 = 3;
    static constexpr unsigned char kCellHorizontalOther = 4;
    static constexpr unsigned char kCellGoal = 5;

    static Board* create(int width, int height);
    virtual ~Board();

    bool initWithSize(int width, int height);

    // The board area in points; a cell is an even share of it.
    void setContentSize(const engine::Size& size);
    const engine::Size& getContentSize() const { return contentSize_; }
    float getCellWidth() const { return cellWidth_; }
    float getCellHeight() const { return cellHeight_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // A block is being dragged (UI state the play layers consult for the back key).
    void setDragging(bool dragging) { dragging_ = dragging; }
    bool isDragging() const { return dragging_; }

    void clear();
    void placeBlock(const BoardBlock& block);
    // Moves the block's cells to the new cell along its axis and stores the new cell in the
    // block. Moving to the cell it already has changes nothing.
    void moveBlock(BoardBlock& block, int column, int row);
    // Free distance in points toward smaller (first) and larger (second) coordinates.
    std::pair<float, float> getMoveRange(const BoardBlock& block) const;

    // The code of a cell; empty outside the grid.
    unsigned char getCell(int column, int row) const;

protected:
    Board() = default;

private:
    bool inGrid(int column, int row) const;
    unsigned char* cellAt(int column, int row);

    int width_ = 0;   // columns
    int height_ = 0;  // rows
    float cellWidth_ = 0.0f;   // points
    float cellHeight_ = 0.0f;  // points
    bool dragging_ = false;
    engine::Size contentSize_;  // points
    std::vector<unsigned char> cells_;  // column + width * row
};
