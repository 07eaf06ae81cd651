/*
 * Decodes ETC1-compressed images and checks PKM headers. Each 8-byte block holds two base colours,
 * two modifier table codes, a flip bit and 32 bits of pixel indices; etc1DecodeBlock derives the
 * colours and hands each half to etc1DecodeSubblock, which writes its eight pixels into a 4x4 RGB
 * tile. etc1DecodeImage walks the blocks row-major and copies each tile's visible part into the
 * caller's rows, either as RGB888 or packed to RGB565.
 */
#include "engine/platform/ETC1.h"

#include <cstring>

namespace engine {

namespace {

// The row is a sub-block's 3-bit table code, the column a pixel's 2-bit index: small and large
// steps first, their negatives after.
constexpr int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};
// One tile row: 4 pixels of 3 bytes.
constexpr int kTileRowBytes = 4 * 3;

uint8_t clampChannel(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Widens 4 bits by repeating them: 10 becomes 170, 15 becomes 255.
int expand4(int v)
{
    return v * 17;
}

int expand5(int v)
{
    // Widens 5 bits by copying the top three below them: 16 becomes 132, 31 becomes 255.
    return (v << 3) | (v >> 2);
}

// A 5-bit base plus a signed 3-bit delta (0..3, -4..-1); the sum stays 5 bits.
int applyDelta(int base5, int delta3)
{
    // Example: base 3 with delta code 6 is 3 - 2 = 1; base 0 with code 7 wraps through the mask to
    // 31.
    const int delta = delta3 >= 4 ? delta3 - 8 : delta3;
    return (base5 + delta) & 0x1F;
}

uint16_t readBE16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace

void etc1DecodeSubblock(uint8_t* tile, int r, int g, int b, int table, uint32_t indices,
                        bool second, bool flipped)
{
    // The mask keeps any table argument within the eight rows.
    const int* modifiers = kModifierTable[table & 7];
    for (int i = 0; i < 8; ++i) {
        int x;
        int y;
        // Flipped halves are 4 wide and 2 tall (top, then bottom); unflipped ones are 2 wide and 4
        // tall (left, then right).
        if (flipped) {
            x = i / 2;
            y = (i % 2) + (second ? 2 : 0);
        } else {
            x = (i / 4) + (second ? 2 : 0);
            y = i % 4;
        }
        // Pixels are numbered down columns; the low index bit sits in the low half-word.
        const int n = x * 4 + y;
        const int index = static_cast<int>(((indices >> n) & 1) | (((indices >> (n + 16)) & 1) << 1));
        // Example: table 0 with index 3 gives -8, so each channel drops by 8 and clamps at 0.
        const int delta = modifiers[index];
        uint8_t* p = tile + y * kTileRowBytes + x * 3;
        p[0] = clampChannel(r + delta);
        p[1] = clampChannel(g + delta);
        p[2] = clampChannel(b + delta);
    }
}

void etc1DecodeBlock(const uint8_t* block, uint8_t* tile)
{
    int r1, g1, b1, r2, g2, b2;
    // Bit 1 of byte 3 selects differential mode: a 5-bit first colour plus a 3-bit delta per
    // channel for the second.
    if (block[3] & 2) {
        const int r = block[0] >> 3;
        const int g = block[1] >> 3;
        const int b = block[2] >> 3;
        r1 = expand5(r);
        g1 = expand5(g);
        b1 = expand5(b);
        r2 = expand5(applyDelta(r, block[0] & 7));
        g2 = expand5(applyDelta(g, block[1] & 7));
        b2 = expand5(applyDelta(b, block[2] & 7));
    } else {
        // Individual mode: each colour byte carries one 4-bit channel of both colours, the first
        // colour in the high nibble.
        r1 = expand4(block[0] >> 4);
        g1 = expand4(block[1] >> 4);
        b1 = expand4(block[2] >> 4);
        r2 = expand4(block[0] & 0xF);
        g2 = expand4(block[1] & 0xF);
        b2 = expand4(block[2] & 0xF);
    }
    // Byte 3 holds the first half's table in bits 7..5, the second half's in bits 4..2 and the
    // flip flag in bit 0.
    const int table1 = (block[3] >> 5) & 7;
    const int table2 = (block[3] >> 2) & 7;
    const bool flipped = (block[3] & 1) != 0;
    // The index bits are read big-endian, so byte 7 holds the low end of the low half-word.
    const uint32_t indices = (static_cast<uint32_t>(block[4]) << 24) |
                             (static_cast<uint32_t>(block[5]) << 16) |
                             (static_cast<uint32_t>(block[6]) << 8) | block[7];
    etc1DecodeSubblock(tile, r1, g1, b1, table1, indices, false, flipped);
    etc1DecodeSubblock(tile, r2, g2, b2, table2, indices, true, flipped);
}

int etc1DecodeImage(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                    int pixelSize, size_t stride)
{
    if ((pixelSize != 2 && pixelSize != 3) || data == nullptr || out == nullptr || width <= 0 ||
        height <= 0) {
        return -1;
    }
    const size_t blocksAcross = (static_cast<size_t>(width) + 3) / 4;
    const size_t blocksDown = (static_cast<size_t>(height) + 3) / 4;
    // Compares block counts by dividing, so no product of sizes can overflow; extra bytes after
    // the last block are ignored.
    if (length / kETC1BlockBytes < blocksAcross * blocksDown) {
        return -1;
    }
    uint8_t tile[4 * kTileRowBytes];
    const uint8_t* block = data;
    for (size_t by = 0; by < blocksDown; ++by) {
        for (size_t bx = 0; bx < blocksAcross; ++bx, block += kETC1BlockBytes) {
            etc1DecodeBlock(block, tile);
            const size_t x0 = bx * 4;
            const size_t y0 = by * 4;
            // Clips the last column and row of blocks when a size is not a multiple of 4: a width
            // of 6 keeps 2 columns of the second block.
            const size_t columns = static_cast<size_t>(width) - x0 < 4 ? width - x0 : 4;
            const size_t rows = static_cast<size_t>(height) - y0 < 4 ? height - y0 : 4;
            for (size_t row = 0; row < rows; ++row) {
                // Rows start stride bytes apart, so the caller may pad rows beyond width x
                // pixelSize.
                uint8_t* dst = out + (y0 + row) * stride + x0 * static_cast<size_t>(pixelSize);
                const uint8_t* src = tile + row * kTileRowBytes;
                if (pixelSize == 3) {
                    std::memcpy(dst, src, columns * 3);
                    continue;
                }
                for (size_t c = 0; c < columns; ++c, src += 3, dst += 2) {
                    // Drops the low bits to 5:6:5; for example (255, 128, 0) packs to 0xFC00,
                    // stored low byte first.
                    const uint16_t v = static_cast<uint16_t>(((src[0] >> 3) << 11) |
                                                             ((src[1] >> 2) << 5) | (src[2] >> 3));
                    dst[0] = static_cast<uint8_t>(v & 0xFF);
                    dst[1] = static_cast<uint8_t>(v >> 8);
                }
            }
        }
    }
    return 0;
}

bool etc1PkmIsValid(const uint8_t* header, size_t length)
{
    if (header == nullptr || length < kETC1PkmHeaderBytes) {
        return false;
    }
    // Requires the "PKM 10" magic followed by a format field of 0.
    if (std::memcmp(header, "PKM 10", 6) != 0 || readBE16(header + 6) != 0) {
        return false;
    }
    const int paddedWidth = readBE16(header + 8);
    const int paddedHeight = readBE16(header + 10);
    const int width = readBE16(header + 12);
    const int height = readBE16(header + 14);
    // Padding may add at most 3 to each size, enough to round it up to a multiple of 4.
    return paddedWidth >= width && paddedWidth - width < 4 && paddedHeight >= height &&
           paddedHeight - height < 4;
}

int etc1PkmGetWidth(const uint8_t* header)
{
    return readBE16(header + 12);
}

int etc1PkmGetHeight(const uint8_t* header)
{
    return readBE16(header + 14);
}

}  // namespace engine
