/*
 * Decodes S3TC images into RGBA8888 by passing s3tcDecodeBlock to decodeBlockImage, which calls it
 * for each block. A block's two 5:6:5 colour words give a four-entry palette, and 2-bit indices
 * pick an entry for each of the 16 pixels; DXT3 and DXT5 then run an alpha step over the whole
 * block.
 */
#include "engine/platform/S3TC.h"

#include "engine/platform/BlockCommon.h"

namespace engine {

using namespace blockcodec;

namespace {

struct Rgb {
    int r, g, b;
};

// Splits the word into its red (top 5 bits), green (middle 6) and blue (low 5) fields and widens
// each through expand5 or expand6.
Rgb expand565(uint16_t c)
{
    return {expand5((c >> 11) & 0x1F), expand6((c >> 5) & 0x3F), expand5(c & 0x1F)};
}

Rgb oneThird(const Rgb& a, const Rgb& b)
{
    return {thirdOfTheWay(a.r, b.r), thirdOfTheWay(a.g, b.g), thirdOfTheWay(a.b, b.b)};
}

void setPixel(uint8_t* p, const Rgb& c, int alpha)
{
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
    p[3] = static_cast<uint8_t>(alpha);
}

}  // namespace

void s3tcDecodeBlock(const uint8_t* block, uint8_t* tile, int kind)
{
    // In DXT3 and DXT5 the first 8 bytes are handed to the alpha step, so the colour words start
    // at byte 8.
    const uint8_t* colourPart = kind == DXT1 ? block : block + 8;
    const uint16_t w0 = readLE16(colourPart);
    const uint16_t w1 = readLE16(colourPart + 2);
    const Rgb c0 = expand565(w0);
    const Rgb c1 = expand565(w1);
    // DXT1 entries start opaque; for DXT3 and DXT5 alpha starts at 0, ahead of the alpha step at
    // the end.
    const int baseAlpha = kind == DXT1 ? 255 : 0;
    uint8_t palette[4][4];
    setPixel(palette[0], c0, baseAlpha);
    setPixel(palette[1], c1, baseAlpha);
    // Four-colour mode, chosen in DXT1 only when the first word is numerically greater, and always
    // in DXT3 and DXT5: both in-between entries come from thirdOfTheWay, one from each end.
    if (w0 > w1 || kind != DXT1) {
        setPixel(palette[2], oneThird(c0, c1), baseAlpha);
        setPixel(palette[3], oneThird(c1, c0), baseAlpha);
    } else {
        // DXT1 with c0 <= c1: the average, and transparent black for punch-through.
        setPixel(palette[2], {(c0.r + c1.r) >> 1, (c0.g + c1.g) >> 1, (c0.b + c1.b) >> 1},
                 baseAlpha);
        setPixel(palette[3], {0, 0, 0}, 0);
    }
    const uint32_t indices = readLE32(colourPart + 4);
    for (int i = 0; i < 16; ++i) {
        // Pixel i reads bits 2i and 2i+1 of the index word, so pixel 0 is the lowest two bits and
        // pixel 5 fills tile bytes 20 to 23.
        const uint8_t* c = palette[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 4; ++k) {
            tile[i * 4 + k] = c[k];
        }
    }
    if (kind == DXT3) {
        applyExplicitAlpha(block, tile);
    } else if (kind == DXT5) {
        applyInterpolatedAlpha(block, tile);
    }
}

bool s3tcDecode(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                int kind)
{
    return decodeBlockImage(data, length, out, width, height, kind, s3tcDecodeBlock);
}

}  // namespace engine
