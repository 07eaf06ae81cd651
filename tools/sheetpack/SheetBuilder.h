#pragma once

#include "tools/assetcommon/PlistWriter.h"
#include "tools/assetcommon/PngImage.h"
#include "tools/sheetpack/MaxRectsPacker.h"

#include <string>
#include <vector>

namespace tools {

// Pixels between two frames of a page. Each frame repeats its edge pixels into its half of
// the gap (and into the page border), so linear filtering at a frame's edge never reads a
// neighbour.
constexpr int kFrameGap = 2;

struct SheetFrame {
    std::string name;
    Image image;
    PackRect rect;  // where the picture lies in the page, in pixels; set by packSheet
};

struct Sheet {
    Image page;
    std::vector<SheetFrame> frames;  // sorted by name
};

// Packs the frames into one page of the smallest area found (neither side above maxSide),
// cut to the frames: its right and bottom edges are those of the outermost frames' gaps.
// False with a reason when they do not fit.
bool packSheet(std::vector<SheetFrame> frames, int maxSide, Sheet* sheet, std::string* error);

// The sheet's property list in sheet format 2, naming its page as textureFileName.
PlistValue sheetPlist(const Sheet& sheet, const std::string& textureFileName);

}  // namespace tools
