/*
 * Converts uncompressed pixels between the layouts Texture2D uploads, one pixel at a time.
 * convertDataToFormat accepts RGBA8888, RGB888, I8 and AI88 as sources. It reads each source pixel
 * into a Pixel holding colour, alpha and luminance, then writes that Pixel in the target layout.
 * Any request it cannot convert returns the input and its own format unchanged.
 */
#include <cstdlib>

#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

using PixelFormat = Texture2D::PixelFormat;

// One source pixel: colour, alpha (255 for sources without alpha) and luminance (the grey
// value itself for grey sources).
struct Pixel {
    unsigned r, g, b, a, l;
};

unsigned luminance(unsigned r, unsigned g, unsigned b)
{
    // The weights sum to 1000 and the +500 rounds. Pure red (255, 0, 0) gives (76245 + 500) / 1000
    // = 76, and white gives 255.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// 0 marks a format this file cannot write, which makes convertDataToFormat refuse it.
int bytesPerPixel(PixelFormat format)
{
    switch (format) {
        case PixelFormat::RGBA8888:
            return 4;
        case PixelFormat::RGB888:
            return 3;
        case PixelFormat::AI88:
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return 2;
        case PixelFormat::A8:
        case PixelFormat::I8:
            return 1;
        default:
            return 0;
    }
}

Pixel readPixel(const unsigned char* p, PixelFormat from)
{
    switch (from) {
        case PixelFormat::RGBA8888:
            return {p[0], p[1], p[2], p[3], luminance(p[0], p[1], p[2])};
        case PixelFormat::RGB888:
            return {p[0], p[1], p[2], 255, luminance(p[0], p[1], p[2])};
        case PixelFormat::I8:
            return {p[0], p[0], p[0], 255, p[0]};
        // Only AI88 reaches this branch, because isConvertibleSource admits just these four
        // sources.
        default:  // AI88
            return {p[0], p[0], p[0], p[1], p[0]};
    }
}

void putWord(unsigned char* out, unsigned word)
{
    // Stores a 16-bit value low byte first.
    out[0] = static_cast<unsigned char>(word & 0xFF);
    out[1] = static_cast<unsigned char>(word >> 8);
}

void writePixel(unsigned char* out, const Pixel& px, PixelFormat to, bool sourceHasAlpha)
{
    switch (to) {
        case PixelFormat::RGBA8888:
            out[0] = px.r, out[1] = px.g, out[2] = px.b, out[3] = px.a;
            break;
        case PixelFormat::RGB888:
            out[0] = px.r, out[1] = px.g, out[2] = px.b;
            break;
        case PixelFormat::RGB565:
            // Keeps the top 5, 6 and 5 bits. For (255, 128, 0): 31 << 11 | 32 << 5 = 0xFC00,
            // stored as bytes 0x00, 0xFC.
            putWord(out, (px.r >> 3) << 11 | (px.g >> 2) << 5 | (px.b >> 3));
            break;
        case PixelFormat::A8:
            // Without an alpha channel the luminance stands in for it.
            out[0] = static_cast<unsigned char>(sourceHasAlpha ? px.a : px.l);
            break;
        case PixelFormat::I8:
            out[0] = static_cast<unsigned char>(px.l);
            break;
        case PixelFormat::AI88:
            out[0] = px.l, out[1] = px.a;
            break;
        case PixelFormat::RGBA4444:
            putWord(out, (px.r >> 4) << 12 | (px.g >> 4) << 8 | (px.b >> 4) << 4 | (px.a >> 4));
            break;
        default:  // RGB5A1
            // Only RGB5A1 reaches this branch. Alpha keeps one bit: 128 or more becomes 1.
            putWord(out, (px.r >> 3) << 11 | (px.g >> 3) << 6 | (px.b >> 3) << 1 | (px.a >> 7));
            break;
    }
}

bool isConvertibleSource(PixelFormat format)
{
    return format == PixelFormat::RGBA8888 || format == PixelFormat::RGB888 ||
           format == PixelFormat::I8 || format == PixelFormat::AI88;
}

}  // namespace

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, size_t dataLen,
                                           PixelFormat from, PixelFormat to,
                                           unsigned char** outData, size_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // The output pointer starts as the input, so every early return hands back the caller's own
    // buffer, which must not be freed.
    if (to == PixelFormat::AUTO || to == from || !isConvertibleSource(from)) {
        return from;
    }
    const int outBytes = bytesPerPixel(to);
    // An I8 image has no alpha to give an A8 texture.
    if (outBytes == 0 || (from == PixelFormat::I8 && to == PixelFormat::A8)) {
        return from;
    }
    const size_t inBytes = static_cast<size_t>(bytesPerPixel(from));
    // Trailing bytes short of a whole pixel are dropped. For example, 48 bytes of RGB888 are 16
    // pixels, which become 32 bytes of RGBA4444.
    const size_t pixels = dataLen / inBytes;
    auto* out =
        static_cast<unsigned char*>(std::malloc(pixels * outBytes > 0 ? pixels * outBytes : 1));
    if (out == nullptr) {
        return from;
    }
    // Only these two sources carry alpha; for the others, A8 takes luminance instead.
    const bool sourceHasAlpha = from == PixelFormat::RGBA8888 || from == PixelFormat::AI88;
    for (size_t i = 0; i < pixels; ++i) {
        writePixel(out + i * outBytes, readPixel(data + i * inBytes, from), to, sourceHasAlpha);
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return to;
}

}  // namespace engine
