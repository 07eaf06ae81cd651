/*
 * Encodes an RGBA image as a PNG with libpng and puts it in place by writing a sibling .tmp file
 * and renaming it over the target, so a failed write leaves no half-written file at the path.
 * encode() does the libpng work on a file that is already open. writePng checks its input, then
 * opens, closes and renames the file, and removes the temporary file on any failure.
 */
#include "engine/platform/linux/PngWriter.h"

#include "engine/foundation/Log.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace engine {

namespace {

bool encode(FILE* file, const uint8_t* rgba, unsigned width, unsigned height)
{
    // Made before the error jump point, so a jump back leaks nothing.
    std::vector<png_bytep> rows(height);
    for (unsigned y = 0; y < height; ++y) {
        // Rows are width * 4 bytes apart with no padding; the cast only meets libpng's non-const
        // row type, and writing reads the rows.
        rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so both structs are freed on that path as well
    // as when info cannot be made.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* rgba, unsigned width, unsigned height)
{
    if (rgba == nullptr || width == 0 || height == 0) {
        log("writePng: nothing to write to %s", path.c_str());
        return false;
    }
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        log("writePng: cannot create %s", temporary.c_str());
        return false;
    }
    const bool encoded = encode(file, rgba, width, height);
    // The close is checked too, because buffered bytes are only written out then.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        log("writePng: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
