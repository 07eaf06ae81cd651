/*
 * Builds encoded images in memory for the image tests, returned as `Bytes` strings. PNG, JPEG and
 * WebP come from their libraries writing straight into memory, and TIFF is written to a temporary
 * file and read back. PVR, PKM, DDS, KTX and TGA files are laid out by hand: a zeroed header of
 * fixed size gets its fields from put32/put16 at fixed offsets, then one of three shared 8-byte
 * compressed blocks is repeated to fill the data. `gzipped` wraps any of these results.
 */
#include "ImageFixtures.h"

#include "tests/support/TempDir.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace imagetest {

// Shared with the block decoder tests and repeated by the makers below, so a decoded file's pixels
// match the single-block results.
const uint8_t kWhitePvrtcBlock[8] = {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
const uint8_t kGreyEtcBlock[8] = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};
const uint8_t kRedDxt1Block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};

namespace {

// Little-endian: 0x04030201 is written as bytes 01 02 03 04. The offset must already lie inside
// the string, so each caller sizes its header first.
void put32(Bytes* out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        (*out)[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void put16(Bytes* out, size_t offset, uint16_t v)
{
    (*out)[offset] = static_cast<char>(v & 0xFF);
    (*out)[offset + 1] = static_cast<char>(v >> 8);
}

void appendBlocks(Bytes* out, const uint8_t* block, size_t count)
{
    // Copies exactly 8 bytes per repeat, the size of every block this file uses.
    for (size_t i = 0; i < count; ++i) {
        out->append(reinterpret_cast<const char*>(block), 8);
    }
}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // libpng hands over encoded chunks here; the destination string is the io pointer set in
    // encodePng.
    static_cast<Bytes*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Output goes straight into a string, so there is nothing to flush.
void pngFlush(png_structp) {}

Bytes readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Bytes encodePng(int width, int height, int colourType, int bitDepth, bool transparent,
                const std::vector<uint8_t>& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Must come before png_write_info so the signature and header reach `out` too.
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Palette images get two entries, so pixel bytes of 0 and 1 are the only valid indices.
        png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 2);
        if (transparent) {
            // Index 0 stays opaque and index 1 becomes fully transparent.
            png_byte alpha[2] = {255, 0};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    } else if (transparent) {
        // For grey and RGB types the tRNS chunk names one colour as transparent; the zeroed value
        // makes pixels equal to zero transparent.
        png_color_16 value{};
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (int y = 0; y < height; ++y) {
        // Each row starts rowBytes further on, so `pixels` must hold height × rowBytes bytes, as
        // makePng sizes it.
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

Bytes makePng(int width, int height, int colourType, int bitDepth, bool transparent)
{
    // Grey and palette fall through to one channel.
    int channels = 1;
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB:
            channels = 3;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            channels = 4;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            channels = 2;
            break;
        default:
            break;
    }
    // Rounds bits up to whole bytes: 5 palette pixels at 1 bit are 5 bits, 1 byte; 3 RGBA pixels
    // at 16 bits are 192 bits, 24 bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<uint8_t> pixels(rowBytes * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Palette data alternates byte values 0 and 1 so every index is in the palette; other
        // types get a spread of values, i × 37 truncated to a byte.
        pixels[i] = colourType == PNG_COLOR_TYPE_PALETTE ? static_cast<uint8_t>(i % 2)
                                                          : static_cast<uint8_t>(i * 37);
    }
    return encodePng(width, height, colourType, bitDepth, transparent, pixels);
}

Bytes makePngPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return encodePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {r, g, b, a});
}

Bytes makeJpeg(int width, int height, bool grey)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows `buffer` itself; it is released with free once copied out.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Values change along the row and between rows, i × 11 + row × 7 truncated to a byte,
            // so the image is not flat.
            row[i] = static_cast<uint8_t>(i * 11 + info.next_scanline * 7);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

Bytes makeTiff(int width, int height)
{
    // libtiff is given a file path here, so the image is written to disk and read back whole.
    testsupport::TempDir folder;
    const std::string path = folder.file("image.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    // Marks the fourth sample as associated alpha.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red steps by 10 per column and green by 10 per row; blue and alpha are fixed.
            row[x * 4 + 0] = static_cast<uint8_t>(x * 10);
            row[x * 4 + 1] = static_cast<uint8_t>(y * 10);
            row[x * 4 + 2] = 50;
            row[x * 4 + 3] = 255;
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFClose(tiff);
    return readWhole(path);
}

Bytes makeWebp(int width, int height, bool alpha)
{
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 13);
    }
    if (alpha) {
        // Every fourth byte, starting at 3, is alpha, set to half.
        for (size_t i = 3; i < pixels.size(); i += 4) {
            pixels[i] = 128;
        }
    }
    uint8_t* output = nullptr;
    // The stride is width × channels, matching the packed `pixels` buffer.
    const size_t size =
        alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(reinterpret_cast<char*>(output), size);
    WebPFree(output);
    return out;
}

Bytes gzipped(const Bytes& bytes)
{
    z_stream stream{};
    // A window of 15 + 16 makes zlib write a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound with a margin so one Z_FINISH call can finish the whole stream.
    Bytes out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Trims the buffer to what deflate actually wrote.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes makePvr2Rgba(int width, int height)
{
    Bytes levels;
    char level = 0;
    // Walks the mip chain, halving each side down to 1, and stops after writing the 1x1 level.
    for (int w = width, h = height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, ++level) {
        // Each level's first byte is 0x10 plus its level number, so the levels can be told apart.
        const Bytes pixel = {static_cast<char>(0x10 + level), '\x20', '\x30', '\x40'};
        // Each level is padded to at least 2x2 pixels: a 4x4 image gives 16 + 4 + 4 = 24 pixels,
        // 96 bytes.
        for (int i = 0; i < std::max(w, 2) * std::max(h, 2); ++i) {
            levels += pixel;
        }
        if (w == 1 && h == 1) {
            break;
        }
    }
    Bytes out(52, '\0');
    // The 52-byte header's size, then height, width and, at offset 20, the data length.
    put32(&out, 0, 52);
    put32(&out, 4, height);
    put32(&out, 8, width);
    put32(&out, 16, 0x12);
    put32(&out, 20, static_cast<uint32_t>(levels.size()));
    put32(&out, 24, 32);
    out.replace(44, 4, "PVR!");
    return out + levels;
}

Bytes makePvr2Pvrtc4(int width, int height)
{
    // At least 2 × 2 blocks even for small sizes: 8x8 and 4x4 both give 4 blocks, 32 bytes.
    const size_t blocks = static_cast<size_t>(std::max(width / 4, 2)) * std::max(height / 4, 2);
    Bytes out(52, '\0');
    put32(&out, 4, height);
    put32(&out, 8, width);
    put32(&out, 16, 0x19);
    put32(&out, 20, static_cast<uint32_t>(blocks * 8));
    out.replace(44, 4, "PVR!");
    appendBlocks(&out, kWhitePvrtcBlock, blocks);
    return out;
}

Bytes makePvr3Rgba(int width, int height, bool premultiplied)
{
    Bytes out(52, '\0');
    out.replace(0, 4, "PVR\x03", 4);
    put32(&out, 4, premultiplied ? 2 : 0);
    put32(&out, 8, 0x61626772);  // r g b a, 8 bits each
    put32(&out, 12, 0x08080808);
    put32(&out, 24, height);
    put32(&out, 28, width);
    put32(&out, 44, 1);
    // The 6 at offset 48 is the length of the six-byte block appended right after the header.
    put32(&out, 48, 6);
    out += "META!!";
    for (int i = 0; i < width * height; ++i) {
        out += std::string("\x01\x02\x03\x04", 4);
    }
    return out;
}

Bytes makePvr3Etc(int width, int height)
{
    Bytes out(52, '\0');
    out.replace(0, 4, "PVR\x03", 4);
    put32(&out, 8, 6);
    put32(&out, 24, height);
    put32(&out, 28, width);
    put32(&out, 44, 1);
    // Block counts round up: 6x6 gives 2 × 2 = 4 blocks.
    appendBlocks(&out, kGreyEtcBlock, static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4));
    return out;
}

Bytes makePkm(int width, int height)
{
    // Sides round up to multiples of 4: 6 becomes 8.
    const int paddedWidth = (width + 3) / 4 * 4;
    const int paddedHeight = (height + 3) / 4 * 4;
    Bytes out = "PKM 10";
    const uint16_t fields[5] = {0, static_cast<uint16_t>(paddedWidth),
                                static_cast<uint16_t>(paddedHeight), static_cast<uint16_t>(width),
                                static_cast<uint16_t>(height)};
    // Each field is written high byte first, unlike put16.
    for (uint16_t field : fields) {
        out += static_cast<char>(field >> 8);
        out += static_cast<char>(field & 0xFF);
    }
    appendBlocks(&out, kGreyEtcBlock, static_cast<size_t>(paddedWidth / 4) * (paddedHeight / 4));
    return out;
}

// headerMipmaps and levelsOfData are separate, so a test can make the header and the data
// disagree.
Bytes makeDds(int width, int height, int headerMipmaps, int levelsOfData, const char* fourCC)
{
    Bytes out(128, '\0');
    out.replace(0, 4, "DDS ");
    put32(&out, 4, 124);
    put32(&out, 12, height);
    put32(&out, 16, width);
    put32(&out, 28, headerMipmaps);
    out.replace(84, 4, fourCC);
    for (int level = 0, w = width, h = height; level < levelsOfData; ++level) {
        // Each level needs one block per 4x4 area, rounded up; 8x8 over three levels gives 4 + 1 +
        // 1 = 6 blocks.
        appendBlocks(&out, kRedDxt1Block, static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4));
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return out;
}

Bytes makeKtxAtc(int width, int height, int levels, uint32_t internalFormat)
{
    Bytes out(64, '\0');
    out.replace(0, 12, "\xABKTX 11\xBB\r\n\x1A\n", 12);
    // Fields are little-endian via put32: the endianness marker at 12, format at 28, width at 36,
    // height at 40, level count at 56, and at 60 the 8 bytes of key-value data appended next.
    put32(&out, 12, 0x04030201);
    put32(&out, 28, internalFormat);
    put32(&out, 36, width);
    put32(&out, 40, height);
    put32(&out, 56, levels);
    put32(&out, 60, 8);
    out += "keyvalue";
    // One block size for the 0x8C92 format and another for all other formats.
    const size_t blockBytes = internalFormat == 0x8C92 ? 8 : 16;
    for (int level = 0, w = width, h = height; level < levels; ++level) {
        // 8x8 with 8-byte blocks gives 4 blocks, 32 bytes; each level's data is zeros after its
        // 4-byte size.
        const size_t size = static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        Bytes sizeField(4, '\0');
        put32(&sizeField, 0, static_cast<uint32_t>(size));
        out += sizeField;
        out += Bytes(size, '\0');
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return out;
}

Bytes makeTga(int type, int width, int height, int depth, bool topDown, bool withId)
{
    Bytes out(18, '\0');
    const std::string id = withId ? "an image id" : "";
    out[0] = static_cast<char>(id.size());
    out[2] = static_cast<char>(type);
    put16(&out, 12, static_cast<uint16_t>(width));
    put16(&out, 14, static_cast<uint16_t>(height));
    out[16] = static_cast<char>(depth);
    // Bit 0x20 of byte 17 is set for top-down rows; its low bits are 8 for depth 32 and 1 for
    // depth 16.
    out[17] = static_cast<char>((topDown ? 0x20 : 0) | (depth == 32 ? 8 : (depth == 16 ? 1 : 0)));
    out += id;
    const int bytesPerPixel = depth / 8;
    // Pixel i of the stored order: bytes i, i + 1, ... (BGR(A) order as stored).
    auto pixel = [&](int i) {
        Bytes p;
        for (int k = 0; k < bytesPerPixel; ++k) {
            // Byte k of pixel i is i × 4 + k truncated to a byte, so pixel 2 at depth 24 is 8, 9,
            // 10.
            p += static_cast<char>(i * 4 + k);
        }
        return p;
    };
    const int count = width * height;
    if (type != 10) {
        for (int i = 0; i < count; ++i) {
            out += pixel(i);
        }
        return out;
    }
    // Run-length: one run of the first pixel covering half, then literal packets.
    const int run = count / 2;
    // 0x80 marks a run packet of (low seven bits + 1) copies of the next pixel; 8 pixels give a
    // run of 4, header 0x83.
    out += static_cast<char>(0x80 | (run - 1));
    out += pixel(0);
    for (int i = run; i < count; ++i) {
        // A zero header is a literal packet holding one pixel.
        out += '\0';
        out += pixel(i);
    }
    return out;
}

}  // namespace imagetest
