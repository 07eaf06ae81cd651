/*
 * Checks the sprite-sheet packer in two ways: by reading the sample sheet it already produced at
 * two scales in the bundle, and by calling packSheet and the sheetpack tool directly. loadSheet
 * turns a plist's frames into rectangles and loads the page PNG named in its metadata. The shared
 * checkers then test those rectangles for gaps, overlap and page trimming. The pixel test
 * rasterises each frame's SVG again at the scale's factor and compares it with the page, including
 * the one-pixel ring copied out from each frame's edge. The last two tests feed generated frame
 * sizes to packSheet and clashing source names to the tool, and expect refusals with specific
 * messages.
 */
#include "AssetTestSupport.h"

#include "tools/assetcommon/PngImage.h"
#include "tools/assetcommon/SvgRaster.h"
#include "tools/sheetpack/SheetBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace assettest;

namespace {

// One output scale of the sample sheet: the bundle folder that holds it, the factor its SVGs are
// rasterised at, and the largest page side allowed there.
struct Scale {
    const char* folder;
    int factor;
    int maxPage;
};
// The ipad factor is exactly twice the hd factor, which the point-size test relies on when it
// doubles every hd size.
const Scale kScales[] = {{"images/hd", 2, 2048}, {"images/ipad", 4, 4096}};

// Sheet paths are built from this as bundle/folder/sheet.plist, and the page is expected beside
// the plist.
const std::string kSampleBundle = PARVOLUX_TEST_SAMPLE_BUNDLE_DIR;
const std::string kSampleSheet = "sample-0";

// A frame's key under "frames" together with its placed rectangle on the page.
struct LoadedFrame {
    std::string name;
    Rect rect;
};

struct LoadedSheet {
    PlistNode plist;
    tools::Image page;
    std::vector<LoadedFrame> frames;
};

// Uses non-fatal checks, so a frame whose rect does not parse is reported by name but is still
// appended, and loading carries on to the page.
LoadedSheet loadSheet(const std::string& plistPath)
{
    LoadedSheet sheet;
    sheet.plist = readPlist(plistPath);
    for (const auto& entry : sheet.plist.at("frames").entries) {
        LoadedFrame frame{entry.first, {}};
        EXPECT_TRUE(parseRect(entry.second.at("frame").text, &frame.rect)) << entry.first;
        sheet.frames.push_back(frame);
    }
    // The texture name is resolved against the plist's own folder, not the working directory.
    const std::string texture = sheet.plist.at("metadata").at("textureFileName").text;
    EXPECT_TRUE(tools::readPng(
        (std::filesystem::path(plistPath).parent_path() / texture).string(), &sheet.page));
    return sheet;
}

// The page ends where the outermost frames' gaps end: no empty band on the right or at the
// bottom, whose pixels the game would decode and upload for nothing.
void expectPageCutToFrames(const std::vector<LoadedFrame>& frames, int pageWidth, int pageHeight)
{
    // half is integer division, so an odd gap rounds down. For a gap of 2, a frame at x 1 and
    // width 30 needs a page exactly 32 wide if it is the rightmost frame.
    const int half = tools::kFrameGap / 2;
    int right = 0;
    int bottom = 0;
    for (const LoadedFrame& frame : frames) {
        right = std::max(right, frame.rect.x + frame.rect.width + half);
        bottom = std::max(bottom, frame.rect.y + frame.rect.height + half);
    }
    EXPECT_EQ(right, pageWidth);
    EXPECT_EQ(bottom, pageHeight);
}

// Sums each frame grown by a full gap on both axes, which is the cell it takes up with half a gap
// on every side. This total is the packed area in the fill-ratio check.
long long cellArea(const std::vector<LoadedFrame>& frames)
{
    long long area = 0;
    for (const LoadedFrame& frame : frames) {
        area += static_cast<long long>(frame.rect.width + tools::kFrameGap) *
                (frame.rect.height + tools::kFrameGap);
    }
    return area;
}

// Frames must keep kFrameGap pixels to each other and half of it to the page's edges.
void expectGapsAndNoOverlap(const std::vector<LoadedFrame>& frames, int pageWidth,
                            int pageHeight)
{
    const int half = tools::kFrameGap / 2;
    // Each pair is checked once because j starts after i, so the cost grows with the square of the
    // frame count.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rect& a = frames[i].rect;
        EXPECT_GE(a.x, half) << frames[i].name;
        EXPECT_GE(a.y, half) << frames[i].name;
        EXPECT_LE(a.x + a.width + half, pageWidth) << frames[i].name;
        EXPECT_LE(a.y + a.height + half, pageHeight) << frames[i].name;
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
            const Rect& b = frames[j].rect;
            // Two frames count as apart when a full gap fits between them along at least one axis.
            // Frames that are closer than a gap on both axes fail.
            const bool apart = a.x + a.width + tools::kFrameGap <= b.x ||
                               b.x + b.width + tools::kFrameGap <= a.x ||
                               a.y + a.height + tools::kFrameGap <= b.y ||
                               b.y + b.height + tools::kFrameGap <= a.y;
            EXPECT_TRUE(apart) << frames[i].name << " and " << frames[j].name;
        }
    }
}

// Compares the four bytes of two pixels in one image, which takes pixels to be four bytes wide.
bool samePixel(const tools::Image& image, int x1, int y1, int x2, int y2)
{
    return std::equal(image.pixel(x1, y1), image.pixel(x1, y1) + 4, image.pixel(x2, y2));
}

}  // namespace

// Each frame in the shipped sheet must be unrotated and unoffset, with a sourceSize equal to its
// frame, so the page holds every source whole.
TEST(SheetPack, SampleSheetIsFormatTwoWithItsPage)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.folder);
        const std::string path = kSampleBundle + "/" + scale.folder + "/" + kSampleSheet + ".plist";
        const LoadedSheet sheet = loadSheet(path);
        const PlistNode& metadata = sheet.plist.at("metadata");
        EXPECT_EQ(metadata.at("format").text, "2");
        EXPECT_EQ(metadata.at("textureFileName").text, kSampleSheet + ".png");
        int width = 0;
        int height = 0;
        // An ASSERT returns from the whole test, so a failure at the hd scale skips the ipad
        // scale.
        ASSERT_TRUE(parseSize(metadata.at("size").text, &width, &height));
        EXPECT_EQ(width, sheet.page.width);
        EXPECT_EQ(height, sheet.page.height);
        // Only the larger side is bounded: 2048 for hd and 4096 for ipad.
        EXPECT_LE(std::max(width, height), scale.maxPage);
        ASSERT_FALSE(sheet.frames.empty());
        for (const auto& entry : sheet.plist.at("frames").entries) {
            const PlistNode& frame = entry.second;
            // The value must be a real plist boolean, not merely something that reads as false.
            EXPECT_EQ(frame.at("rotated").kind, PlistNode::Kind::Boolean);
            EXPECT_FALSE(frame.at("rotated").flag);
            EXPECT_EQ(frame.at("offset").text, "{0,0}");
            Rect rect;
            ASSERT_TRUE(parseRect(frame.at("frame").text, &rect));
            // For example, a 40x24 frame needs the text {40,24}.
            EXPECT_EQ(frame.at("sourceSize").text,
                      "{" + std::to_string(rect.width) + "," + std::to_string(rect.height) + "}");
        }
        expectGapsAndNoOverlap(sheet.frames, sheet.page.width, sheet.page.height);
        expectPageCutToFrames(sheet.frames, sheet.page.width, sheet.page.height);
    }
}

// Frames are compared by index after their names are matched, so both sheets must list them in the
// same order.
TEST(SheetPack, EveryFrameHasTheSamePointSizeAtBothScales)
{
    const LoadedSheet hd = loadSheet(kSampleBundle + "/images/hd/" + kSampleSheet + ".plist");
    const LoadedSheet ipad = loadSheet(kSampleBundle + "/images/ipad/" + kSampleSheet + ".plist");
    ASSERT_EQ(hd.frames.size(), ipad.frames.size());
    std::size_t svgCount = 0;
    // Each .svg file in samples yields one frame, so the frame count must equal the file count.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/samples")) {
        svgCount += entry.path().extension() == ".svg" ? 1 : 0;
    }
    EXPECT_EQ(hd.frames.size(), svgCount);
    for (std::size_t i = 0; i < hd.frames.size(); ++i) {
        SCOPED_TRACE(hd.frames[i].name);
        ASSERT_EQ(hd.frames[i].name, ipad.frames[i].name);
        // The ipad factor of 4 is twice the hd factor of 2, so an hd frame of 20x12 must be 40x24
        // on ipad.
        EXPECT_EQ(hd.frames[i].rect.width * 2, ipad.frames[i].rect.width);
        EXPECT_EQ(hd.frames[i].rect.height * 2, ipad.frames[i].rect.height);
    }
}

TEST(SheetPack, PagePixelsAreTheRasterisedSourcesWithExtrudedEdges)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.folder);
        const LoadedSheet sheet =
            loadSheet(kSampleBundle + "/" + scale.folder + "/" + kSampleSheet + ".plist");
        for (const LoadedFrame& frame : sheet.frames) {
            SCOPED_TRACE(frame.name);
            tools::Image source;
            // The frame name's stem picks the source, so a frame named dot.png is compared with
            // samples/dot.svg.
            const std::string svg = std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/samples/" +
                                    std::filesystem::path(frame.name).stem().string() + ".svg";
            // Rasterising at the sheet's own factor must give exactly the frame's size, or the
            // pixel comparison below would misalign.
            ASSERT_TRUE(tools::rasteriseSvg(svg, scale.factor, &source));
            ASSERT_EQ(source.width, frame.rect.width);
            ASSERT_EQ(source.height, frame.rect.height);
            const Rect& r = frame.rect;
            int mismatches = 0;
            for (int y = 0; y < r.height; ++y) {
                for (int x = 0; x < r.width; ++x) {
                    mismatches += std::equal(source.pixel(x, y), source.pixel(x, y) + 4,
                                             sheet.page.pixel(r.x + x, r.y + y))
                                      ? 0
                                      : 1;
                }
            }
            EXPECT_EQ(mismatches, 0);
            // The ring just outside the frame repeats the frame's edge, corners included.
            for (int x = -1; x <= r.width; ++x) {
                // Clamping maps x = -1 to column 0 and x = width to the last column, so the top
                // and bottom rows of the ring include the four corners, each matching the frame's
                // nearest corner pixel.
                const int sx = std::clamp(x, 0, r.width - 1);
                EXPECT_TRUE(samePixel(sheet.page, r.x + x, r.y - 1, r.x + sx, r.y));
                EXPECT_TRUE(samePixel(sheet.page, r.x + x, r.y + r.height, r.x + sx,
                                      r.y + r.height - 1));
            }
            // The side columns cover only rows inside the frame, because the corner pixels were
            // already checked in the loop above.
            for (int y = 0; y < r.height; ++y) {
                EXPECT_TRUE(samePixel(sheet.page, r.x - 1, r.y + y, r.x, r.y + y));
                EXPECT_TRUE(samePixel(sheet.page, r.x + r.width, r.y + y, r.x + r.width - 1, r.y + y));
            }
        }
    }
}

TEST(SheetPack, ManyFramesPackWithoutOverlapAndTooManyAreRefused)
{
    // Sizes from a fixed linear congruential sequence: varied, and the same on every run.
    std::vector<tools::SheetFrame> frames;
    unsigned state = 12345;
    for (int i = 0; i < 150; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform
        // with a 32-bit unsigned.
        state = state * 1103515245u + 12345u;
        tools::SheetFrame frame;
        frame.name = "f" + std::to_string(i);
        // Separate bit ranges of the state give widths from 4 to 93 and heights from 4 to 63.
        frame.image.resize(4 + static_cast<int>((state >> 8) % 90), 4 + static_cast<int>((state >> 20) % 60));
        frames.push_back(frame);
    }
    tools::Sheet sheet;
    std::string error;
    ASSERT_TRUE(tools::packSheet(frames, 1024, &sheet, &error)) << error;
    std::vector<LoadedFrame> placed;
    for (const tools::SheetFrame& frame : sheet.frames) {
        // The packer's rects are copied into LoadedFrame so the same checkers used for the bundled
        // sheet apply here.
        placed.push_back({frame.name, {frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height}});
    }
    EXPECT_EQ(placed.size(), frames.size());
    expectGapsAndNoOverlap(placed, sheet.page.width, sheet.page.height);
    expectPageCutToFrames(placed, sheet.page.width, sheet.page.height);
    // Pages are not rounded up to powers of two: what is left between frames stays small.
    const long long pageArea = static_cast<long long>(sheet.page.width) * sheet.page.height;
    // Frame cells must cover at least 85% of the page, so a 1000x1000 page needs 850000 of cell
    // area.
    EXPECT_GE(static_cast<double>(cellArea(placed)) / pageArea, 0.85)
        << sheet.page.width << "x" << sheet.page.height;

    // The same 150 frames cannot fit within a 256-pixel side, and the error must name that limit
    // as 256x256.
    EXPECT_FALSE(tools::packSheet(frames, 256, &sheet, &error));
    EXPECT_NE(error.find("256x256"), std::string::npos) << error;
}

TEST(SheetPack, TwoSourcesWithOneFrameNameAreRefused)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("other"));
    const std::string sample = std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/samples/sample_dot.svg";
    // The copy sits in another folder, so its path differs but its stem, and therefore its frame
    // name, is the same.
    std::filesystem::copy_file(sample, dir.file("other/sample_dot.svg"));
    const ToolRun run = runTool(PARVOLUX_SHEETPACK, {"--scale", "2", "--max-size", "2048", "--out",
                                                     dir.file("s.plist"), sample,
                                                     dir.file("other/sample_dot.svg")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("frame name sample_dot is also made by"), std::string::npos)
        << run.errors;
    // The clash is refused before any plist is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.plist")));
}
