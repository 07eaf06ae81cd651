/*
 * Shared helpers for the S3TC and ATC decoders: little-endian reads, colour widening, the two
 * 8-byte alpha encodings and the image walk. decodeBlockImage clears the output, then visits
 * blocks row-major, has the format's BlockDecoder fill a 64-byte tile and copies the tile's
 * visible part into the image.
 */
#include "engine/platform/BlockCommon.h"

#include <cstring>

namespace engine {
namespace blockcodec {

bool isKnownKind(int kind)
{
    return kind == kKindOpaque || kind == kKindExplicitAlpha || kind == kKindInterpolatedAlpha;
}

size_t blockBytes(int kind)
{
    // Any kind other than opaque counts as 16 bytes; decodeBlockImage rejects unknown kinds before
    // asking.
    return kind == kKindOpaque ? 8 : 16;
}

int expand5(int v)
{
    return v << 3;
}

int expand6(int v)
{
    // Example: 32 becomes 128 | 2 = 130.
    return (v << 2) | (v >> 4);
}

int thirdOfTheWay(int a, int b)
{
    // Example: a 255 and b 0 give 510 x 21 >> 6 = 167, where an exact third of the way would be
    // 170.
    return (2 * a + b) * 21 >> 6;
}

uint16_t readLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void applyExplicitAlpha(const uint8_t* alphaPart, uint8_t* tile)
{
    // 4 bits per pixel, lowest first; x17 spreads 0..15 over 0..255.
    for (int i = 0; i < 16; ++i) {
        // Example: byte 0xF0 gives pixel 0 alpha 0 and pixel 1 alpha 255.
        const int nibble = (alphaPart[i / 2] >> ((i % 2) * 4)) & 0xF;
        tile[i * 4 + 3] = static_cast<uint8_t>(nibble * 17);
    }
}

void applyInterpolatedAlpha(const uint8_t* alphaPart, uint8_t* tile)
{
    const int a0 = alphaPart[0];
    const int a1 = alphaPart[1];
    int ramp[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // a0 >= a1 (equal included) gives six interpolated steps; otherwise four, with fixed 0 and 255
    // in the last two entries. Example: a0 255 and a1 0 give entry 2 as 1530 / 7 = 218.
    if (a0 >= a1) {
        for (int i = 1; i <= 6; ++i) {
            ramp[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (int i = 1; i <= 4; ++i) {
            ramp[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        ramp[6] = 0;
        ramp[7] = 255;
    }
    // The six code bytes form a 48-bit little-endian field, three bits per pixel, pixel 0 in the
    // lowest bits.
    uint64_t codes = 0;
    for (int i = 0; i < 6; ++i) {
        codes |= static_cast<uint64_t>(alphaPart[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        tile[i * 4 + 3] = static_cast<uint8_t>(ramp[(codes >> (3 * i)) & 7]);
    }
}

bool isPowerOfTwo(int64_t v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

bool decodeBlockImage(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                      int kind, BlockDecoder decodeBlock)
{
    if (out == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Cleared before the data and kind checks, so every later failure leaves zeros where nothing
    // was decoded.
    std::memset(out, 0, rowBytes * static_cast<size_t>(height));
    if (data == nullptr || !isKnownKind(kind)) {
        return false;
    }
    const size_t bytesPerBlock = blockBytes(kind);
    const int blocksAcross = (width + kBlockEdge - 1) / kBlockEdge;
    const int blocksDown = (height + kBlockEdge - 1) / kBlockEdge;
    uint8_t tile[kTileBytes];
    size_t offset = 0;
    for (int by = 0; by < blocksDown; ++by) {
        for (int bx = 0; bx < blocksAcross; ++bx) {
            // Written so the subtraction cannot underflow: a length under one block, or an offset
            // past the last whole block, ends the walk with the earlier blocks already written.
            if (length < bytesPerBlock || offset > length - bytesPerBlock) {
                return false;
            }
            decodeBlock(data + offset, tile, kind);
            offset += bytesPerBlock;
            const int x0 = bx * kBlockEdge;
            const int y0 = by * kBlockEdge;
            // Edge blocks are clipped: a width of 5 copies 4 columns from the first block and 1
            // from the second.
            const int columns = width - x0 < kBlockEdge ? width - x0 : kBlockEdge;
            const int rows = height - y0 < kBlockEdge ? height - y0 : kBlockEdge;
            for (int row = 0; row < rows; ++row) {
                std::memcpy(out + static_cast<size_t>(y0 + row) * rowBytes +
                                static_cast<size_t>(x0) * 4,
                            tile + row * kBlockEdge * 4, static_cast<size_t>(columns) * 4);
            }
        }
    }
    return true;
}

}  // namespace blockcodec
}  // namespace engine
