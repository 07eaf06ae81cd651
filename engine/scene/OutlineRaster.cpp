/*
 * Renders a FreeType outline into a new, zero-filled 8-bit grey buffer sized to a grid-fitted box,
 * and moves the outline in place so the box starts at the origin; the caller owns the buffer.
 */
#include "engine/scene/OutlineRaster.h"

#include FT_BITMAP_H

#include <new>

namespace engine {

std::unique_ptr<uint8_t[]> rasterizeOutline(FT_Library library, FT_Outline& outline,
                                            const FT_BBox& box)
{
    // The box is 26.6 fixed point, so the shift gives whole pixels: 64 to 704 spans 640 units, or
    // 10 pixels.
    const FT_Pos width = (box.xMax - box.xMin) >> 6;
    const FT_Pos rows = (box.yMax - box.yMin) >> 6;
    if (width <= 0 || rows <= 0) return nullptr;
    // The trailing () zero-fills the buffer, so pixels the outline does not cover read as 0.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(width) * size_t(rows)]());
    if (pixels == nullptr) return nullptr;
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(rows);
    target.pitch = static_cast<int>(width);
    target.buffer = pixels.get();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    // The outline stays moved after return, even when rendering fails.
    FT_Outline_Translate(&outline, -box.xMin, -box.yMin);
    if (FT_Outline_Get_Bitmap(library, &outline, &target) != 0) return nullptr;
    return pixels;
}

}  // namespace engine
