// The engine's own texture container readers of Image: PVR (versions 2 and 3), PKM, DDS, KTX
// and TGA. Every reader stays inside the length it is given; compressed levels the GPU cannot
// sample are decoded in software.

#include "engine/platform/Image.h"

#include "engine/platform/ATITC.h"
#include "engine/platform/BlockCommon.h"
#include "engine/platform/ETC1.h"
#include "engine/platform/PVRTC.h"
#include "engine/platform/S3TC.h"
#include "engine/platform/TGALoader.h"
#include "engine/foundation/TextureCapabilities.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace engine {

using blockcodec::isPowerOfTwo;
using blockcodec::readLE32;

namespace {

// Fixed header sizes. The PVR one serves both versions, and each reader checks it before reading
// any field.
constexpr int64_t kPVRHeaderBytes = 52;
constexpr int64_t kDDSHeaderBytes = 128;
constexpr int64_t kKTXHeaderBytes = 64;
// The readers skip this 4-byte field instead of reading it. It sits before the first level at
// start and acts as the gap between later levels.
constexpr int64_t kKTXImageSizeBytes = 4;  // the size field before each KTX level

// The pixel type whose data needs BGRA8888 support from the GPU.
constexpr uint32_t kPVR2TypeBGRA8888 = 0x1A;

constexpr uint32_t kGLATCRGB = 0x8C92;
constexpr uint32_t kGLATCExplicitAlpha = 0x8C93;
constexpr uint32_t kGLATCInterpolatedAlpha = 0x87EE;

// Version 2 pixel types, keyed by the low byte of the header's flags field; a type not listed
// refuses the file.
const std::map<uint32_t, PixelFormat> kPVR2Formats = {
    {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},   {0x12, PixelFormat::RGBA8888},
    {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},   {0x16, PixelFormat::I8},
    {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A},  {0x19, PixelFormat::PVRTC4A},
    {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
};

// Version 3 pixel formats, keyed by the 64-bit format field at byte 8; any value not listed
// refuses the file.
const std::map<uint64_t, PixelFormat> kPVR3Formats = {
    {0, PixelFormat::PVRTC2},
    {1, PixelFormat::PVRTC2A},
    {2, PixelFormat::PVRTC4},
    {3, PixelFormat::PVRTC4A},
    {6, PixelFormat::ETC},
    {0x0808080861726762ULL, PixelFormat::BGRA8888},
    {0x0808080861626772ULL, PixelFormat::RGBA8888},
    {0x0404040461626772ULL, PixelFormat::RGBA4444},
    {0x0105050561626772ULL, PixelFormat::RGB5A1},
    {0x0005060500626772ULL, PixelFormat::RGB565},
    {0x0008080800626772ULL, PixelFormat::RGB888},
    {0x0000000800000061ULL, PixelFormat::A8},
    {0x000000080000006CULL, PixelFormat::I8},
    {0x000008080000616CULL, PixelFormat::AI88},
};

// Little-endian 64-bit read built from two 32-bit reads, low word first.
uint64_t readLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// Gives the next mipmap side, halving with integer division but never going below 1: 5 becomes 2
// and 1 stays 1.
int halve(int v)
{
    return v > 1 ? v / 2 : 1;
}

bool isPVRTC(PixelFormat format)
{
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A ||
           format == PixelFormat::PVRTC4 || format == PixelFormat::PVRTC4A;
}

bool isPVRTC2(PixelFormat format)
{
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A;
}

int64_t atLeastTwo(int64_t blocks)
{
    return blocks > 2 ? blocks : 2;
}

// Bytes of one stored level. PVRTC grids and plain formats' pixels count at least 2 across and
// down, so a 1 x 1 RGBA8888 level is taken as 16 bytes (and cut to the data left); ETC rounds
// partial blocks up.
int64_t pvrLevelBytes(PixelFormat stored, int width, int height)
{
    // PVRTC blocks are 8 x 4 pixels for the 2-bit kinds and 4 x 4 for the 4-bit ones, 8 bytes
    // each. A 16 x 8 PVRTC2 level is 2 * 2 * 8 = 32 bytes. A 4 x 4 PVRTC4 level is also 32, since
    // its 1 x 1 grid counts as 2 x 2.
    if (isPVRTC(stored)) {
        const int64_t blockWidth = isPVRTC2(stored) ? 8 : 4;
        return atLeastTwo(width / blockWidth) * atLeastTwo(height / 4) * 8;
    }
    if (stored == PixelFormat::ETC) {
        // A 6 x 6 ETC level is 2 * 2 blocks of 8 bytes, so 32 bytes.
        return ((int64_t{width} + 3) / 4) * ((int64_t{height} + 3) / 4) * 8;
    }
    return atLeastTwo(width) * atLeastTwo(height) * pixelFormatBitsPerPixel(stored) / 8;
}

// Decodes one stored level that the GPU cannot take; null when the data is short.
unsigned char* decodePVRLevel(PixelFormat stored, const unsigned char* data, int64_t length,
                              int width, int height, int64_t* decodedBytes)
{
    // ETC decodes to 3 bytes per pixel and PVRTC to 4. The output buffer is sized for the full
    // level, whatever length of input is given.
    const int bytesPerPixel = stored == PixelFormat::ETC ? 3 : 4;
    const int64_t size = int64_t{width} * height * bytesPerPixel;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (out == nullptr) {
        return nullptr;
    }
    // The two decoders signal success differently: etc1DecodeImage returns 0, while
    // pvrtcDecompress returns nonzero.
    const bool ok =
        stored == PixelFormat::ETC
            ? etc1DecodeImage(data, static_cast<size_t>(length), out, width, height, 3,
                              static_cast<size_t>(width) * 3) == 0
            : pvrtcDecompress(data, static_cast<size_t>(length), width, height, out,
                              isPVRTC2(stored)) != 0;
    if (!ok) {
        std::free(out);
        return nullptr;
    }
    *decodedBytes = size;
    return out;
}

}  // namespace

// Shared by both PVR versions once the header is read: records the levels, decoding the ones
// the GPU cannot sample.
bool Image::initWithPVRLevels(const unsigned char* levelData, int64_t levelDataLength,
                              PixelFormat stored, int width, int height, int levelCount,
                              bool premultiplied)
{
    // device is the format the GPU will get. A result with no bits per pixel cannot be uploaded,
    // so the file is refused before anything is released.
    const PixelFormat device = getDevicePixelFormat(stored);
    if (pixelFormatBitsPerPixel(device) == 0 || !imageSizeAllowed(width, height, 4) ||
        levelCount <= 0 || levelDataLength <= 0) {
        return false;
    }
    if (device == PixelFormat::BGRA8888 && !getTextureCapabilities().supportsBGRA8888()) {
        return false;
    }
    // Earlier contents are dropped only after the checks pass; if the copy allocation fails next,
    // the image is left empty.
    releaseData();
    // When the device format differs from the stored one, each level is decoded into its own
    // buffer. Otherwise the whole level area is copied once and the levels point into that copy.
    const bool decode = device != stored;
    unsigned char* copy = nullptr;
    if (!decode) {
        copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(levelDataLength)));
        if (copy == nullptr) {
            return false;
        }
        std::memcpy(copy, levelData, static_cast<size_t>(levelDataLength));
    }
    // Tells releaseData whether each level address is its own block or just a pointer into data_.
    levelsOwnBuffers_ = decode;
    int levelWidth = width;
    int levelHeight = height;
    int64_t offset = 0;
    // Stops at the requested count, at the mipmap array's size, or when the next level would start
    // at or past the data end. Version 2 passes kMaxMipmaps, so there the data length alone ends
    // the list.
    for (int i = 0; i < levelCount && i < kMaxMipmaps && offset < levelDataLength; ++i) {
        // size is the nominal stored size. It advances offset even when the last level is cut
        // short.
        const int64_t size = pvrLevelBytes(stored, levelWidth, levelHeight);
        const int64_t available = levelDataLength - offset;
        if (decode) {
            int64_t decodedBytes = 0;
            unsigned char* pixels = decodePVRLevel(stored, levelData + offset, available,
                                                   levelWidth, levelHeight, &decodedBytes);
            if (pixels == nullptr) {
                // A level the decoder rejects ends the list; levels decoded before it are kept.
                break;
            }
            mipmaps_[i] = {pixels, static_cast<int32_t>(decodedBytes)};
        } else {
            // Without decoding, the final level's length is trimmed to the bytes actually present:
            // a nominal 32-byte level with 20 bytes left records 20.
            mipmaps_[i] = {copy + offset,
                           static_cast<int32_t>(size < available ? size : available)};
        }
        numberOfMipmaps_ = i + 1;
        offset += size;
        levelWidth = halve(levelWidth);
        levelHeight = halve(levelHeight);
    }
    // copy is not yet held by data_, so it is freed here before the image is reset.
    if (numberOfMipmaps_ == 0) {
        std::free(copy);
        releaseData();
        return false;
    }
    if (decode) {
        // With per-level buffers, data_ aliases level 0 instead of owning a separate block.
        data_ = mipmaps_[0].address;
        dataLen_ = mipmaps_[0].len;
    } else {
        data_ = copy;
        // Covers the level data actually used, capped at what the copy holds.
        dataLen_ = offset < levelDataLength ? offset : levelDataLength;
    }
    width_ = width;
    height_ = height;
    renderFormat_ = device;
    hasPremultipliedAlpha_ = premultiplied;
    return true;
}

bool Image::initWithPVRData(const unsigned char* data, int64_t length)
{
    // Version 2 is tried first. Each reader checks its own tag, so the second runs only when the
    // first refuses.
    return initWithPVR2Data(data, length) || initWithPVR3Data(data, length);
}

bool Image::initWithPVR2Data(const unsigned char* data, int64_t length)
{
    // Version 2 keeps its "PVR!" tag at byte 44, inside the 52-byte header.
    if (data == nullptr || length < kPVRHeaderBytes || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    // Height comes before width in this header.
    const int64_t height = readLE32(data + 4);
    const int64_t width = readLE32(data + 8);
    const uint32_t type = readLE32(data + 16) & 0xFF;
    const int64_t declared = readLE32(data + 20);
    // Without NPOT support both sides must be powers of two, whether the format is later decoded
    // or not.
    if (!getTextureCapabilities().supportsNPOT() &&
        (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }
    const auto format = kPVR2Formats.find(type);
    if (format == kPVR2Formats.end() || !imageSizeAllowed(width, height, 4)) {
        return false;
    }
    if (type == kPVR2TypeBGRA8888 && !getTextureCapabilities().supportsBGRA8888()) {
        return false;
    }
    // The declared data size is believed only up to the bytes that follow the header.
    const int64_t available = length - kPVRHeaderBytes;
    const int64_t levelBytes = declared < available ? declared : available;
    // The premultiplied flag comes from the process-wide setting, not from the file.
    return initWithPVRLevels(data + kPVRHeaderBytes, levelBytes, format->second,
                             static_cast<int>(width), static_cast<int>(height), kMaxMipmaps,
                             pvrImagesHavePremultipliedAlpha());
}

bool Image::initWithPVR3Data(const unsigned char* data, int64_t length)
{
    if (data == nullptr || length < kPVRHeaderBytes || std::memcmp(data, "PVR\x03", 4) != 0) {
        return false;
    }
    // Bit 0x02 of flags marks premultiplied colour.
    const uint32_t flags = readLE32(data + 4);
    const auto format = kPVR3Formats.find(readLE64(data + 8));
    const int64_t height = readLE32(data + 24);
    const int64_t width = readLE32(data + 28);
    const int64_t mipmaps = readLE32(data + 44);
    const int64_t metadata = readLE32(data + 48);
    // Metadata must fit after the header, which keeps start within length. What remains may be
    // empty, and initWithPVRLevels refuses that.
    if (format == kPVR3Formats.end() || metadata > length - kPVRHeaderBytes ||
        !imageSizeAllowed(width, height, 4)) {
        return false;
    }
    const int64_t start = kPVRHeaderBytes + metadata;
    // The header's mipmap count is clamped to 1..kMaxMipmaps: 0 becomes 1 and 40 becomes 16.
    const int levels = mipmaps < 1 ? 1 : (mipmaps > kMaxMipmaps ? kMaxMipmaps : int(mipmaps));
    return initWithPVRLevels(data + start, length - start, format->second,
                             static_cast<int>(width), static_cast<int>(height), levels,
                             (flags & 0x02) != 0);
}

bool Image::initWithETCData(const unsigned char* data, int64_t length)
{
    // PKM data is always decoded to RGB888 in software here, whatever the GPU supports.
    if (data == nullptr || !etc1PkmIsValid(data, static_cast<size_t>(length))) {
        return false;
    }
    const int width = etc1PkmGetWidth(data);
    const int height = etc1PkmGetHeight(data);
    if (!imageSizeAllowed(width, height, 3)) {
        return false;
    }
    const int64_t size = int64_t{width} * height * 3;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (pixels == nullptr) {
        return false;
    }
    // The blocks follow the fixed PKM header; output rows are packed at width * 3 bytes.
    if (etc1DecodeImage(data + kETC1PkmHeaderBytes,
                        static_cast<size_t>(length) - kETC1PkmHeaderBytes, pixels, width, height,
                        3, static_cast<size_t>(width) * 3) != 0) {
        std::free(pixels);
        return false;
    }
    adoptPixels(pixels, size, width, height, PixelFormat::RGB888, false);
    return true;
}

// DDS and KTX both hold S3TC-like 4x4 blocks, level after level; this decodes the levels
// that are wholly present into one RGBA8888 block. gap is the bytes between levels. A block
// kind the decoders do not know takes no bytes and decodes nothing: its levels stay zero.
bool Image::initWithBlockLevels(const unsigned char* levelData, int64_t levelDataLength,
                                int width, int height, int levelCount, int kind, bool atc,
                                int64_t gap)
{
    if (!imageSizeAllowed(width, height, 4)) {
        return false;
    }
    // For an unknown kind every level size below is 0. The bounds check is then skipped, and
    // levels stop only at 1 x 1 or at the level count.
    const bool known = blockcodec::isKnownKind(kind);
    const int64_t bytesPerBlock = known ? static_cast<int64_t>(blockcodec::blockBytes(kind)) : 0;
    struct Level {
        int64_t offset, width, height;
    };
    Level levels[kMaxMipmaps];
    int count = 0;
    int64_t offset = 0;
    int64_t total = 0;
    int w = width;
    int h = height;
    for (int i = 0; i < levelCount && i < kMaxMipmaps; ++i) {
        // Blocks are 4 x 4 with partial blocks rounded up: a 10 x 6 level with 8-byte blocks is 3
        // * 2 * 8 = 48 bytes.
        const int64_t size = ((int64_t{w} + 3) / 4) * ((int64_t{h} + 3) / 4) * bytesPerBlock;
        // A level must lie wholly within the data. offset can pass the end after a gap, so it is
        // compared first, before the subtraction.
        if (known && (offset > levelDataLength || levelDataLength - offset < size)) {
            break;
        }
        levels[count++] = {offset, w, h};
        // Decoded levels take 4 bytes per pixel and sit end to end in one block, level 0 first.
        total += int64_t{w} * h * 4;
        offset += size + gap;
        // The chain ends at 1 x 1 even if the file declares more levels; a 4 x 2 image stops after
        // 4 x 2, 2 x 1 and 1 x 1.
        if (w == 1 && h == 1) {
            break;
        }
        w = halve(w);
        h = halve(h);
    }
    if (count == 0) {
        return false;
    }
    // calloc zeroes the block, which is what leaves an unknown kind's levels as zero pixels.
    auto* pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(total), 1));
    if (pixels == nullptr) {
        return false;
    }
    // Released only once the new block exists, so a failed allocation keeps the old contents.
    releaseData();
    int64_t written = 0;
    for (int i = 0; i < count; ++i) {
        const Level& level = levels[i];
        unsigned char* out = pixels + written;
        if (known) {
            const unsigned char* source = levelData + level.offset;
            // Each decoder gets every byte from the level's start to the end of the data, not just
            // the level's own size.
            const size_t sourceLength = static_cast<size_t>(levelDataLength - level.offset);
            if (atc) {
                atitcDecode(source, sourceLength, out, int(level.width), int(level.height), kind);
            } else {
                s3tcDecode(source, sourceLength, out, int(level.width), int(level.height), kind);
            }
        }
        const int64_t levelBytes = level.width * level.height * 4;
        // Each mipmap points into the single block that data_ holds.
        mipmaps_[i] = {out, static_cast<int32_t>(levelBytes)};
        written += levelBytes;
    }
    numberOfMipmaps_ = count;
    data_ = pixels;
    dataLen_ = total;
    width_ = width;
    height_ = height;
    renderFormat_ = PixelFormat::RGBA8888;
    hasPremultipliedAlpha_ = false;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, int64_t length)
{
    // The DDS tag is the first 3 bytes; the four-character code naming the block format sits at
    // byte 84.
    if (data == nullptr || length < kDDSHeaderBytes || std::memcmp(data, "DDS", 3) != 0) {
        return false;
    }
    const int64_t height = readLE32(data + 12);
    const int64_t width = readLE32(data + 16);
    const int64_t mipmaps = readLE32(data + 28);
    int kind = 0;  // another code (uncompressed, or a block format not read here)
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        kind = DXT1;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        kind = DXT3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        kind = DXT5;
    }
    if (!imageSizeAllowed(width, height, 4)) {
        return false;
    }
    const int levels = mipmaps < 1 ? 1 : (mipmaps > kMaxMipmaps ? kMaxMipmaps : int(mipmaps));
    // DDS levels are packed with no gap between them.
    return initWithBlockLevels(data + kDDSHeaderBytes, length - kDDSHeaderBytes, int(width),
                               int(height), levels, kind, false, 0);
}

bool Image::initWithATITCData(const unsigned char* data, int64_t length)
{
    // Only bytes 1 to 3 are compared, the "KTX" inside the file identifier.
    if (data == nullptr || length < kKTXHeaderBytes || std::memcmp(data + 1, "KTX", 3) != 0) {
        return false;
    }
    const uint32_t internalFormat = readLE32(data + 28);
    const int64_t width = readLE32(data + 36);
    const int64_t height = readLE32(data + 40);
    const int64_t mipmaps = readLE32(data + 56);
    const int64_t keyValueBytes = readLE32(data + 60);
    int kind = 0;  // another format: its levels load as zero pixels
    PixelFormat compressed = PixelFormat::NONE;
    switch (internalFormat) {
        case kGLATCRGB:
            kind = ATC_RGB;
            compressed = PixelFormat::ATC_RGB;
            break;
        case kGLATCExplicitAlpha:
            kind = ATC_EXPLICIT_ALPHA;
            compressed = PixelFormat::ATC_EXPLICIT_ALPHA;
            break;
        case kGLATCInterpolatedAlpha:
            kind = ATC_INTERPOLATED_ALPHA;
            compressed = PixelFormat::ATC_INTERPOLATED_ALPHA;
            break;
        default:
            break;
    }
    // Key-value data plus the first level's size field must fit after the header, so start never
    // passes length.
    if (keyValueBytes > length - kKTXHeaderBytes - kKTXImageSizeBytes ||
        !imageSizeAllowed(width, height, 4)) {
        return false;
    }
    const int64_t start = kKTXHeaderBytes + keyValueBytes + kKTXImageSizeBytes;
    const int levels = mipmaps < 1 ? 1 : (mipmaps > kMaxMipmaps ? kMaxMipmaps : int(mipmaps));
    // The GPU has no format to sample another format's blocks as, so those go the software way
    // too, where nothing of them is decoded.
    if (!getTextureCapabilities().supportsATITC() || compressed == PixelFormat::NONE) {
        // Software path: the size field before each level is the gap, and the output is RGBA8888.
        return initWithBlockLevels(data + start, length - start, int(width), int(height), levels,
                                   kind, true, kKTXImageSizeBytes);
    }
    // The GPU samples ATC itself: keep the blocks, one record per level wholly present.
    const int64_t levelDataLength = length - start;
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(levelDataLength)));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, data + start, static_cast<size_t>(levelDataLength));
    releaseData();
    // Here kind is always one of the three ATC kinds, since compressed was set in the same switch
    // case.
    const auto blockBytes = static_cast<int64_t>(blockcodec::blockBytes(kind));
    int w = int(width);
    int h = int(height);
    int64_t offset = 0;
    // levels is already at most kMaxMipmaps, so i stays inside mipmaps_. Only levels wholly
    // present are recorded.
    for (int i = 0; i < levels; ++i) {
        const int64_t size = ((int64_t{w} + 3) / 4) * ((int64_t{h} + 3) / 4) * blockBytes;
        if (offset > levelDataLength || levelDataLength - offset < size) {
            break;
        }
        mipmaps_[i] = {copy + offset, static_cast<int32_t>(size)};
        numberOfMipmaps_ = i + 1;
        offset += size + kKTXImageSizeBytes;
        w = halve(w);
        h = halve(h);
    }
    // releaseData has already run, so a refusal here leaves the image empty.
    if (numberOfMipmaps_ == 0) {
        std::free(copy);
        return false;
    }
    data_ = copy;
    // dataLen_ covers the whole copied area, the size fields between levels included.
    dataLen_ = levelDataLength;
    width_ = int(width);
    height_ = int(height);
    renderFormat_ = compressed;
    hasPremultipliedAlpha_ = false;
    return true;
}

bool Image::initWithTGAData(ImageTGA* tga)
{
    if (tga == nullptr || tga->imageData == nullptr) {
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    // TGA types 2 and 10 are uncompressed and run-length truecolour, and 3 is uncompressed
    // grayscale. The depth picks the format, with 16 bits taken as RGB5A1; any other pairing is
    // refused.
    if (tga->type == 2 || tga->type == 10) {
        switch (tga->pixelDepth) {
            case 32:
                format = PixelFormat::RGBA8888;
                break;
            case 24:
                format = PixelFormat::RGB888;
                break;
            case 16:
                format = PixelFormat::RGB5A1;
                break;
            default:
                break;
        }
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE) {
        std::free(tga->imageData);
        tga->imageData = nullptr;
        return false;
    }
    // The size assumes tightly packed pixels of pixelDepth / 8 bytes: a 16-bit 64 x 32 image is
    // 4096 bytes.
    const int64_t size = int64_t{tga->width} * tga->height * (tga->pixelDepth / 8);
    adoptPixels(tga->imageData, size, tga->width, tga->height, format, false);
    // Cleared so tga no longer points at the buffer the image now owns.
    tga->imageData = nullptr;
    // Of the readers here, only this one sets fileType_ itself.
    fileType_ = Format::TGA;
    return true;
}

}  // namespace engine
