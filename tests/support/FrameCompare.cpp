/*
 * Reads back the framebuffer and counts the pixels that differ from a picture built out of boxes,
 * where later boxes cover earlier ones and opaque black fills the rest.
 */
#include "tests/support/FrameCompare.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

int countWrongPixels(int width, int height, const std::vector<PixelBox>& boxes)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Without a box, the pixel must be opaque black (alpha 0xFF).
            uint32_t expected = 0x000000FF;
            for (const PixelBox& box : boxes) {
                if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
                    expected = box.colour;
                }
            }
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int channel = 0; channel < 4; ++channel) {
                // Channel 0 takes the top byte: for colour 0xFF000080, channel 0 expects 255 and
                // channel 3 expects 128.
                const int e = static_cast<int>((expected >> (24 - 8 * channel)) & 0xFF);
                // The software renderer may round a step either way.
                if (std::abs(p[channel] - e) > 2) {
                    if (wrong++ < 5) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << channel
                                      << " is " << int(p[channel]) << ", expected " << e;
                    }
                    // One bad channel marks the pixel wrong, so each pixel counts at most once.
                    break;
                }
            }
        }
    }
    return wrong;
}

}  // namespace testsupport
