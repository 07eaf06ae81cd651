#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

constexpr size_t kETC1BlockBytes = 8;       // one 4x4 block
constexpr size_t kETC1PkmHeaderBytes = 16;  // "PKM 10", format, padded and plain sizes

// Decodes a width x height ETC1 image (blocks row-major over the size rounded up to 4) into
// out with the given row stride in bytes: 3-byte RGB888 or 2-byte little-endian RGB565
// pixels. 0 on success; -1 for another pixel size or when the data holds fewer blocks than
// the size needs (nothing is read past length).
int etc1DecodeImage(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                    int pixelSize, size_t stride);
// One 8-byte block into a 4x4 RGB888 tile (48 bytes, rows top first).
void etc1DecodeBlock(const uint8_t* block, uint8_t* tile);
// One half of a block: the base colour with its modifier table, over the pixels of the
// sub-block (left/right halves, or top/bottom when flipped).
void etc1DecodeSubblock(uint8_t* tile, int r, int g, int b, int table, uint32_t indices,
                        bool second, bool flipped);

// A PKM header: at least 16 bytes, magic and version "10", format 0, padded sizes at most 3
// above the plain sizes.
bool etc1PkmIsValid(const uint8_t* header, size_t length);
// The plain width and height fields (big-endian); the header must be at least 16 bytes.
int etc1PkmGetWidth(const uint8_t* header);
int etc1PkmGetHeight(const uint8_t* header);

}  // namespace engine
