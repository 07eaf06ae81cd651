// The library-backed decoders of Image: PNG, JPEG, TIFF and WebP.

#include "engine/platform/Image.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// ---- PNG

struct PngSource {
    const unsigned char* data;
    size_t size;
    // offset counts the bytes already handed to libpng and never passes size, because pngRead
    // checks each request before copying.
    size_t offset;
};

// libpng's read callback copies count bytes from the in-memory buffer, or raises a libpng error
// when fewer than count remain. A truncated file therefore ends in the setjmp branch of
// initWithPngData, not in a read past the end.
void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // size - offset cannot wrap, because offset only grows by counts that already passed this
    // check.
    if (count > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// Decoders report failure only through their result, so libpng stays quiet.
void pngError(png_structp png, png_const_charp /*message*/)
{
    // Jumps straight back to the setjmp in initWithPngData; libpng requires an error handler not
    // to return, and this one never does.
    png_longjmp(png, 1);
}

void pngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Scales each pixel's colour by its alpha in place, using (c * (a + 1)) >> 8 as a quick divide by
// 255. With a = 255 colour stays as it is (c * 256 >> 8 = c), and with a = 0 it becomes 0. For c =
// 200 at a = 127 the result is 200 * 128 >> 8 = 100. Alpha itself is left unchanged.
void premultiplyRGBA(unsigned char* pixels, int64_t pixelCount)
{
    for (int64_t i = 0; i < pixelCount; ++i, pixels += 4) {
        const unsigned alpha = pixels[3] + 1u;
        pixels[0] = static_cast<unsigned char>((pixels[0] * alpha) >> 8);
        pixels[1] = static_cast<unsigned char>((pixels[1] * alpha) >> 8);
        pixels[2] = static_cast<unsigned char>((pixels[2] * alpha) >> 8);
    }
}

// ---- JPEG

struct JpegError {
    // Must stay the first member: jpegErrorExit casts the library's jpeg_error_mgr pointer back to
    // the whole JpegError to reach jump.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg's fatal error hook, whose default would exit the process. The message is formatted into
// a local buffer and dropped, then control longjmps to the setjmp in initWithJpgData.
void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Discards warnings and trace messages, which the standard handler would print to stderr.
void jpegOutputMessage(j_common_ptr /*info*/) {}

// ---- TIFF

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// All or nothing: a negative request, or one larger than what remains, reads 0 bytes, which
// libtiff takes as a failed read.
tsize_t tiffRead(thandle_t handle, tdata_t out, tsize_t count)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (count < 0 || static_cast<toff_t>(count) > source->size - source->offset) {
        return 0;
    }
    std::memcpy(out, source->data + source->offset, static_cast<size_t>(count));
    source->offset += static_cast<toff_t>(count);
    return count;
}

// The image is opened read-only, so writes report 0 bytes written.
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

// libtiff's seek callback. Example: with size 100 and the current offset at 10, a SEEK_CUR whose
// offset holds the unsigned form of -4 gives target 6. A target below 0 or past size returns -1
// and leaves the position unchanged.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    // Offsets arrive unsigned; from the current position or the end they are signed moves.
    const auto move = static_cast<int64_t>(offset);
    int64_t target;
    switch (whence) {
        case SEEK_SET:
            target = move;
            break;
        case SEEK_CUR:
            target = static_cast<int64_t>(source->offset) + move;
            break;
        case SEEK_END:
            target = static_cast<int64_t>(source->size) + move;
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    if (target < 0 || target > static_cast<int64_t>(source->size)) {
        return static_cast<toff_t>(-1);
    }
    source->offset = static_cast<toff_t>(target);
    return source->offset;
}

// Nothing to release: the buffer belongs to the caller of initWithTiffData.
int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// Returning 0 tells libtiff the data cannot be memory-mapped, so every read goes through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

// Installs null handlers once per process, so libtiff prints no errors or warnings anywhere.
// std::call_once makes concurrent first calls from loading threads wait for the single setup.
void silenceTiff()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

}  // namespace

bool Image::initWithPngData(const unsigned char* data, int64_t length)
{
    // The first eight bytes must be the PNG signature; anything shorter is refused before libpng
    // is touched.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError,
                                             pngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, static_cast<size_t>(length), 0};
    // These are volatile so that values assigned after setjmp are still seen in the error branch
    // after a longjmp. Both start null, and free of null does nothing, so the branch may free them
    // whichever step failed.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Every later libpng failure, and each png_longjmp below, resumes here with a nonzero result.
    // The branch frees whatever buffers exist and destroys both structs.
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The format's own limit: the size checks below refuse what is over the image bound with
    // their line, before any row is allocated (the library would refuse it without a word).
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    // Before the library sizes its row buffers: a side over the bound goes no further.
    if (!imageSizeAllowed(width, height, 1)) {
        png_longjmp(png, 1);
    }
    // These transforms must be requested before png_read_update_info. They turn palette into RGB,
    // gray below 8 bits into 8 bits, tRNS transparency into a full alpha channel, 16-bit channels
    // into 8, and packed sub-byte samples into one per byte, so every result has 8-bit channels.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Lets png_read_image gather all passes of an interlaced image into the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    PixelFormat format;
    int bytesPerPixel;
    // The colour type after the transforms picks the render format. A 16-bit RGBA file, for
    // example, ends as RGBA8888 with 4 bytes per pixel.
    switch (png_get_color_type(png, info)) {
        case PNG_COLOR_TYPE_GRAY:
            format = PixelFormat::I8;
            bytesPerPixel = 1;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            format = PixelFormat::AI88;
            bytesPerPixel = 2;
            break;
        case PNG_COLOR_TYPE_RGB:
            format = PixelFormat::RGB888;
            bytesPerPixel = 3;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            format = PixelFormat::RGBA8888;
            bytesPerPixel = 4;
            break;
        default:
            png_longjmp(png, 1);
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Second check, now with the real bytes per pixel. rowBytes must equal width * bytesPerPixel,
    // so each row pointer below spans exactly one tightly packed row; a 100-pixel-wide RGB image
    // needs rowBytes 300.
    if (!imageSizeAllowed(width, height, bytesPerPixel) ||
        rowBytes != static_cast<size_t>(width) * bytesPerPixel) {
        png_longjmp(png, 1);
    }
    const int64_t size = static_cast<int64_t>(rowBytes) * height;
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    // rows holds height pointers into pixels, the layout png_read_image writes to. It is freed
    // once decoding ends, while pixels passes to the image.
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr) {
        png_longjmp(png, 1);
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + static_cast<size_t>(y) * rowBytes;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    // Only RGBA output is premultiplied; gray-alpha keeps straight alpha and reports false.
    const bool premultiplied = format == PixelFormat::RGBA8888;
    if (premultiplied) {
        premultiplyRGBA(pixels, int64_t{width} * height);
    }
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    adoptPixels(pixels, size, static_cast<int>(width), static_cast<int>(height), format,
                premultiplied);
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    jpeg_decompress_struct info;
    JpegError error;
    // The error manager must be in place before jpeg_create_decompress, since creation itself can
    // fail through error_exit.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    unsigned char* volatile pixels = nullptr;
    // libjpeg failures from creation, header read, start or scanline reads land here. pixels is
    // volatile so this branch sees the buffer if it was already allocated.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg only reads from the buffer; the cast merely fits its non-const signature.
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);

    PixelFormat format;
    // Grayscale files decode to one byte per pixel; every other colour space is asked for RGB, and
    // the library does the conversion.
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        format = PixelFormat::I8;
    } else {
        info.out_color_space = JCS_RGB;
        format = PixelFormat::RGB888;
    }
    // Checked before jpeg_start_decompress allocates the library's working buffers, using 3
    // components as the largest output. The check is repeated below with the actual output size.
    if (!imageSizeAllowed(info.image_width, info.image_height, 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int64_t width = info.output_width;
    const int64_t height = info.output_height;
    const int64_t components = info.output_components;
    if (!imageSizeAllowed(width, height, components)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int64_t size = width * height * components;
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = static_cast<size_t>(width * components);
    while (info.output_scanline < info.output_height) {
        // Each scanline is written straight into its row of the packed buffer: row y starts y *
        // width * components bytes in.
        JSAMPROW row = pixels + info.output_scanline * stride;
        // Getting fewer lines than asked for ends the decode with failure, and the partial buffer
        // is freed.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            jpeg_destroy_decompress(&info);
            std::free(pixels);
            return false;
        }
    }
    // Not finished on purpose: broken trailing data does not spoil a decoded image.
    jpeg_destroy_decompress(&info);
    adoptPixels(pixels, size, static_cast<int>(width), static_cast<int>(height), format, false);
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    silenceTiff();
    // The source lives on this stack frame. tiffClose leaves it alone, and TIFFClose runs before
    // every return after a successful open, so libtiff never holds the pointer past this call.
    TiffSource source{data, static_cast<toff_t>(length), 0};
    // The name only labels libtiff's messages; mode "r" opens the data read-only through the
    // callbacks above.
    TIFF* tiff = TIFFClientOpen("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek,
                                tiffClose, tiffSize, tiffMap, tiffUnmap);
    if (tiff == nullptr) {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    // A missing tag leaves the value at 0, and the size check below then judges it.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!imageSizeAllowed(width, height, 4)) {
        TIFFClose(tiff);
        return false;
    }
    const int64_t size = int64_t{width} * height * 4;
    auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(size)));
    if (raster == nullptr) {
        TIFFClose(tiff);
        return false;
    }
    // Converts any layout libtiff supports into 32-bit RGBA, with rows ordered from the top.
    bool ok = TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 0) != 0;
    unsigned char* pixels = nullptr;
    if (ok) {
        // The raster comes from _TIFFmalloc, but the image keeps std::malloc blocks, so the pixels
        // are copied into one. The raster is freed either way.
        pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        ok = pixels != nullptr;
    }
    if (ok) {
        std::memcpy(pixels, raster, static_cast<size_t>(size));
        // The library delivers associated (premultiplied) alpha.
        adoptPixels(pixels, size, static_cast<int>(width), static_cast<int>(height),
                    PixelFormat::RGBA8888, true);
    }
    _TIFFfree(raster);
    TIFFClose(tiff);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return false;
    }
    // Reads only the header, for width, height and whether alpha is present; no pixels are decoded
    // yet.
    if (WebPGetFeatures(data, static_cast<size_t>(length), &config.input) != VP8_STATUS_OK) {
        return false;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    const bool hasAlpha = config.input.has_alpha != 0;
    // Opaque images decode to RGB, saving a byte per pixel. For example, 64 x 64 with alpha has a
    // stride of 256 and needs 16384 bytes.
    const int bytesPerPixel = hasAlpha ? 4 : 3;
    if (!imageSizeAllowed(width, height, bytesPerPixel)) {
        return false;
    }
    const int64_t stride = int64_t{width} * bytesPerPixel;
    const int64_t size = stride * height;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (pixels == nullptr) {
        return false;
    }
    // MODE_rgbA is libwebp's premultiplied RGBA, which is why hasAlpha doubles as the
    // premultiplied flag below. With is_external_memory set, the decoder writes straight into
    // pixels using the given stride and size.
    config.output.colorspace = hasAlpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = static_cast<size_t>(size);
    if (WebPDecode(data, static_cast<size_t>(length), &config) != VP8_STATUS_OK) {
        // WebPFreeDecBuffer releases only memory the library allocated itself, not the external
        // pixels, so those are freed separately.
        WebPFreeDecBuffer(&config.output);
        std::free(pixels);
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    adoptPixels(pixels, size, width, height,
                hasAlpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888, hasAlpha);
    return true;
}

}  // namespace engine
