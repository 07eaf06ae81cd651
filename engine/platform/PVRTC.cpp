/*
 * Decodes PVRTC textures into RGBA8888. Each 8-byte block holds a little-endian modulation word
 * and then a colour word with colours A and B; unpackBlock turns it into a Block of colours and
 * raw 2-bit values. pvrtcDecompress visits every block in the twiddled grid with its right, lower
 * and lower-right neighbours, wrapping at the edges. For each group it blends A and B bilinearly
 * over the area between the four block centres. Neighbourhood then gives each pixel's weight of B,
 * and the pixel is written as a mix of the two colours.
 */
#include "engine/platform/PVRTC.h"

#include "engine/platform/BlockCommon.h"

namespace engine {

using blockcodec::isPowerOfTwo;
using blockcodec::readLE32;

namespace {

constexpr int kBlockHeight = 4;
constexpr int kBlockBytes = 8;
// Block.values is sized for this widest block, so one Block type serves both bit depths.
constexpr int kMaxBlockWidth = 8;
// Modulation weights (eighths of colour B) of the four 2-bit values, and of the
// punch-through mode, whose value 2 is also fully transparent.
constexpr int kStandardWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};

enum HoleMode { kAllStored = 0, kAverageOfFour = 1, kHorizontal = 2, kVertical = 3 };

struct Block {
    PvrtcColour a;
    PvrtcColour b;
    bool punchThrough = false;  // 4 bpp: value 2 is transparent
    int holeMode = kAllStored;  // 2 bpp: how the unstored checkerboard pixels are filled
    // In 4 bpp the row stride is 4. In 2 bpp it is 8, the same as kMaxBlockWidth, which
    // unpackBlock uses.
    uint8_t values[kBlockHeight * kMaxBlockWidth] = {};  // raw 0..3, rows of blockWidth
};

// Colour A: the low half of the colour word; its lowest bit is the modulation mode, so blue
// has one bit less than colour B.
PvrtcColour colourA(uint32_t word)
{
    // With bit 15 set the colour is opaque, with 5-bit red and green, and blue's 4 stored bits are
    // widened by repeating their top bit. Otherwise it has 4-bit red and green, 3-bit blue and
    // 3-bit alpha, each widened the same way (alpha only doubled, so 0b111 gives 14).
    PvrtcColour c;
    if (word & 0x8000) {
        c.r = (word >> 10) & 0x1F;
        c.g = (word >> 5) & 0x1F;
        c.b = (word & 0x1E) | ((word & 0x1E) >> 4);
        c.a = 0xF;
    } else {
        c.r = ((word & 0xF00) >> 7) | ((word & 0xF00) >> 11);
        c.g = ((word & 0xF0) >> 3) | ((word & 0xF0) >> 7);
        c.b = ((word & 0xE) << 1) | ((word & 0xE) >> 2);
        c.a = (word & 0x7000) >> 11;
    }
    return c;
}

PvrtcColour colourB(uint32_t word)
{
    // With bit 31 set the colour is opaque 5-5-5. Otherwise 4-bit channels are widened by
    // repeating their top bit (nibble 0xF gives 31), and the 3 alpha bits are doubled.
    PvrtcColour c;
    if (word & 0x80000000u) {
        c.r = (word >> 26) & 0x1F;
        c.g = (word >> 21) & 0x1F;
        c.b = (word >> 16) & 0x1F;
        c.a = 0xF;
    } else {
        c.r = ((word & 0xF000000) >> 23) | ((word & 0xF000000) >> 27);
        c.g = ((word & 0xF00000) >> 19) | ((word & 0xF00000) >> 23);
        c.b = ((word & 0xF0000) >> 15) | ((word & 0xF0000) >> 19);
        c.a = (word & 0x70000000) >> 27;
    }
    return c;
}

Block unpackBlock(const uint8_t* data, bool do2bit)
{
    Block block;
    // Not const, because the 2 bpp checkerboard mode rewrites some of its bits before reading the
    // values.
    uint32_t modulation = readLE32(data);
    const uint32_t colours = readLE32(data + 4);
    block.a = colourA(colours & 0xFFFF);
    block.b = colourB(colours);
    const bool modeBit = (colours & 1) != 0;
    if (!do2bit) {
        block.punchThrough = modeBit;
        // Pixel i of the 4x4 block is in bits 2i and 2i+1.
        for (int i = 0; i < 16; ++i) {
            block.values[i] = static_cast<uint8_t>((modulation >> (2 * i)) & 3);
        }
        return block;
    }
    if (!modeBit) {
        // One bit per pixel: colour A or colour B.
        for (int i = 0; i < 32; ++i) {
            // Value 3 means weight 8 (all B) and value 0 means weight 0 (all A).
            block.values[i] = ((modulation >> i) & 1) ? 3 : 0;
        }
        return block;
    }
    // 2-bit values on a checkerboard; the first bits choose how the others are filled.
    if (modulation & 1) {
        block.holeMode = (modulation & (1u << 20)) ? kVertical : kHorizontal;
        if (modulation & (1u << 21)) {
            modulation |= 1u << 20;
        } else {
            modulation &= ~(1u << 20);
        }
    } else {
        block.holeMode = kAverageOfFour;
    }
    if (modulation & 2) {
        modulation |= 1;
    } else {
        modulation &= ~1u;
    }
    // Only pixels with x+y even are stored, 2 bits each in row order, 16 in all. The rest stay 0
    // until weight() fills them.
    for (int y = 0; y < kBlockHeight; ++y) {
        for (int x = 0; x < kMaxBlockWidth; ++x) {
            if (((x ^ y) & 1) == 0) {
                block.values[y * kMaxBlockWidth + x] = static_cast<uint8_t>(modulation & 3);
                modulation >>= 2;
            }
        }
    }
    return block;
}

// The four blocks around an area, with a lookup of modulation weights across their joins.
struct Neighbourhood {
    const Block* blocks[4];  // P, Q, R, S
    int blockWidth;

    // Table coordinates span two blocks each way, and the quadrant picks P, Q, R or S. In 4 bpp,
    // (5, 2) falls in Q.
    const Block& owner(int tx, int ty) const
    {
        return *blocks[(ty >= kBlockHeight ? 2 : 0) + (tx >= blockWidth ? 1 : 0)];
    }

    // Reads a neighbour's own stored value. pvrtcDecompress asks only for tx from blockWidth/2 to
    // 3·blockWidth/2−1 and ty from 2 to 5, so the ±1 lookups stay inside the 2x2 table.
    int storedWeight(int tx, int ty) const
    {
        const Block& block = owner(tx, ty);
        return kStandardWeights[block.values[(ty % kBlockHeight) * blockWidth + tx % blockWidth]];
    }

    // Weight of colour B at table position (tx, ty), in eighths; sets transparent for the
    // punch-through value.
    int weight(int tx, int ty, bool& transparent) const
    {
        const Block& block = owner(tx, ty);
        const int value = block.values[(ty % kBlockHeight) * blockWidth + tx % blockWidth];
        transparent = false;
        // In 4 bpp every pixel is stored, and punch-through blocks use their own table.
        if (blockWidth == 4) {
            if (block.punchThrough) {
                transparent = value == 2;
                return kPunchThroughWeights[value];
            }
            return kStandardWeights[value];
        }
        // The hole mode comes from the block that owns the pixel.
        if (block.holeMode == kAllStored || ((tx ^ ty) & 1) == 0) {
            return kStandardWeights[value];
        }
        switch (block.holeMode) {
            case kAverageOfFour:
                // This rounds to nearest: neighbours 3, 5, 8 and 0 give (16+2)>>2 = 4.
                return (storedWeight(tx - 1, ty) + storedWeight(tx + 1, ty) +
                        storedWeight(tx, ty - 1) + storedWeight(tx, ty + 1) + 2) >>
                       2;
            case kHorizontal:
                // Neighbours 3 and 8 give (11+1)>>1 = 6.
                return (storedWeight(tx - 1, ty) + storedWeight(tx + 1, ty) + 1) >> 1;
            default:
                return (storedWeight(tx, ty - 1) + storedWeight(tx, ty + 1) + 1) >> 1;
        }
    }
};

}  // namespace

// Example for a 4x2 grid: one loop puts y bit 0 at bit 0 and x bit 0 at bit 1, and the rest of x
// goes above. So (3,1) gives 3 | (1<<2) = 7, the last of the 8 blocks.
uint32_t pvrtcTwiddleUV(uint32_t xSize, uint32_t ySize, uint32_t x, uint32_t y)
{
    const uint32_t minDimension = xSize < ySize ? xSize : ySize;
    uint32_t twiddled = 0;
    uint32_t sourceBit = 1;
    uint32_t destinationBit = 1;
    int shift = 0;
    while (sourceBit < minDimension) {
        if (y & sourceBit) {
            twiddled |= destinationBit;
        }
        if (x & sourceBit) {
            twiddled |= destinationBit << 1;
        }
        sourceBit <<= 1;
        destinationBit <<= 2;
        ++shift;
    }
    // When the sizes are equal, both coordinates are used up by the loop and rest is 0 for
    // in-range values.
    const uint32_t rest = (xSize < ySize ? y : x) >> shift;
    return twiddled | (rest << (2 * shift));
}

void pvrtcInterpolateColours(const PvrtcColour& p, const PvrtcColour& q, const PvrtcColour& r,
                             const PvrtcColour& s, int blockWidth, int* out)
{
    // Sums carry blockWidth x 4 times the 5-bit (alpha 4-bit) value; the shifts divide that
    // out again while widening to 8 bits (v x 8 + v / 4, alpha a x 17).
    const int scaleShift = blockWidth == 4 ? 4 : 5;
    for (int v = 0; v < kBlockHeight; ++v) {
        for (int u = 0; u < blockWidth; ++u) {
            // The four weights add up to blockWidth×4. At u = v = 0, all of the weight is on P.
            const int wp = (blockWidth - u) * (kBlockHeight - v);
            const int wq = u * (kBlockHeight - v);
            const int wr = (blockWidth - u) * v;
            const int ws = u * v;
            const int sum[4] = {
                p.r * wp + q.r * wq + r.r * wr + s.r * ws,
                p.g * wp + q.g * wq + r.g * wr + s.g * ws,
                p.b * wp + q.b * wq + r.b * wr + s.b * ws,
                p.a * wp + q.a * wq + r.a * wr + s.a * ws,
            };
            int* dst = out + (v * blockWidth + u) * 4;
            for (int k = 0; k < 3; ++k) {
                // Full-scale values come out at 255: red 31 gives 248 + 7, and alpha 15 gives 15 ×
                // 17.
                dst[k] = (sum[k] >> (scaleShift + 2)) + (sum[k] >> (scaleShift - 3));
            }
            dst[3] = (sum[3] >> scaleShift) + (sum[3] >> (scaleShift - 4));
        }
    }
}

int pvrtcDecompress(const uint8_t* data, size_t length, int width, int height, uint8_t* out,
                    bool do2bit)
{
    // Bad sizes or null pointers return 0 before anything is written.
    if (data == nullptr || out == nullptr || !isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        return 0;
    }
    const int blockWidth = do2bit ? 8 : 4;
    // The grid is padded to at least 2 blocks each way. An 8x8 image at 2 bpp is 1x2 blocks but is
    // read as 2x2, so it needs 32 bytes.
    const int gridX = width / blockWidth > 2 ? width / blockWidth : 2;
    const int gridY = height / kBlockHeight > 2 ? height / kBlockHeight : 2;
    const size_t blockCount = static_cast<size_t>(gridX) * static_cast<size_t>(gridY);
    // Comparing against length / 8 avoids multiplying the block count by 8.
    if (length / kBlockBytes < blockCount) {
        return 0;
    }
    // When the grid is padded, these exceed width or height, and the extra pixels are skipped
    // below.
    const int gridPixelsX = gridX * blockWidth;
    const int gridPixelsY = gridY * kBlockHeight;
    int colourA[kBlockHeight * kMaxBlockWidth * 4];
    int colourB[kBlockHeight * kMaxBlockWidth * 4];
    for (int by = 0; by < gridY; ++by) {
        for (int bx = 0; bx < gridX; ++bx) {
            // Neighbours wrap around, so the last column's Q and S come from column 0.
            const int x1 = (bx + 1) % gridX;
            const int y1 = (by + 1) % gridY;
            // gridX and gridY are powers of two, so the twiddled indices stay below blockCount and
            // inside the bytes checked above. Each block is unpacked once for each of the four
            // groups it is a corner of.
            const Block blocks[4] = {
                unpackBlock(data + pvrtcTwiddleUV(gridX, gridY, bx, by) * kBlockBytes, do2bit),
                unpackBlock(data + pvrtcTwiddleUV(gridX, gridY, x1, by) * kBlockBytes, do2bit),
                unpackBlock(data + pvrtcTwiddleUV(gridX, gridY, bx, y1) * kBlockBytes, do2bit),
                unpackBlock(data + pvrtcTwiddleUV(gridX, gridY, x1, y1) * kBlockBytes, do2bit),
            };
            const Neighbourhood around{{&blocks[0], &blocks[1], &blocks[2], &blocks[3]},
                                       blockWidth};
            pvrtcInterpolateColours(blocks[0].a, blocks[1].a, blocks[2].a, blocks[3].a,
                                    blockWidth, colourA);
            pvrtcInterpolateColours(blocks[0].b, blocks[1].b, blocks[2].b, blocks[3].b,
                                    blockWidth, colourB);
            // The area runs from the centre of P to the centre of S.
            for (int v = 0; v < kBlockHeight; ++v) {
                // The half-block offset wraps. In 4 bpp, the last block row's v = 2 lands on y =
                // 0.
                const int y = (by * kBlockHeight + kBlockHeight / 2 + v) % gridPixelsY;
                if (y >= height) {
                    continue;
                }
                for (int u = 0; u < blockWidth; ++u) {
                    const int x = (bx * blockWidth + blockWidth / 2 + u) % gridPixelsX;
                    if (x >= width) {
                        continue;
                    }
                    bool transparent = false;
                    // The weight table uses the same half-block offset as the pixel position.
                    const int w = around.weight(blockWidth / 2 + u, kBlockHeight / 2 + v,
                                                transparent);
                    const int* a = colourA + (v * blockWidth + u) * 4;
                    const int* b = colourB + (v * blockWidth + u) * 4;
                    uint8_t* dst = out + (static_cast<size_t>(y) * width + x) * 4;
                    for (int k = 0; k < 4; ++k) {
                        // w = 0 gives A and w = 8 gives B. With A 200, B 40 and w 3, the result is
                        // (1000+120)/8 = 140.
                        dst[k] = static_cast<uint8_t>((a[k] * (8 - w) + b[k] * w) / 8);
                    }
                    // A punch-through pixel keeps its blended colour, but its alpha is forced to
                    // 0.
                    if (transparent) {
                        dst[3] = 0;
                    }
                }
            }
        }
    }
    // The same value is returned for both bit depths.
    return width * height / 2;
}

}  // namespace engine
