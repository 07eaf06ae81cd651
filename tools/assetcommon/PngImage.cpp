/*
 * Converts between the Image pixel buffer and PNG bytes through libpng's simplified png_image API,
 * and wraps both directions with file reading and writing. encodePng first repacks the RGBA buffer
 * into the requested layout: full RGBA, grey plus alpha, grey, or an index buffer and colour map
 * from buildPalette. It then asks libpng for the encoded size and encodes into a buffer of that
 * size. decodePng always asks libpng for RGBA output, whatever the file holds. Errors come back as
 * a message string, which the path forms pass to reportError.
 */
#include "tools/assetcommon/PngImage.h"

#include "tools/assetcommon/AssetFiles.h"

#include <png.h>

#include <cstring>
#include <map>

namespace tools {

void Image::resize(int w, int h)
{
    width = w;
    height = h;
    // Every byte starts at zero, so a fresh picture is fully transparent black. The byte count is
    // multiplied in size_t, not int.
    rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
}

namespace {

bool buildPalette(const Image& image, std::vector<std::uint8_t>* indices,
                  std::vector<std::uint8_t>* colormap, std::string* error)
{
    // Entries sorted by colour value, so the palette does not depend on pixel order.
    // Neighbouring pixels mostly share a colour, so the last one is remembered.
    std::map<std::uint32_t, int> entries;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::uint32_t last = 0;
    bool haveLast = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        // Packs one pixel into a word with red in the top byte, so map order sorts by R, then G,
        // then B, then A.
        const std::uint32_t key = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        // Only a change of colour touches the map; each pixel in a run of equal pixels costs one
        // comparison.
        if (!haveLast || key != last) {
            entries.emplace(key, 0);
            last = key;
            haveLast = true;
        }
    }
    // A palette index must fit in one byte, so at most 256 distinct RGBA values are allowed.
    if (entries.size() > 256) {
        *error = "more than 256 colours for a palette image";
        return false;
    }
    int next = 0;
    // Indices follow sorted colour order. With opaque black (0x000000FF) and opaque white
    // (0xFFFFFFFF), black gets index 0 and white index 1, and colormap holds their four bytes each
    // in that order.
    for (auto& entry : entries) {
        entry.second = next++;
        colormap->push_back(static_cast<std::uint8_t>(entry.first >> 24));
        colormap->push_back(static_cast<std::uint8_t>(entry.first >> 16));
        colormap->push_back(static_cast<std::uint8_t>(entry.first >> 8));
        colormap->push_back(static_cast<std::uint8_t>(entry.first));
    }
    indices->resize(count);
    haveLast = false;
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        const std::uint32_t key = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        // Uses the same run shortcut as the first pass. haveLast was reset, so the first pixel
        // always looks up its index.
        if (!haveLast || key != last) {
            lastIndex = static_cast<std::uint8_t>(entries[key]);
            last = key;
            haveLast = true;
        }
        (*indices)[i] = lastIndex;
    }
    return true;
}

}  // namespace

bool encodePng(const Image& image, PngLayout layout, std::vector<std::uint8_t>* bytes,
               std::string* error)
{
    if (image.width <= 0 || image.height <= 0) {
        *error = "empty image";
        return false;
    }
    png_image png;
    // The simplified API needs the structure zeroed, with only the version set, before use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);

    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> colormap;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    switch (layout) {
    case PngLayout::Rgba:
        png.format = PNG_FORMAT_RGBA;
        // Rgba needs no conversion; the buffer is copied as it is.
        pixels = image.rgba;
        break;
    case PngLayout::GreyAlpha:
        png.format = PNG_FORMAT_GA;
        pixels.resize(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            // Grey layouts keep the red byte as the grey level and drop green and blue.
            pixels[i * 2] = image.rgba[i * 4];
            pixels[i * 2 + 1] = image.rgba[i * 4 + 3];
        }
        break;
    case PngLayout::Grey:
        png.format = PNG_FORMAT_GRAY;
        pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            pixels[i] = image.rgba[i * 4];
        }
        break;
    case PngLayout::Palette:
        png.format = PNG_FORMAT_RGBA_COLORMAP;
        if (!buildPalette(image, &pixels, &colormap, error)) {
            return false;
        }
        // colormap holds four bytes per entry, so 8 bytes give 2 entries.
        png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
        break;
    }

    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // This first call, made with no output buffer, only reports the encoded size. A row stride of
    // 0 means rows are packed edge to edge, and a colour map is passed only for the palette
    // layout.
    if (!png_image_write_get_memory_size(png, size, 0, pixels.data(), 0, map)) {
        *error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    bytes->resize(size);
    if (!png_image_write_to_memory(&png, bytes->data(), &size, 0, pixels.data(), 0, map)) {
        *error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    // The second call writes back the size it really used, and the buffer is trimmed to that size.
    bytes->resize(size);
    return true;
}

bool decodePng(const std::vector<std::uint8_t>& bytes, Image* image, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        *error = std::string("not a readable PNG: ") + png.message;
        return false;
    }
    // Asking for RGBA makes libpng convert grey, palette and other inputs to four 8-bit channels,
    // which is what Image holds.
    png.format = PNG_FORMAT_RGBA;
    // The buffer is sized from the header before the read is finished, because finishing writes
    // straight into it.
    image->resize(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
        *error = std::string("PNG decoding failed: ") + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Image& image, PngLayout layout)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!encodePng(image, layout, &bytes, &error)) {
        reportError(path, error);
        return false;
    }
    // Only encoding errors are reported here; the result of the file write is returned as it is.
    return writeFileAtomically(path, bytes);
}

bool readPng(const std::string& path, Image* image)
{
    std::vector<std::uint8_t> bytes;
    // A failure from readFile is returned without a second report here.
    if (!readFile(path, &bytes)) {
        return false;
    }
    std::string error;
    if (!decodePng(bytes, image, &error)) {
        reportError(path, error);
        return false;
    }
    return true;
}

}  // namespace tools
