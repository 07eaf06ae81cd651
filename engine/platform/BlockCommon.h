#pragma once

// Pieces shared by the block decoders and container readers: the S3TC and ATC block walk and
// alpha encodings, and little-endian field reads. Private to the image decoders.

#include <cstddef>
#include <cstdint>

namespace engine {
namespace blockcodec {

constexpr int kBlockEdge = 4;          // pixels per block side
constexpr int kTileBytes = 4 * 4 * 4;  // one decoded block, RGBA
constexpr int kKindOpaque = 1;         // colour only: DXT1, ATC RGB
constexpr int kKindExplicitAlpha = 3;  // 4 bits of alpha per pixel: DXT3, ATC explicit
constexpr int kKindInterpolatedAlpha = 5;  // 3-bit codes into an alpha ramp: DXT5, ATC

// Decodes one block into a 4x4 RGBA tile, pixel 0 top-left, row by row.
using BlockDecoder = void (*)(const uint8_t* block, uint8_t* tile, int kind);

bool isKnownKind(int kind);
// 8 bytes for opaque blocks, 16 for the kinds with an alpha part.
size_t blockBytes(int kind);

// Colour fields of S3TC and ATC blocks widened to 8 bits: a 5-bit field gets zero low bits
// (31 is 248), a 6-bit one repeats its top bits below them (63 is 255).
int expand5(int v);
int expand6(int v);
// The channel a third of the way from a to b, taken as x 21 / 64 rather than / 3, so a
// ramp's inner entries sit a little darker than exact thirds.
int thirdOfTheWay(int a, int b);

uint16_t readLE16(const uint8_t* p);
uint32_t readLE32(const uint8_t* p);
bool isPowerOfTwo(int64_t v);

// Writes the alpha channel of a decoded tile from the 8-byte alpha part of a block.
void applyExplicitAlpha(const uint8_t* alphaPart, uint8_t* tile);
void applyInterpolatedAlpha(const uint8_t* alphaPart, uint8_t* tile);

// Decodes a width x height image of 4x4 blocks ((w + 3) / 4 across, (h + 3) / 4 down) into
// out (width x height x 4 bytes, rows tightly packed). The output is cleared first and only
// whole blocks inside the data are decoded, so a short level leaves zeros; the result says
// whether every block was present. An unknown kind writes zeros and fails.
bool decodeBlockImage(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                      int kind, BlockDecoder decodeBlock);

}  // namespace blockcodec
}  // namespace engine
