#pragma once

// Internal to the font sources: the font library's types appear nowhere else.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <memory>

namespace engine {

// Renders an outline into a new 8-bit coverage image covering the grid-fitted box (26.6,
// multiples of 64); the outline is moved so the box starts at the origin. Null when the box is
// empty, memory is short or the outline cannot be rendered.
std::unique_ptr<uint8_t[]> rasterizeOutline(FT_Library library, FT_Outline& outline,
                                            const FT_BBox& box);

}  // namespace engine
