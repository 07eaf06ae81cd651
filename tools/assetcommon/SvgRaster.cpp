/*
 * Rasterises SVG sources into Image pictures through librsvg and cairo. openSvg loads a handle and
 * checks its intrinsic size. render draws the handle into a cairo ARGB surface and converts that
 * to straight RGBA. The two public entry points choose the pixel size and scale, then call these
 * two in that order. render always releases the handle, so a caller unrefs it only when it stops
 * before render.
 */
#include "tools/assetcommon/SvgRaster.h"

#include "tools/assetcommon/AssetFiles.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Larger sources are a mistake in the art, not a sprite: one side of a full page at 4x.
constexpr double kMaxSidePoints = 1024.0;

// The source's handle and its size in points; null (reported) for a missing or malformed one.
RsvgHandle* openSvg(const std::string& path, double* width, double* height)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (handle == nullptr) {
        reportError(path, std::string("not a readable SVG: ") +
                              (error != nullptr ? error->message : "unknown error"));
        if (error != nullptr) {
            g_error_free(error);
        }
        return nullptr;
    }
    rsvg_handle_set_dpi(handle, 96.0);
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height) || *width <= 0.0 ||
        *height <= 0.0 || *width > kMaxSidePoints || *height > kMaxSidePoints) {
        reportError(path, "the svg element needs an absolute width and height from 1 to 1024");
        g_object_unref(handle);
        return nullptr;
    }
    return handle;
}

// Draws the opened source into a pixelWidth x pixelHeight picture, its viewport scaled by
// `scale`; takes the handle.
bool render(const std::string& path, RsvgHandle* handle, double width, double height,
            double scale, int pixelWidth, int pixelHeight, Image* image)
{
    GError* error = nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(surface);
    // The viewport is the source size times the scale, anchored at the top left; a 10 x 6 point
    // source at scale 4 gets a 40 x 24 viewport.
    const RsvgRectangle viewport = {0.0, 0.0, width * scale, height * scale};
    const bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    cairo_destroy(cr);
    // The handle is released here on both paths, so callers must not use it after render.
    g_object_unref(handle);
    if (!rendered) {
        reportError(path, std::string("cannot render: ") +
                              (error != nullptr ? error->message : "unknown error"));
        if (error != nullptr) {
            g_error_free(error);
        }
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);

    // Cairo holds premultiplied native-endian ARGB words; PNG wants straight RGBA bytes.
    image->resize(pixelWidth, pixelHeight);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixelHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < pixelWidth; ++x) {
            const std::uint32_t argb = row[x];
            // Each cairo pixel is read as a 32-bit word with alpha in the top byte and red, green
            // and blue below it, so byte order does not matter.
            const unsigned a = argb >> 24;
            std::uint8_t* out = image->pixel(x, y);
            out[3] = static_cast<std::uint8_t>(a);
            // Fully transparent pixels keep the zeros that resize wrote, since their colour cannot
            // be divided by alpha.
            if (a == 0) {
                continue;
            }
            const unsigned channels[3] = {(argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff};
            for (int c = 0; c < 3; ++c) {
                // Un-premultiplies with rounding: red 64 at alpha 128 gives (64 * 255 + 64) / 128
                // = 128. The min caps the result at 255.
                out[c] = static_cast<std::uint8_t>(std::min(255u, (channels[c] * 255 + a / 2) / a));
            }
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace

int pixelsForPoints(double points, int scale)
{
    // Rounds the side up to a half point, then scales it. For 10.2 points, ceil(20.4) = 21 half
    // points, which gives 21 pixels at scale 2 and 42 at scale 4. The 1e-9 stops float error just
    // above a half point from adding another half point.
    return static_cast<int>(std::ceil(points * 2.0 - 1e-9)) * scale / 2;
}

bool rasteriseSvg(const std::string& path, int scale, Image* image)
{
    // Odd scales are refused, since a half-point size times an odd scale could give half a pixel.
    if (scale <= 0 || scale % 2 != 0) {
        reportError(path, "scale must be a positive even number, not " + std::to_string(scale));
        return false;
    }
    double width = 0.0;
    double height = 0.0;
    RsvgHandle* handle = openSvg(path, &width, &height);
    return handle != nullptr && render(path, handle, width, height, scale,
                                       pixelsForPoints(width, scale),
                                       pixelsForPoints(height, scale), image);
}

bool rasteriseSvgSquare(const std::string& path, int side, Image* image)
{
    if (side <= 0 || side > 4096) {
        reportError(path, "the side must be from 1 to 4096 pixels, not " + std::to_string(side));
        return false;
    }
    double width = 0.0;
    double height = 0.0;
    RsvgHandle* handle = openSvg(path, &width, &height);
    if (handle == nullptr) {
        return false;
    }
    if (width != height) {
        reportError(path, "a square picture needs a square source");
        g_object_unref(handle);
        return false;
    }
    // Scaling by side / width stretches the viewport to exactly side pixels; a 24-point source for
    // a 48-pixel side uses scale 2.
    return render(path, handle, width, height, side / width, side, side, image);
}

}  // namespace tools
