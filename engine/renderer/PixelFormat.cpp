/*
 * Maps a pixel format to its bits per pixel; any format not listed here yields 0.
 */
#include "engine/platform/PixelFormat.h"

namespace engine {

int pixelFormatBitsPerPixel(PixelFormat format)
{
    switch (format) {
        case PixelFormat::BGRA8888:
        case PixelFormat::RGBA8888:
            return 32;
        case PixelFormat::RGB888:
            return 24;
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
            return 16;
        case PixelFormat::A8:
        case PixelFormat::I8:
            return 8;
        // PVRTC averages 4 or 2 bits per pixel, so one byte covers two or four pixels.
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return 4;
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return 2;
        default:
            return 0;
    }
}

}  // namespace engine
