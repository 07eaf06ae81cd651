#include "tools/sheetpack/SheetBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace tools {

namespace {

constexpr int kSheetFormat = 2;

// Page widths tried, in pixels apart. The page is cut to its frames afterwards, so a coarser
// step costs little area and keeps the search short.
constexpr int kWidthStep = 8;

struct Layout {
    int width = 0;   // the page, cut to the frames' cells
    int height = 0;
    std::vector<PackRect> cells;  // one per frame, in the frames' order
};

// Packs every frame's cell into a page pageWidth wide and maxHeight high; false when one does
// not fit. The layout's size is what the cells really use.
bool tryPage(const std::vector<SheetFrame>& frames, int pageWidth, int maxHeight,
             MaxRectsPacker::Rule rule, Layout* layout)
{
    MaxRectsPacker packer(pageWidth, maxHeight, rule);
    layout->width = layout->height = 0;
    layout->cells.clear();
    for (const SheetFrame& frame : frames) {
        PackRect cell;
        if (!packer.insert(frame.image.width + kFrameGap, frame.image.height + kFrameGap, &cell)) {
            return false;
        }
        layout->width = std::max(layout->width, cell.x + cell.width);
        layout->height = std::max(layout->height, cell.y + cell.height);
        layout->cells.push_back(cell);
    }
    return true;
}

// Smaller area first, then the squarer page, then the wider one.
bool betterLayout(const Layout& a, const Layout& b)
{
    const long long areaA = static_cast<long long>(a.width) * a.height;
    const long long areaB = static_cast<long long>(b.width) * b.height;
    if (areaA != areaB) {
        return areaA < areaB;
    }
    const int skewA = std::abs(a.width - a.height);
    const int skewB = std::abs(b.width - b.height);
    if (skewA != skewB) {
        return skewA < skewB;
    }
    return a.width > b.width;
}

void drawExtruded(const SheetFrame& frame, Image* page)
{
    const int border = kFrameGap / 2;
    const Image& src = frame.image;
    for (int y = -border; y < src.height + border; ++y) {
        const int sy = std::clamp(y, 0, src.height - 1);
        for (int x = -border; x < src.width + border; ++x) {
            const int sx = std::clamp(x, 0, src.width - 1);
            const std::uint8_t* from = src.pixel(sx, sy);
            std::copy(from, from + 4, page->pixel(frame.rect.x + x, frame.rect.y + y));
        }
    }
}

std::string sizeText(int width, int height)
{
    return "{" + std::to_string(width) + "," + std::to_string(height) + "}";
}

}  // namespace

bool packSheet(std::vector<SheetFrame> frames, int maxSide, Sheet* sheet, std::string* error)
{
    long long area = 0;
    int widest = 1;
    for (const SheetFrame& frame : frames) {
        area += static_cast<long long>(frame.image.width + kFrameGap) *
                (frame.image.height + kFrameGap);
        widest = std::max(widest, frame.image.width + kFrameGap);
    }
    // Tall and wide first, name last: the order alone decides the layout.
    std::sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) {
        if (a.image.height != b.image.height) {
            return a.image.height > b.image.height;
        }
        if (a.image.width != b.image.width) {
            return a.image.width > b.image.width;
        }
        return a.name < b.name;
    });
    // Pages of any size: sheets are never mipmapped or repeated, so textures need not be powers
    // of two, and every pixel left over would still be decoded and uploaded at start-up.
    // Each width is packed into the tallest page allowed; the shortest result wins.
    Layout best;
    Layout layout;
    bool found = false;
    const int narrowest = static_cast<int>(std::max<long long>(widest, area / maxSide));
    for (int width = narrowest; width <= maxSide + kWidthStep - 1; width += kWidthStep) {
        const int pageWidth = std::min(width, maxSide);
        for (const auto rule :
             {MaxRectsPacker::Rule::BottomLeft, MaxRectsPacker::Rule::BestShortSideFit}) {
            if (tryPage(frames, pageWidth, maxSide, rule, &layout) &&
                (!found || betterLayout(layout, best))) {
                std::swap(best, layout);
                found = true;
            }
        }
    }
    if (!found) {
        *error = "the frames do not fit in one " + std::to_string(maxSide) + "x" +
                 std::to_string(maxSide) + " page; split the sheet";
        return false;
    }
    sheet->page.resize(best.width, best.height);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const PackRect& cell = best.cells[i];
        frames[i].rect = {cell.x + kFrameGap / 2, cell.y + kFrameGap / 2, frames[i].image.width,
                          frames[i].image.height};
        drawExtruded(frames[i], &sheet->page);
    }
    std::sort(frames.begin(), frames.end(),
              [](const SheetFrame& a, const SheetFrame& b) { return a.name < b.name; });
    sheet->frames = std::move(frames);
    return true;
}

PlistValue sheetPlist(const Sheet& sheet, const std::string& textureFileName)
{
    PlistValue root = PlistValue::dictionary();
    PlistValue& frames = root["frames"] = PlistValue::dictionary();
    for (const SheetFrame& frame : sheet.frames) {
        PlistValue& entry = frames[frame.name] = PlistValue::dictionary();
        entry["frame"] = PlistValue::string("{{" + std::to_string(frame.rect.x) + "," +
                                            std::to_string(frame.rect.y) + "}," +
                                            sizeText(frame.rect.width, frame.rect.height) + "}");
        entry["offset"] = PlistValue::string("{0,0}");
        entry["rotated"] = PlistValue::boolean(false);
        entry["sourceSize"] = PlistValue::string(sizeText(frame.rect.width, frame.rect.height));
    }
    PlistValue& metadata = root["metadata"] = PlistValue::dictionary();
    metadata["format"] = PlistValue::integer(kSheetFormat);
    metadata["size"] = PlistValue::string(sizeText(sheet.page.width, sheet.page.height));
    metadata["textureFileName"] = PlistValue::string(textureFileName);
    return root;
}

}  // namespace tools
