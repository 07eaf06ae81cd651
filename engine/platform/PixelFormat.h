#pragma once

namespace engine {

// How the bytes of a texture are laid out. Texture2D names this type as its own PixelFormat;
// it lives here so that images can be decoded without the GL side.
enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// Bits per pixel of the formats that can reach a GL texture (the uncompressed ones and
// PVRTC); 0 for every other format.
int pixelFormatBitsPerPixel(PixelFormat format);

}  // namespace engine
