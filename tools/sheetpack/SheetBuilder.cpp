#include "tools/sheetpack/SheetBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace tools {

namespace {

constexpr int kMinPageSide = 8;  // pixels; smaller pages only cost GL round-ups
constexpr int kSheetFormat = 2;

struct PageSize {
    int width;
    int height;
};

int log2Of(int value)
{
    int bits = 0;
    while ((1 << bits) < value) {
        ++bits;
    }
    return bits;
}

// Every power-of-two page up to maxSide, smallest area first, squarer first, wider first.
std::vector<PageSize> candidatePages(int maxSide)
{
    std::vector<PageSize> pages;
    for (int w = kMinPageSide; w <= maxSide; w *= 2) {
        for (int h = kMinPageSide; h <= maxSide; h *= 2) {
            pages.push_back({w, h});
        }
    }
    std::sort(pages.begin(), pages.end(), [](const PageSize& a, const PageSize& b) {
        const long long areaA = static_cast<long long>(a.width) * a.height;
        const long long areaB = static_cast<long long>(b.width) * b.height;
        if (areaA != areaB) {
            return areaA < areaB;
        }
        const int skewA = std::abs(log2Of(a.width) - log2Of(a.height));
        const int skewB = std::abs(log2Of(b.width) - log2Of(b.height));
        if (skewA != skewB) {
            return skewA < skewB;
        }
        return a.width > b.width;
    });
    return pages;
}

bool tryPage(const PageSize& page, std::vector<SheetFrame>* frames)
{
    MaxRectsPacker packer(page.width, page.height);
    for (SheetFrame& frame : *frames) {
        PackRect cell;
        if (!packer.insert(frame.image.width + kFrameGap, frame.image.height + kFrameGap, &cell)) {
            return false;
        }
        frame.rect = {cell.x + kFrameGap / 2, cell.y + kFrameGap / 2, frame.image.width,
                      frame.image.height};
    }
    return true;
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
    for (const SheetFrame& frame : frames) {
        area += static_cast<long long>(frame.image.width + kFrameGap) *
                (frame.image.height + kFrameGap);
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
    for (const PageSize& page : candidatePages(maxSide)) {
        if (static_cast<long long>(page.width) * page.height < area || !tryPage(page, &frames)) {
            continue;
        }
        sheet->page.resize(page.width, page.height);
        for (const SheetFrame& frame : frames) {
            drawExtruded(frame, &sheet->page);
        }
        std::sort(frames.begin(), frames.end(),
                  [](const SheetFrame& a, const SheetFrame& b) { return a.name < b.name; });
        sheet->frames = std::move(frames);
        return true;
    }
    *error = "the frames do not fit in one " + std::to_string(maxSide) + "x" +
             std::to_string(maxSide) + " page; split the sheet";
    return false;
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
