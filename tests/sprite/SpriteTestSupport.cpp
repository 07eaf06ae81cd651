/*
 * Builds the files the sprite tests load: a 64 x 64 PNG page with each frame's texels filled in
 * its colour, and a property-list sheet describing the same frames in one of four key layouts.
 * kSheetFrames is the single table that both writers walk, so the page pixels and the sheet
 * entries agree. SceneTest empties the sprite frame and animation caches after each test so that
 * one test's sheet cannot leak into the next.
 */
#include "tests/sprite/SpriteTestSupport.h"

#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tools/assetcommon/PlistWriter.h"
#include "tools/assetcommon/PngImage.h"

#include <cstdio>
#include <fstream>

namespace spritetest {

// Rects are page pixels. For "trimmed.png", offset (2, -2) and source size 24 x 16 describe a trim
// from a larger image. For "turned.png", the rect holds the upright 20 x 10 size while the texels
// on the page are laid out turned.
const FrameSpec kSheetFrames[4] = {
    {"plain.png", engine::Rect(0, 0, 16, 16), false, 0, 0, 16, 16, 0xFF0000FF},
    {"trimmed.png", engine::Rect(16, 0, 16, 8), false, 2, -2, 24, 16, 0x00FF00FF},
    {"tall.png", engine::Rect(0, 16, 8, 24), false, 0, 0, 8, 24, 0x0000FFFF},
    // Only layouts 2 and 3 can say "rotated": this one is left out of 0 and 1.
    {"turned.png", engine::Rect(32, 0, 20, 10), true, 0, 0, 20, 10, 0xFFFF00FF},
};

void SceneTest::TearDown()
{
    // The caches are destroyed before the base teardown ends the director, so each test starts
    // with empty caches.
    engine::SpriteFrameCache::destroyInstance();
    engine::AnimationCache::destroyInstance();
    RecorderDirectorTest::TearDown();
}

bool writeSheetPage(const std::string& path)
{
    tools::Image page;
    page.resize(kPageSize, kPageSize);
    for (const FrameSpec& frame : kSheetFrames) {
        // A rotated frame covers rect-height texels across and rect-width down.
        const int w = static_cast<int>(frame.rotated ? frame.rect.size.height : frame.rect.size.width);
        const int h = static_cast<int>(frame.rotated ? frame.rect.size.width : frame.rect.size.height);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = page.pixel(static_cast<int>(frame.rect.origin.x) + x,
                                        static_cast<int>(frame.rect.origin.y) + y);
                // Splits 0xRRGGBBAA from the high byte down into the pixel's R, G, B and A bytes.
                p[0] = static_cast<uint8_t>(frame.colour >> 24);
                p[1] = static_cast<uint8_t>(frame.colour >> 16);
                p[2] = static_cast<uint8_t>(frame.colour >> 8);
                p[3] = static_cast<uint8_t>(frame.colour);
            }
        }
    }
    return tools::writePng(path, page, tools::PngLayout::Rgba);
}

namespace {

std::string rectText(const engine::Rect& r)
{
    char text[96];
    // %g prints whole floats without decimals, so Rect(16, 0, 16, 8) becomes "{{16,0},{16,8}}",
    // the brace form the string-based layouts use.
    std::snprintf(text, sizeof(text), "{{%g,%g},{%g,%g}}", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return text;
}

std::string pairText(float a, float b)
{
    char text[64];
    std::snprintf(text, sizeof(text), "{%g,%g}", a, b);
    return text;
}

}  // namespace

bool writeSheet(const std::string& path, int format, const std::string& textureFileName)
{
    using tools::PlistValue;
    PlistValue root = PlistValue::dictionary();
    PlistValue frames = PlistValue::dictionary();
    for (const FrameSpec& f : kSheetFrames) {
        // Layouts 0 and 1 have no key for rotation, so a rotated frame is left out of them rather
        // than written as if upright.
        if (f.rotated && format < 2) {
            continue;
        }
        PlistValue entry = PlistValue::dictionary();
        switch (format) {
        case 0:
            // Layout 0 stores each field as a separate integer, truncating the float values.
            entry["x"] = PlistValue::integer(static_cast<long long>(f.rect.origin.x));
            entry["y"] = PlistValue::integer(static_cast<long long>(f.rect.origin.y));
            entry["width"] = PlistValue::integer(static_cast<long long>(f.rect.size.width));
            entry["height"] = PlistValue::integer(static_cast<long long>(f.rect.size.height));
            entry["offsetX"] = PlistValue::integer(static_cast<long long>(f.offsetX));
            entry["offsetY"] = PlistValue::integer(static_cast<long long>(f.offsetY));
            // The absolute value counts.
            entry["originalWidth"] = PlistValue::integer(-static_cast<long long>(f.sourceWidth));
            entry["originalHeight"] = PlistValue::integer(static_cast<long long>(f.sourceHeight));
            break;
        case 1:
        case 2:
            entry["frame"] = PlistValue::string(rectText(f.rect));
            entry["offset"] = PlistValue::string(pairText(f.offsetX, f.offsetY));
            entry["sourceSize"] = PlistValue::string(pairText(f.sourceWidth, f.sourceHeight));
            if (format == 2) {
                entry["rotated"] = PlistValue::boolean(f.rotated);
            }
            break;
        default:
            // Layout 3 gives size, offset and source size as separate pairs. It also adds one
            // alias per frame, "alias-" followed by the frame name.
            entry["spriteSize"] = PlistValue::string(pairText(f.rect.size.width, f.rect.size.height));
            entry["spriteOffset"] = PlistValue::string(pairText(f.offsetX, f.offsetY));
            entry["spriteSourceSize"] = PlistValue::string(pairText(f.sourceWidth, f.sourceHeight));
            entry["textureRect"] = PlistValue::string(rectText(engine::Rect(f.rect.origin.x,
                f.rect.origin.y, 1, 1)));
            entry["textureRotated"] = PlistValue::boolean(f.rotated);
            PlistValue aliases = PlistValue::array();
            aliases.append(PlistValue::string(std::string("alias-") + f.name));
            entry["aliases"] = aliases;
            break;
        }
        frames[f.name] = entry;
    }
    root["frames"] = frames;
    PlistValue metadata = PlistValue::dictionary();
    // The layout number is written into the metadata next to the page size of {64,64}.
    metadata["format"] = PlistValue::integer(format);
    metadata["size"] = PlistValue::string(pairText(kPageSize, kPageSize));
    // With an empty name the key is left out entirely.
    if (!textureFileName.empty()) {
        metadata["textureFileName"] = PlistValue::string(textureFileName);
    }
    root["metadata"] = metadata;
    // The plist is serialized to XML text before it is written.
    return writeText(path, tools::writePlistXml(root));
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Reflects whether the open and the write both succeeded; a path that cannot be opened gives
    // false.
    return static_cast<bool>(out);
}

}  // namespace spritetest
