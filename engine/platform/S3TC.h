#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// S3TC (DXT) kinds, as the DDS reader passes them.
enum S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Decodes a width x height S3TC image into RGBA8888 rows of width pixels. Blocks cover
// (width + 3) / 4 by (height + 3) / 4; out is cleared first and nothing past length is read.
// False when a block was missing or the kind is unknown (the missing part stays zero).
bool s3tcDecode(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                int kind);
// One block of 8 (DXT1) or 16 bytes into a 4x4 RGBA tile (64 bytes, rows top first).
void s3tcDecodeBlock(const uint8_t* block, uint8_t* tile, int kind);

}  // namespace engine
