/*
 * Paints one puzzle thumbnail into its slot of a sheet. It draws a rounded frame, then the empty
 * board with faint grid lines, then each block as a darker rounded ring around its face, and
 * finally an exit marker beside the goal row. Every shape goes through fill, which writes opaque
 * pixels.
 */
#include "tools/thumbnails/ThumbnailPainter.h"

#include <algorithm>

namespace tools {

namespace {

using thumb::Rgb;

constexpr int kCorner = 2;  // pixels cut off each corner of a rounded shape

// Skips pixels whose distances to the nearest vertical and horizontal edges add up to less than
// corner. With corner 2, pixels (0,0), (1,0) and (0,1) of each corner stay untouched. Nothing is
// clipped to the image, so the rectangle must lie inside it.
void fill(Image* image, int x0, int y0, int w, int h, Rgb colour, int corner = 0)
{
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const int dx = std::min(x - x0, x0 + w - 1 - x);
            const int dy = std::min(y - y0, y0 + h - 1 - y);
            if (dx + dy < corner) {
                continue;
            }
            std::uint8_t* p = image->pixel(x, y);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = 255;
        }
    }
}

// Darkens each channel with integer arithmetic; for example, 233 at 8% gives 233 * 92 / 100 = 214.
// The percent is expected to be within 0 to 100.
Rgb shade(Rgb c, int percent)
{
    return {static_cast<std::uint8_t>(c.r * (100 - percent) / 100),
            static_cast<std::uint8_t>(c.g * (100 - percent) / 100),
            static_cast<std::uint8_t>(c.b * (100 - percent) / 100)};
}

}  // namespace

void paintThumbnail(const std::vector<boardcodes::BlockSpec>& blocks, ExitSide exit, int left,
                    int top, Image* sheet)
{
    using namespace thumb;
    const int side = kCellPixels - 2 * kFrameInset;
    fill(sheet, left + kFrameInset, top + kFrameInset, side, side, kFrame, kCorner + 1);
    const int boardLeft = left + kBoardOrigin;
    const int boardTop = top + kBoardOrigin;
    const int boardSide = boardcodes::kBoardSize * kBoardCell;
    fill(sheet, boardLeft, boardTop, boardSide, boardSide, kEmpty);
    for (int i = 1; i < boardcodes::kBoardSize; ++i) {
        fill(sheet, boardLeft + i * kBoardCell, boardTop, 1, boardSide, shade(kEmpty, 8));
        fill(sheet, boardLeft, boardTop + i * kBoardCell, boardSide, 1, shade(kEmpty, 8));
    }
    int goalRow = -1;
    for (const boardcodes::BlockSpec& block : blocks) {
        const bool horizontal = block.horizontal != 0;
        const int w = (horizontal ? block.length : 1) * kBoardCell;
        const int h = (horizontal ? 1 : block.length) * kBoardCell;
        // A one-cell block is drawn as fixed even if it is flagged as the goal.
        const Rgb colour = block.length == 1 ? kFixed : block.goal ? kGoal : kBlock;
        const int x = boardLeft + block.column * kBoardCell;
        const int y = boardTop + block.row * kBoardCell;
        // The face is inset one pixel more than the ring and has a smaller corner cut, which
        // leaves a one-pixel darker outline.
        fill(sheet, x + 1, y + 1, w - 2, h - 2, shade(colour, 40), kCorner);
        fill(sheet, x + 2, y + 2, w - 4, h - 4, colour, kCorner - 1);
        if (block.goal) {
            goalRow = block.row;
        }
    }
    // The marker is drawn only when a goal block exists. It spans the gap between board and frame:
    // 5 - 1 - 2 = 2 pixels wide and 13 - 4 = 9 high.
    if (goalRow >= 0 && exit != ExitSide::None) {
        const int y = boardTop + goalRow * kBoardCell + 2;
        const int x = exit == ExitSide::Right ? boardLeft + boardSide + 1 : left + kFrameInset + 1;
        fill(sheet, x, y, kBoardOrigin - kFrameInset - 2, kBoardCell - 4, kExit);
    }
}

}  // namespace tools
