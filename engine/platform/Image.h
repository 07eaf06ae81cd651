#pragma once

#include "engine/foundation/Ref.h"
#include "engine/platform/PixelFormat.h"

#include <cstdint>
#include <string>

namespace engine {

class TextureCapabilities;
struct ImageTGA;

// The pixels (or GPU-ready compressed blocks) of one image file: PNG, JPEG, TIFF and WebP
// through their libraries, PVR, PKM, DDS, KTX and TGA through the engine's own readers, each
// optionally wrapped in gzip or ZPK. Used by one thread at a time; a failed Image is released,
// never reused.
class Image : public Ref {
public:
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    // One mipmap level: where its bytes start and how many there are.
    struct MipmapInfo {
        unsigned char* address = nullptr;
        int32_t len = 0;
    };

    static constexpr int kMaxMipmaps = 16;
    // Largest side accepted, in pixels, and largest decoded size, in bytes: above any texture
    // the GPU takes, so a header cannot make us allocate without bound.
    static constexpr int64_t kMaxDimension = 16384;
    static constexpr int64_t kMaxDataBytes = int64_t{256} * 1024 * 1024;

    Image();
    ~Image() override;

    // Resolves the name through the file layer, reads it and decodes it.
    bool initWithImageFile(const std::string& path);
    // Reads the path as given (already resolved on the main thread).
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Unwraps ZPK or gzip, detects the type and decodes; the bytes are not kept.
    bool initWithImageData(const unsigned char* data, int64_t length);
    // Copies width x height RGBA8888 pixels; false when length holds fewer bytes.
    bool initWithRawData(const unsigned char* data, int64_t length, int width, int height,
                         int bitsPerComponent, bool premultiplied = false);

    // The decoders, each given an unwrapped buffer of the matching type.
    bool initWithPngData(const unsigned char* data, int64_t length);
    bool initWithJpgData(const unsigned char* data, int64_t length);
    bool initWithTiffData(const unsigned char* data, int64_t length);
    bool initWithWebpData(const unsigned char* data, int64_t length);
    bool initWithPVRData(const unsigned char* data, int64_t length);
    bool initWithPVR2Data(const unsigned char* data, int64_t length);
    bool initWithPVR3Data(const unsigned char* data, int64_t length);
    bool initWithETCData(const unsigned char* data, int64_t length);
    bool initWithS3TCData(const unsigned char* data, int64_t length);
    bool initWithATITCData(const unsigned char* data, int64_t length);
    // Takes the loader's pixel buffer on success; on failure the buffer is freed.
    bool initWithTGAData(ImageTGA* tga);

    static Format detectFormat(const unsigned char* data, int64_t length);

    unsigned char* getData() const { return data_; }
    int64_t getDataLen() const { return dataLen_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFileType() const { return fileType_; }
    PixelFormat getRenderFormat() const { return renderFormat_; }
    int getNumberOfMipmaps() const { return numberOfMipmaps_; }
    const MipmapInfo* getMipmaps() const { return mipmaps_; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    const std::string& getFilePath() const { return filePath_; }
    // Bits per pixel of the render format (0 for formats no texture takes as they are).
    int getBitPerPixel() const;

    // PVRTC (and ETC) become plain formats when the GPU cannot keep them.
    static PixelFormat getDevicePixelFormat(PixelFormat format);
    // Whether version 2 PVR files carry premultiplied colour; set once at start-up.
    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool pvrImagesHavePremultipliedAlpha();
    // Installs what the GPU supports (weak: the provider outlives every load); null restores
    // the defaults.
    static void setTextureCapabilities(const TextureCapabilities* capabilities);
    static const TextureCapabilities& getTextureCapabilities();

private:
    bool initWithPVRLevels(const unsigned char* levelData, int64_t levelDataLength,
                           PixelFormat stored, int width, int height, int levelCount,
                           bool premultiplied);
    bool initWithBlockLevels(const unsigned char* levelData, int64_t levelDataLength, int width,
                             int height, int levelCount, int kind, bool atc, int64_t gap);
    // Frees the pixel data and every owned level.
    void releaseData();
    // Hands a decoded block of one level to the image.
    void adoptPixels(unsigned char* pixels, int64_t length, int width, int height,
                     PixelFormat format, bool premultiplied);

    unsigned char* data_ = nullptr;  // owned (malloc), or level 0's buffer when levels own
    int64_t dataLen_ = 0;            // in bytes
    int width_ = 0;                  // in pixels, top level
    int height_ = 0;
    bool levelsOwnBuffers_ = false;  // each mipmap address is its own malloc'ed block
    Format fileType_ = Format::UNKNOWN;
    PixelFormat renderFormat_ = PixelFormat::NONE;
    MipmapInfo mipmaps_[kMaxMipmaps];
    int numberOfMipmaps_ = 0;
    bool hasPremultipliedAlpha_ = false;
    std::string filePath_;
};

// True when a width x height image of bytesPerPixel fits the image limits.
bool imageSizeAllowed(int64_t width, int64_t height, int64_t bytesPerPixel);

}  // namespace engine
