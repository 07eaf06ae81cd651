#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A rectangle of one colour expected in a read-back frame.
struct PixelBox {
    int x0, y0, x1, y1;  // pixels, y up, end exclusive
    uint32_t colour;     // 0xRRGGBBAA
};

// Reads back the bottom-left width x height pixels of the current framebuffer and compares each
// with the colour of the last box that holds it (opaque black outside every box), every channel
// within 2 steps. The first five wrong pixels are reported as test failures; returns how many
// pixels were wrong.
int countWrongPixels(int width, int height, const std::vector<PixelBox>& boxes);

}  // namespace testsupport
