#pragma once

#include "tools/assetcommon/PngImage.h"

#include <string>

namespace tools {

// Renders an SVG whose width and height (user units = points) are given, at `scale` pixels
// per point. The picture's size in points is rounded up to a half point, so that every even
// scale gives whole pixels and the 2x and 4x pictures of one source have the same point size.
// Reports (naming the file) and returns false for a missing or malformed source.
bool rasteriseSvg(const std::string& path, int scale, Image* image);

// Renders a square SVG into a side x side picture, whatever its size in points (icons in the
// desktop's fixed sizes). Reports and returns false for a missing, malformed or oblong source.
bool rasteriseSvgSquare(const std::string& path, int side, Image* image);

// Size in pixels of a `points`-long side at `scale` (an even number of pixels per point).
int pixelsForPoints(double points, int scale);

}  // namespace tools
