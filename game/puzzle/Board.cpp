/*
 * Keeps a width-by-height grid of occupancy codes, one byte per cell at column + width * row, for
 * blocks that slide along one axis. After create sizes the grid, placeBlock stamps each block's
 * cells. moveBlock shifts a block's cells and stores its new cell back into the block.
 * getMoveRange turns the empty cells on either side of a block into distances in points, using the
 * cell size from setContentSize. Cells outside the grid are skipped when written and read as
 * empty.
 */
#include "game/puzzle/Board.h"

#include <cstddef>
#include <new>

Board* Board::create(int width, int height)
{
    // The nothrow new gives null instead of throwing, and a board whose size is refused is
    // deleted, so the caller gets either a sized board or null.
    auto* board = new (std::nothrow) Board();
    if (board != nullptr && board->initWithSize(width, height)) {
        return board;
    }
    delete board;
    return nullptr;
}

Board::~Board() = default;

bool Board::initWithSize(int width, int height)
{
    // A zero or negative side is refused before anything changes, so the board keeps its previous
    // grid.
    if (width <= 0 || height <= 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    // Every cell starts empty; the product is taken in size_t so large sides do not overflow int.
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kCellEmpty);
    dragging_ = false;
    return true;
}

void Board::setContentSize(const engine::Size& size)
{
    contentSize_ = size;
    // Needs initWithSize first because the share divides by the grid size: 300 points over 6
    // columns gives 50-point cells.
    cellWidth_ = size.width / static_cast<float>(width_);
    cellHeight_ = size.height / static_cast<float>(height_);
}

void Board::clear()
{
    // Grid size and cell size stay; only the codes go back to empty.
    cells_.assign(cells_.size(), kCellEmpty);
}

bool Board::inGrid(int column, int row) const
{
    return column >= 0 && column < width_ && row >= 0 && row < height_;
}

unsigned char* Board::cellAt(int column, int row)
{
    // Blocks are checked when a puzzle loads; a stray cell is dropped rather than written
    // past the grid.
    if (!inGrid(column, row)) {
        return nullptr;
    }
    // Row-major: on a 6-wide grid, cell (2, 3) is index 2 + 6 * 3 = 20.
    return &cells_[static_cast<std::size_t>(column + width_ * row)];
}

unsigned char Board::getCell(int column, int row) const
{
    return inGrid(column, row) ? cells_[static_cast<std::size_t>(column + width_ * row)] : kCellEmpty;
}

namespace {

unsigned char codeOf(const BoardBlock& block)
{
    // Goal is tested first because a goal block is also horizontal and would otherwise get a
    // horizontal code.
    if (block.isGoal()) {
        return Board::kCellGoal;
    }
    if (block.isHorizontal()) {
        return block.getLength() == 2 ? Board::kCellHorizontal2 : Board::kCellHorizontalOther;
    }
    // Any vertical length other than 2 gets kCellVerticalOther, which also covers a length-1
    // block.
    return block.getLength() == 2 ? Board::kCellVertical2 : Board::kCellVerticalOther;
}

}  // namespace

void Board::placeBlock(const BoardBlock& block)
{
    const unsigned char code = codeOf(block);
    // The block's float cell is truncated to a whole cell.
    const int column = static_cast<int>(block.getColumn());
    const int row = static_cast<int>(block.getRow());
    for (int i = 0; i < block.getLength(); ++i) {
        unsigned char* cell =
            block.isHorizontal() ? cellAt(column + i, row) : cellAt(column, row + i);
        if (cell != nullptr) {
            *cell = code;
        }
    }
}

void Board::moveBlock(BoardBlock& block, int column, int row)
{
    const bool horizontal = block.isHorizontal();
    // fixedLine is the row a horizontal block stays on, or the column a vertical one stays on;
    // from and to are positions along the axis, so the other coordinate passed in is ignored.
    const int fixedLine = static_cast<int>(horizontal ? block.getRow() : block.getColumn());
    const int from = static_cast<int>(horizontal ? block.getColumn() : block.getRow());
    const int to = horizontal ? column : row;
    // The same cell would empty the block's cells; nothing is to be done.
    if (from == to) {
        return;
    }
    const int length = block.getLength();
    // Walk from the far end when moving forward so that overlapping cells come out right.
    for (int k = 0; k < length; ++k) {
        // Example: a length-2 block moving from 1 to 2 copies cell 2 to 3 first, then 1 to 2;
        // starting with cell 1 would overwrite cell 2 before it was copied. A backward move walks
        // from the near end for the same reason.
        const int i = from < to ? length - 1 - k : k;
        unsigned char* source =
            horizontal ? cellAt(from + i, fixedLine) : cellAt(fixedLine, from + i);
        unsigned char* target = horizontal ? cellAt(to + i, fixedLine) : cellAt(fixedLine, to + i);
        const unsigned char code = source != nullptr ? *source : kCellEmpty;
        if (target != nullptr) {
            *target = code;
        }
        // The source is emptied after its copy, and a later step refills it when it is also a
        // target.
        if (source != nullptr) {
            *source = kCellEmpty;
        }
    }
    if (horizontal) {
        block.setColumn(to);
    } else {
        block.setRow(to);
    }
}

std::pair<float, float> Board::getMoveRange(const BoardBlock& block) const
{
    float before = 0.0f;
    float after = 0.0f;
    const int column = static_cast<int>(block.getColumn());
    const int row = static_cast<int>(block.getRow());
    const int length = block.getLength();
    if (block.isHorizontal()) {
        // Counts empty cells outward from the block until a taken cell or the grid edge. Example:
        // a horizontal length-2 block at column 2, with columns 0 and 1 empty and column 4 taken,
        // gives before = 2 * cellWidth_ and after = 0.
        for (int c = column - 1; c >= 0 && getCell(c, row) == kCellEmpty; --c) {
            before += cellWidth_;
        }
        for (int c = column + length; c < width_ && getCell(c, row) == kCellEmpty; ++c) {
            after += cellWidth_;
        }
    } else {
        for (int r = row - 1; r >= 0 && getCell(column, r) == kCellEmpty; --r) {
            before += cellHeight_;
        }
        for (int r = row + length; r < height_ && getCell(column, r) == kCellEmpty; ++r) {
            after += cellHeight_;
        }
    }
    return {before, after};
}
