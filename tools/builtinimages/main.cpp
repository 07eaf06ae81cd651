// builtinimages --font MONO.ttf --png-dir DIR --header OUT.h --source OUT.cpp
// Draws the engine's built-in images, writes each as DIR/<name>.png and embeds the same bytes
// (and their base64 text) in OUT.cpp, declared by OUT.h.
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/GlyphRaster.h"
#include "tools/assetcommon/PngImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace tools;

namespace {

// Statistics glyphs: one strip of 12 x 32 cells for the character codes from '.' up, in a
// 999 x 54 picture (83 cells; the rows below the strip stay clear, so codes that fall
// outside the strip, such as the space, read as transparent).
constexpr int kStatsWidth = 999;
constexpr int kStatsHeight = 54;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kFirstChar = '.';
constexpr int kStatsFontPixels = 18;
constexpr int kStatsBaseline = 23;      // pixels from the top of a cell
constexpr double kOutlineOpacity = 0.6; // dark rim that keeps white digits readable on white

constexpr int kDotSide = 32;   // page-view dot, pixels
constexpr int kCapWidth = 12;  // scroll-bar end: the upper half of a 12-pixel disc
constexpr int kCapHeight = 6;
constexpr int kBodyWidth = 12;
constexpr int kBodyHeight = 1;

struct Output {
    std::string name;        // file stem and C++ identifier suffix
    std::string identifier;
    std::string comment;
    Image image;
    PngLayout layout;
};

bool drawStatsGlyphs(const std::string& fontPath, Image* image)
{
    GlyphRaster raster;
    if (!raster.open(fontPath, kStatsFontPixels)) {
        return false;
    }
    image->resize(kStatsWidth, kStatsHeight);
    const int cells = kStatsWidth / kCellWidth;
    for (int cell = 0; cell < cells; ++cell) {
        const char32_t code = static_cast<char32_t>(kFirstChar + cell);
        if (code > 0x7e || !raster.hasGlyph(code)) {
            continue;
        }
        Glyph glyph;
        if (!raster.render(code, &glyph)) {
            return false;
        }
        // Coverage of the glyph in its cell, centred on the advance.
        std::vector<double> ink(kCellWidth * kCellHeight, 0.0);
        const int penX = (kCellWidth - glyph.advance) / 2 + glyph.left;
        const int penY = kStatsBaseline - glyph.top;
        for (int y = 0; y < glyph.image.height; ++y) {
            for (int x = 0; x < glyph.image.width; ++x) {
                const int cx = penX + x;
                const int cy = penY + y;
                if (cx >= 0 && cx < kCellWidth && cy >= 0 && cy < kCellHeight) {
                    ink[cy * kCellWidth + cx] = glyph.image.pixel(x, y)[3] / 255.0;
                }
            }
        }
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                double rim = 0.0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 0 && nx < kCellWidth && ny >= 0 && ny < kCellHeight) {
                            rim = std::max(rim, ink[ny * kCellWidth + nx]);
                        }
                    }
                }
                // White ink over a dark rim, straight alpha.
                const double a = ink[y * kCellWidth + x];
                const double rimAlpha = rim * kOutlineOpacity;
                const double alpha = a + rimAlpha * (1.0 - a);
                std::uint8_t* p = image->pixel(cell * kCellWidth + x, y);
                const double grey = alpha > 0.0 ? a / alpha : 0.0;
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(grey * 255.0));
                p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
            }
        }
    }
    return true;
}

// White disc of the given radius centred at (cx, cy) in pixels, with a one-pixel soft edge.
void drawDisc(Image* image, double cx, double cy, double radius)
{
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
            std::uint8_t* p = image->pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0));
        }
    }
}

std::string byteArray(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char hex[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) {
            out += "\n    ";
        }
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        out += hex;
    }
    return out + "\n";
}

int usage()
{
    std::fprintf(stderr, "usage: builtinimages --font MONO.ttf --png-dir DIR --header OUT.h "
                         "--source OUT.cpp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string fontPath;
    std::string pngDir;
    std::string headerPath;
    std::string sourcePath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--font") {
            fontPath = argv[i + 1];
        } else if (arg == "--png-dir") {
            pngDir = argv[i + 1];
        } else if (arg == "--header") {
            headerPath = argv[i + 1];
        } else if (arg == "--source") {
            sourcePath = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (argc != 9 || fontPath.empty() || pngDir.empty() || headerPath.empty() ||
        sourcePath.empty()) {
        return usage();
    }

    std::vector<Output> outputs(4);
    outputs[0] = {"engine_fps_images", "kStatsGlyphImage",
                  "Statistics glyphs: 999 x 54 RGBA, 12 x 32 cells for the codes from '.' up.",
                  {}, PngLayout::Rgba};
    if (!drawStatsGlyphs(fontPath, &outputs[0].image)) {
        return 1;
    }
    outputs[1] = {"page_view_dot", "kPageDotImage",
                  "Page-view dot: 32 x 32 grey with alpha, a white disc filling the square.",
                  {}, PngLayout::GreyAlpha};
    outputs[1].image.resize(kDotSide, kDotSide);
    drawDisc(&outputs[1].image, kDotSide / 2.0, kDotSide / 2.0, kDotSide / 2.0);
    outputs[2] = {"scroll_bar_cap", "kScrollBarCapImage",
                  "Scroll-bar end: 12 x 6 palette with transparency, a white half disc, flat "
                  "side down.",
                  {}, PngLayout::Palette};
    outputs[2].image.resize(kCapWidth, kCapHeight);
    drawDisc(&outputs[2].image, kCapWidth / 2.0, kCapHeight, kCapWidth / 2.0);
    outputs[3] = {"scroll_bar_body", "kScrollBarBodyImage",
                  "Scroll-bar body: 12 x 1 grey, an opaque white line.", {}, PngLayout::Grey};
    outputs[3].image.resize(kBodyWidth, kBodyHeight);
    std::fill(outputs[3].image.rgba.begin(), outputs[3].image.rgba.end(), 255);

    std::string header =
        "// Generated by tools/builtinimages; do not edit.\n"
        "#pragma once\n\n#include <cstddef>\n\nnamespace engine {\n\n"
        "// A PNG held in the program: its bytes and the same bytes as base64 text.\n"
        "struct EmbeddedImage {\n"
        "    const unsigned char* png;\n"
        "    std::size_t size;  // bytes\n"
        "    const char* base64;\n"
        "};\n\n";
    std::string source = "// Generated by tools/builtinimages; do not edit.\n#include \"" +
                         std::string("engine/builtin/BuiltinImages.h") +
                         "\"\n\nnamespace engine {\n\nnamespace {\n\n";
    std::string definitions;
    for (const Output& output : outputs) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        const std::string pngPath = pngDir + "/" + output.name + ".png";
        if (!encodePng(output.image, output.layout, &bytes, &error)) {
            reportError(pngPath, error);
            return 1;
        }
        if (!writeFileAtomically(pngPath, bytes)) {
            return 1;
        }
        header += "// " + output.comment + "\nextern const EmbeddedImage " + output.identifier +
                  ";\n";
        source += "const unsigned char " + output.identifier + "Bytes[] = {" + byteArray(bytes) +
                  "};\n\n";
        definitions += "const EmbeddedImage " + output.identifier + " = {" + output.identifier +
                       "Bytes, sizeof " + output.identifier + "Bytes,\n    \"" +
                       toBase64(bytes) + "\"};\n";
    }
    header += "\n}  // namespace engine\n";
    source += "}  // namespace\n\n" + definitions + "\n}  // namespace engine\n";
    return writeFileAtomically(headerPath, header) && writeFileAtomically(sourcePath, source)
               ? 0
               : 1;
}
