/*
 * Decodes ATC-compressed blocks into RGBA tiles and hands atitcDecodeBlock to the shared block
 * walk for whole images. Each block's colour part gives two endpoints and a 2-bit index per pixel.
 * The two alpha kinds put an 8-byte alpha part first, which the shared explicit or interpolated
 * alpha helpers decode over the colour result.
 */
#include "engine/platform/ATITC.h"

#include "engine/platform/BlockCommon.h"

namespace engine {

using namespace blockcodec;

namespace {

int clampChannel(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace

void atitcDecodeBlock(const uint8_t* block, uint8_t* tile, int kind)
{
    // The alpha kinds store their 8-byte alpha part first, so their colour part starts at byte 8.
    const uint8_t* colourPart = kind == ATC_RGB ? block : block + 8;
    const uint16_t w0 = readLE16(colourPart);
    const uint16_t w1 = readLE16(colourPart + 2);
    // c0 is 1:5:5:5 (the top bit selects the palette), c1 is 5:6:5. c0's green widens to six
    // bits with a zero low bit, so none of blue's bits leak into it.
    const int c0[3] = {expand5((w0 >> 10) & 0x1F), expand6(((w0 >> 5) & 0x1F) << 1),
                       expand5(w0 & 0x1F)};
    const int c1[3] = {expand5((w1 >> 11) & 0x1F), expand6((w1 >> 5) & 0x3F),
                       expand5(w1 & 0x1F)};
    // Opaque blocks get full alpha here; for the alpha kinds 0 is only a placeholder that the
    // alpha helper overwrites at the end.
    const int baseAlpha = kind == ATC_RGB ? 255 : 0;
    int palette[4][4];
    // Top bit clear: a four-entry ramp of c0, a third and two thirds of the way, then c1.
    if ((w0 & 0x8000) == 0) {
        for (int k = 0; k < 3; ++k) {
            palette[0][k] = c0[k];
            palette[1][k] = thirdOfTheWay(c0[k], c1[k]);
            palette[2][k] = thirdOfTheWay(c1[k], c0[k]);
            palette[3][k] = c1[k];
        }
        for (auto& entry : palette) {
            entry[3] = baseAlpha;
        }
    } else {
        // Top bit set: black, c0 less a quarter of c1, c0 itself, then c1.
        for (int k = 0; k < 3; ++k) {
            palette[0][k] = 0;
            // Example: c0 red 200 and c1 red 40 give 200 - 10 = 190; a negative result clamps to
            // 0.
            palette[1][k] = clampChannel(c0[k] - c1[k] / 4);
            palette[2][k] = c0[k];
            palette[3][k] = c1[k];
        }
        // Entry 0 is transparent in the opaque kind; the alpha kinds replace it later.
        palette[0][3] = 0;
        palette[1][3] = palette[2][3] = palette[3][3] = baseAlpha;
    }
    const uint32_t indices = readLE32(colourPart + 4);
    for (int i = 0; i < 16; ++i) {
        // Pixel i takes bits 2i and 2i+1 of the word: indices 0x4 gives pixel 1 entry 1 and every
        // other pixel entry 0.
        const int* c = palette[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 4; ++k) {
            tile[i * 4 + k] = static_cast<uint8_t>(c[k]);
        }
    }
    if (kind == ATC_EXPLICIT_ALPHA) {
        applyExplicitAlpha(block, tile);
    } else if (kind == ATC_INTERPOLATED_ALPHA) {
        applyInterpolatedAlpha(block, tile);
    }
}

bool atitcDecode(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                 int kind)
{
    return decodeBlockImage(data, length, out, width, height, kind, atitcDecodeBlock);
}

}  // namespace engine
