/*
 * Checks the images compiled into the engine against the PNG files beside them: byte equality, the
 * base64 copy, the IHDR colour type and the decoded size. It then checks the content of the
 * statistics glyph strip, the page dot and the scroll-bar pieces.
 */
#include "AssetTestSupport.h"

#include "engine/builtin/BuiltinImages.h"
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/PngImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace assettest;

namespace {

struct Embedded {
    const char* file;
    const engine::EmbeddedImage* image;
    int width;
    int height;
    unsigned char colourType;  // PNG IHDR colour type: 0 grey, 3 palette, 4 grey+alpha, 6 RGBA
};
const Embedded kImages[] = {
    {"engine_fps_images.png", &engine::kStatsGlyphImage, 999, 54, 6},
    {"page_view_dot.png", &engine::kPageDotImage, 32, 32, 4},
    {"scroll_bar_cap.png", &engine::kScrollBarCapImage, 12, 6, 3},
    {"scroll_bar_body.png", &engine::kScrollBarBodyImage, 12, 1, 0},
};

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
// The glyph strip holds fixed 12×32 cells starting at '.', so character c sits in cell c - '.'.
// For example, '0' is cell 2, spanning x 24 to 35.
constexpr int kFirstChar = '.';

tools::Image decode(const engine::EmbeddedImage& embedded)
{
    tools::Image image;
    std::string error;
    EXPECT_TRUE(tools::decodePng(
        std::vector<std::uint8_t>(embedded.png, embedded.png + embedded.size), &image, &error))
        << error;
    return image;
}

int cellInk(const tools::Image& image, char c)
{
    const int cell = c - kFirstChar;
    int ink = 0;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            // Ink is the alpha channel summed over the cell, so a fully clear cell scores 0.
            ink += image.pixel(cell * kCellWidth + x, y)[3];
        }
    }
    return ink;
}

}  // namespace

TEST(BuiltinImages, EmbeddedBytesAreThePngFilesInTheirLayouts)
{
    for (const Embedded& e : kImages) {
        SCOPED_TRACE(e.file);
        const std::string file = readText(std::string(PARVOLUX_TEST_BUILTIN_IMAGE_DIR) + "/" + e.file);
        ASSERT_EQ(file.size(), e.image->size);
        EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(e.image->png), e.image->size));
        EXPECT_EQ(tools::toBase64(std::vector<std::uint8_t>(e.image->png, e.image->png + e.image->size)),
                  e.image->base64);
        // Byte 25 of a PNG is the colour type: 8 signature bytes, 8 for the chunk length and type,
        // then width (4), height (4) and bit depth (1).
        EXPECT_EQ(static_cast<unsigned char>(file[25]), e.colourType);
        const tools::Image image = decode(*e.image);
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.height);
    }
}

TEST(BuiltinImages, StatisticsGlyphsCoverWhatTheStatisticsShow)
{
    const tools::Image image = decode(engine::kStatsGlyphImage);
    ASSERT_EQ(image.width, 999);
    // Every character of "%.1f / %.3f", "GL calls:%6lu" and "GL verts:%6lu" except the space.
    for (char c : std::string("0123456789./:GLcalsvert")) {
        SCOPED_TRACE(c);
        // More alpha than four fully opaque pixels, so each cell must carry real ink.
        EXPECT_GT(cellInk(image, c), 255 * 4);
    }
    // The space falls outside the strip and reads the clear rows below it.
    for (int y = kCellHeight; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            ASSERT_EQ(image.pixel(x, y)[3], 0) << x << "," << y;
        }
    }
    // 0x7f maps to cell 81, at x 972 to 983, still inside the 999-pixel width, and it must be
    // empty.
    EXPECT_EQ(cellInk(image, 0x7f), 0);
    // Digits differ from each other.
    EXPECT_NE(cellInk(image, '1'), cellInk(image, '8'));
}

TEST(BuiltinImages, DotAndBarPartsAreWhiteDiscsAndALine)
{
    const tools::Image dot = decode(engine::kPageDotImage);
    EXPECT_EQ(dot.pixel(16, 16)[3], 255);
    EXPECT_EQ(dot.pixel(0, 0)[3], 0);
    EXPECT_EQ(dot.pixel(31, 31)[3], 0);
    EXPECT_GT(dot.pixel(0, 16)[3], 0);  // the disc reaches the square's sides
    EXPECT_EQ(dot.pixel(16, 16)[0], 255);

    const tools::Image cap = decode(engine::kScrollBarCapImage);
    EXPECT_EQ(cap.pixel(0, 0)[3], 0);      // rounded at the top corners
    EXPECT_GT(cap.pixel(6, 0)[3], 200);    // the dome's top
    for (int x = 0; x < 12; ++x) {
        EXPECT_GT(cap.pixel(x, 5)[3], 200) << x;  // flat, nearly full bottom row meets the body
    }

    const tools::Image body = decode(engine::kScrollBarBodyImage);
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(body.pixel(x, 0)[0], 255);
        EXPECT_EQ(body.pixel(x, 0)[3], 255);
    }
}
