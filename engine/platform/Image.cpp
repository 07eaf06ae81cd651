/*
 * Decodes image files and raw pixels into an Image that owns its pixel buffer, and holds two
 * process-wide settings: the texture formats the GPU accepts and whether PVR images carry
 * premultiplied alpha. initWithImageData first unwraps a ZPK or gzip container, identifies the
 * format from the leading bytes and hands the data to one per-format initialiser, trying TGA for
 * anything unrecognised. Pixel memory comes from malloc and is freed in releaseData, either as the
 * single data_ block or, when levelsOwnBuffers_ is set, as one block per mipmap level.
 */
#include "engine/platform/Image.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/ZipUtils.h"
#include "engine/platform/ETC1.h"
#include "engine/platform/TGALoader.h"
#include "engine/foundation/TextureCapabilities.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// No compressed family, no BGRA uploads, any size: what a GLES2 context guarantees.
class DefaultCapabilities : public TextureCapabilities {
public:
    bool supportsPVRTC() const override { return false; }
    bool supportsETC() const override { return false; }
    bool supportsS3TC() const override { return false; }
    bool supportsATITC() const override { return false; }
    bool supportsBGRA8888() const override { return false; }
    bool supportsNPOT() const override { return true; }
};

// Used whenever no capabilities are installed, so getTextureCapabilities always returns an object.
const DefaultCapabilities kDefaultCapabilities;
// Not owned: an installed object must outlive every read through getTextureCapabilities.
std::atomic<const TextureCapabilities*> gCapabilities{nullptr};
std::atomic<bool> gPVRHavePremultipliedAlpha{false};

constexpr unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int64_t kPVRHeaderBytes = 52;
constexpr size_t kPVR2TagOffset = 44;

// The length check runs first, so memcmp never reads past the buffer; a 3-byte buffer fails a
// 4-byte match without being read.
bool startsWith(const unsigned char* data, int64_t length, int64_t offset, const char* text,
                int64_t count)
{
    return length >= offset + count && std::memcmp(data + offset, text, count) == 0;
}

}  // namespace

bool imageSizeAllowed(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    // Non-positive values are refused without a log; only oversize images are logged.
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) {
        return false;
    }
    if (width > Image::kMaxDimension || height > Image::kMaxDimension ||
        width * height * bytesPerPixel > Image::kMaxDataBytes) {
        log("Image: %lld x %lld pixels of %lld bytes is over the bound of %lld pixels a side "
            "and %lld bytes; not decoded",
            static_cast<long long>(width), static_cast<long long>(height),
            static_cast<long long>(bytesPerPixel), static_cast<long long>(Image::kMaxDimension),
            static_cast<long long>(Image::kMaxDataBytes));
        return false;
    }
    return true;
}

Image::Image() = default;

Image::~Image()
{
    releaseData();
}

void Image::releaseData()
{
    // When levels own their buffers, each of the first numberOfMipmaps_ addresses is freed;
    // otherwise only data_ is freed.
    if (levelsOwnBuffers_) {
        for (int i = 0; i < numberOfMipmaps_; ++i) {
            std::free(mipmaps_[i].address);
        }
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    dataLen_ = 0;
    levelsOwnBuffers_ = false;
    numberOfMipmaps_ = 0;
    // Every level entry is reset, not just the used ones, so no stale address survives.
    for (MipmapInfo& level : mipmaps_) {
        level = MipmapInfo();
    }
}

void Image::adoptPixels(unsigned char* pixels, int64_t length, int width, int height,
                        PixelFormat format, bool premultiplied)
{
    // Frees whatever the image held, then takes ownership of pixels, which must come from malloc
    // because releaseData frees it.
    releaseData();
    data_ = pixels;
    dataLen_ = length;
    width_ = width;
    height_ = height;
    renderFormat_ = format;
    hasPremultipliedAlpha_ = premultiplied;
}

bool Image::initWithImageData(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return false;
    }
    unsigned char* unpacked = nullptr;
    int64_t unpackedLength = 0;
    bool wrapped = false;
    if (ZipUtils::isZPKBuffer(data, length)) {
        wrapped = true;
        // The encrypted form is deciphered in place, so it works on a copy.
        auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
        if (copy == nullptr) {
            return false;
        }
        std::memcpy(copy, data, static_cast<size_t>(length));
        const int32_t inflated = ZipUtils::inflateZPKBuffer(copy, length, &unpacked);
        std::free(copy);
        // A non-positive result from the ZPK inflater counts as a failure below.
        unpackedLength = inflated > 0 ? inflated : 0;
    } else if (ZipUtils::isGZipBuffer(data, length)) {
        wrapped = true;
        unpackedLength =
            ZipUtils::inflateMemory(const_cast<unsigned char*>(data), length, &unpacked);
    }
    // A recognised wrapper that fails to inflate makes the whole call fail, rather than having its
    // bytes parsed as an image.
    if (wrapped && (unpacked == nullptr || unpackedLength <= 0)) {
        std::free(unpacked);
        return false;
    }
    // bytes points either at the inflated buffer, which is freed at the end, or at the caller's
    // data, which this method never frees.
    const unsigned char* bytes = unpacked != nullptr ? unpacked : data;
    const int64_t size = unpacked != nullptr ? unpackedLength : length;

    bool ok = false;
    fileType_ = detectFormat(bytes, size);
    switch (fileType_) {
        case Format::PNG:
            ok = initWithPngData(bytes, size);
            break;
        case Format::JPG:
            ok = initWithJpgData(bytes, size);
            break;
        case Format::TIFF:
            ok = initWithTiffData(bytes, size);
            break;
        case Format::WEBP:
            ok = initWithWebpData(bytes, size);
            break;
        case Format::PVR:
            ok = initWithPVRData(bytes, size);
            break;
        case Format::ETC:
            ok = initWithETCData(bytes, size);
            break;
        case Format::S3TC:
            ok = initWithS3TCData(bytes, size);
            break;
        case Format::ATITC:
            ok = initWithATITCData(bytes, size);
            break;
        default: {
            // Anything unrecognised is tried as TGA; tgaDestroy runs whether or not decoding
            // succeeded.
            ImageTGA* tga = tgaLoadBuffer(bytes, static_cast<size_t>(size));
            if (tga != nullptr && tga->status == ImageTGA::OK) {
                ok = initWithTGAData(tga);
            }
            tgaDestroy(tga);
            break;
        }
    }
    std::free(unpacked);
    return ok;
}

Image::Format Image::detectFormat(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length <= 0) {
        return Format::UNKNOWN;
    }
    // Checks run in a fixed order and the first match wins; each one first requires enough length
    // for the bytes it compares.
    if (length > 8 && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0) {
        return Format::PNG;
    }
    if (length > 4 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (length > 4 && (startsWith(data, length, 0, "II\x2A\x00", 4) ||
                       startsWith(data, length, 0, "MM\x00\x2A", 4))) {
        return Format::TIFF;
    }
    if (length > 12 && startsWith(data, length, 0, "RIFF", 4) &&
        startsWith(data, length, 8, "WEBP", 4)) {
        return Format::WEBP;
    }
    // Two PVR headers are accepted: a tag at kPVR2TagOffset or a marker at byte 0, and both need
    // kPVRHeaderBytes of data.
    if (length >= kPVRHeaderBytes && (startsWith(data, length, kPVR2TagOffset, "PVR!", 4) ||
                                      startsWith(data, length, 0, "PVR\x03", 4))) {
        return Format::PVR;
    }
    if (etc1PkmIsValid(data, static_cast<size_t>(length))) {
        return Format::ETC;
    }
    if (startsWith(data, length, 0, "DDS", 3)) {
        return Format::S3TC;
    }
    // This match starts at offset 1, not 0.
    if (startsWith(data, length, 1, "KTX", 3)) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

bool Image::initWithRawData(const unsigned char* data, int64_t length, int width, int height,
                            int /*bitsPerComponent*/, bool premultiplied)
{
    if (data == nullptr || !imageSizeAllowed(width, height, 4)) {
        return false;
    }
    // Four bytes per pixel, computed in int64 so the product cannot overflow int; 2048x2048 gives
    // 16777216 bytes.
    const int64_t size = int64_t{width} * height * 4;
    // Extra trailing bytes are allowed; only the first size bytes are copied.
    if (length < size) {
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (pixels == nullptr) {
        return false;
    }
    std::memcpy(pixels, data, static_cast<size_t>(size));
    adoptPixels(pixels, size, width, height, PixelFormat::RGBA8888, premultiplied);
    return true;
}

int Image::getBitPerPixel() const
{
    return pixelFormatBitsPerPixel(renderFormat_);
}

PixelFormat Image::getDevicePixelFormat(PixelFormat format)
{
    const TextureCapabilities& gpu = getTextureCapabilities();
    // PVRTC formats fall back to RGBA8888 and ETC falls back to RGB888 when the GPU lacks them;
    // every other format, S3TC and ATITC included, is returned unchanged.
    switch (format) {
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return gpu.supportsPVRTC() ? format : PixelFormat::RGBA8888;
        case PixelFormat::ETC:
            return gpu.supportsETC() ? format : PixelFormat::RGB888;
        default:
            return format;
    }
}

void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied)
{
    gPVRHavePremultipliedAlpha = premultiplied;
}

bool Image::pvrImagesHavePremultipliedAlpha()
{
    return gPVRHavePremultipliedAlpha;
}

void Image::setTextureCapabilities(const TextureCapabilities* capabilities)
{
    gCapabilities = capabilities;
}

const TextureCapabilities& Image::getTextureCapabilities()
{
    // Loads the pointer once, so the null check and the dereference see the same value.
    const TextureCapabilities* installed = gCapabilities;
    return installed != nullptr ? *installed : kDefaultCapabilities;
}

}  // namespace engine
