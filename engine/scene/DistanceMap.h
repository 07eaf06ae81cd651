#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// Turns an 8-bit glyph coverage image into a signed distance map with spread pixels of
// margin on every side: (width + 2 spread) x (height + 2 spread) bytes, 128 on the edge,
// above 128 inside, 16 levels per pixel of distance.
std::unique_ptr<uint8_t[]> makeDistanceMap(const uint8_t* coverage, int width, int height,
                                           int spread);

}  // namespace engine
