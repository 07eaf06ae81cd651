#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// One colour of a PVRTC block as stored: red, green and blue in 5 bits, alpha in 4 bits.
struct PvrtcColour {
    int r = 0, g = 0, b = 0, a = 0;
};

// Decodes a PVRTC image (4 bits per pixel in 4x4 blocks, or 2 bits in 8x4 blocks when do2bit
// is true) into RGBA8888 at out + (y x width + x) x 4. Width and height must be powers of
// two; the block grid is at least 2 x 2 and the data must hold all of it. Returns
// width x height / 2, or 0 when the sizes or the data length do not fit (nothing written).
int pvrtcDecompress(const uint8_t* data, size_t length, int width, int height, uint8_t* out,
                    bool do2bit);

// Index of block (x, y) in a twiddled grid of xSize x ySize blocks: row bits at even and
// column bits at odd positions while both dimensions have bits, then the rest of the larger.
uint32_t pvrtcTwiddleUV(uint32_t xSize, uint32_t ySize, uint32_t x, uint32_t y);

// Bilinear interpolation of the four block colours P (top-left), Q (top-right), R (bottom-
// left) and S (bottom-right) over the block-sized area between their centres, expanded to
// 8 bits a channel: out holds blockWidth x 4 RGBA entries, rows top first.
void pvrtcInterpolateColours(const PvrtcColour& p, const PvrtcColour& q, const PvrtcColour& r,
                             const PvrtcColour& s, int blockWidth, int* out);

}  // namespace engine
