#pragma once

#include "game/puzzle/BoardCodes.h"
#include "tools/assetcommon/PngImage.h"

#include <cstdint>
#include <vector>

namespace tools {

// One thumbnail: the 6 x 6 board drawn small, in pixels of its 880 x 880 sheet (44 points at
// 2x, or 22 points drawn twice as large at 4x, so one sheet serves both folders).
namespace thumb {
constexpr int kCellPixels = 88;      // one thumbnail
constexpr int kPerRow = 10;          // thumbnails per sheet row and column
constexpr int kPerSheet = kPerRow * kPerRow;
constexpr int kSheetPixels = kCellPixels * kPerRow;
constexpr int kBoardOrigin = 5;      // pixels from the thumbnail's corner to the first cell
constexpr int kBoardCell = 13;       // pixels per board cell
constexpr int kFrameInset = 1;       // the frame's margin inside the thumbnail

struct Rgb {
    std::uint8_t r, g, b;
};
// What a board cell shows; the colours are chosen far apart so a reader can tell them back.
constexpr Rgb kFrame = {0x8B, 0x5A, 0x2B};
constexpr Rgb kEmpty = {0xE9, 0xD3, 0xB0};
constexpr Rgb kBlock = {0xFF, 0xF7, 0xE8};
constexpr Rgb kGoal = {0xD6, 0x45, 0x41};
constexpr Rgb kFixed = {0x30, 0x30, 0x30};
constexpr Rgb kExit = {0xF5, 0xB7, 0x00};
}  // namespace thumb

// The side of the board the goal block leaves by.
enum class ExitSide { Right, Left, None };

// Draws the blocks (already in their shown cells) into the thumbnail slot whose top-left
// pixel is (left, top) of the sheet.
void paintThumbnail(const std::vector<boardcodes::BlockSpec>& blocks, ExitSide exit, int left,
                    int top, Image* sheet);

}  // namespace tools
