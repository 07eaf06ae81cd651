/*
 * Reads a PNG file through libpng's simplified API into tightly packed RGBA bytes.
 */
#include "tests/support/PngFile.h"

#include <png.h>

namespace testsupport {

bool readPng(const std::string& path, Png* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Setting the format before the finish step makes libpng convert any input layout to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    out->width = image.width;
    out->height = image.height;
    // A row stride of 0 means rows of exactly width × 4 bytes. If the begin step fails, out is
    // left untouched.
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

}  // namespace testsupport
