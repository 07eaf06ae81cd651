#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// ATC kinds, as the KTX reader passes them.
enum ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Decodes a width x height ATC image into RGBA8888 rows of width pixels (red in byte 0).
// Same block walk and failure rules as s3tcDecode.
bool atitcDecode(const uint8_t* data, size_t length, uint8_t* out, int width, int height,
                 int kind);
// One block of 8 (ATC RGB) or 16 bytes into a 4x4 RGBA tile (64 bytes, rows top first).
void atitcDecodeBlock(const uint8_t* block, uint8_t* tile, int kind);

}  // namespace engine
