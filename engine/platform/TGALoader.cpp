/*
 * Loads an uncompressed true-colour, grey, or run-length true-colour TGA from memory into an
 * ImageTGA. tgaLoadBuffer first runs tgaLoadHeader, which fills type, size, depth and flipped and
 * checks them. tgaLoadImageData must come second: it relies on those checked fields and on
 * bytes[17] being there. It converts each pixel into a zeroed buffer, and tgaFlipImage then puts
 * the top row first when the file stored it last. Except when bytes is null or allocation fails,
 * the ImageTGA comes back even on failure, with its status set, and tgaDestroy releases it.
 */
#include "engine/platform/TGALoader.h"

#include "engine/platform/BlockCommon.h"
#include "engine/platform/Image.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

using blockcodec::readLE16;

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint8_t kTypeIndexed = 1;
constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeGrey = 3;
constexpr uint8_t kTypeRunLengthTrueColour = 10;
constexpr uint8_t kDescriptorTopDown = 0x20;
constexpr uint8_t kDescriptorAlphaBits = 0x0F;
constexpr uint8_t kRunPacket = 0x80;

// Where the pixels start: after the header, the image ID and any colour map.
size_t pixelDataOffset(const uint8_t* bytes)
{
    // bytes[0] is the length of the image ID. When bytes[1] is 1, the colour map's entry count
    // (bytes 5 and 6) times its entry size, rounded up from bits to bytes, is skipped too. For
    // example, 256 entries of 24 bits add 768. A colour map is skipped this way for any type.
    size_t offset = kHeaderBytes + bytes[0];
    if (bytes[1] == 1) {
        const size_t entries = readLE16(bytes + 5);
        const size_t entryBytes = (static_cast<size_t>(bytes[7]) + 7) / 8;
        offset += entries * entryBytes;
    }
    return offset;
}

// Stored pixels are BGR(A) and 16-bit ones A1R5G5B5; the image wants RGB(A) and R5G5B5A1.
void convertPixel(const uint8_t* in, uint8_t* out, int bytesPerPixel, bool alphaBitUsed)
{
    // For 16 bits, red 31 with the alpha bit set (0xFC00) becomes 0xF801, stored low byte first.
    // When the descriptor declares no alpha bits, the alpha bit is forced to 1. An 8-bit grey byte
    // is copied unchanged.
    switch (bytesPerPixel) {
        case 2: {
            const uint16_t v = readLE16(in);
            const int alpha = alphaBitUsed ? (v >> 15) & 1 : 1;
            const uint16_t packed = static_cast<uint16_t>((((v >> 10) & 0x1F) << 11) |
                                                          (((v >> 5) & 0x1F) << 6) |
                                                          ((v & 0x1F) << 1) | alpha);
            out[0] = static_cast<uint8_t>(packed & 0xFF);
            out[1] = static_cast<uint8_t>(packed >> 8);
            break;
        }
        case 3:
        case 4:
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (bytesPerPixel == 4) {
                out[3] = in[3];
            }
            break;
        default:
            out[0] = in[0];
            break;
    }
}

}  // namespace

bool tgaLoadHeader(const uint8_t* bytes, size_t length, ImageTGA* info)
{
    // Checked before any header byte is read, since the reads below go up to byte 17.
    if (length < kHeaderBytes) {
        info->status = ImageTGA::ERROR_HEADER;
        return false;
    }
    info->type = bytes[2];
    info->width = readLE16(bytes + 12);
    info->height = readLE16(bytes + 14);
    info->pixelDepth = bytes[16];
    // Rows are stored bottom row first unless the descriptor says top-down; the image wants
    // the top row first, as every other format gives it.
    info->flipped = (bytes[17] & kDescriptorTopDown) == 0;
    if (info->type == kTypeIndexed) {
        info->status = ImageTGA::ERROR_INDEXED;
        return false;
    }
    if (info->type != kTypeTrueColour && info->type != kTypeGrey &&
        info->type != kTypeRunLengthTrueColour) {
        info->status = ImageTGA::ERROR_UNSUPPORTED;
        return false;
    }
    const int depth = info->pixelDepth;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        info->status = ImageTGA::ERROR_UNSUPPORTED;
        return false;
    }
    // imageSizeAllowed judges the dimensions before tgaLoadImageData multiplies them into an
    // allocation size.
    if (!imageSizeAllowed(info->width, info->height, depth / 8)) {
        info->status = ImageTGA::ERROR_HEADER;
        return false;
    }
    return true;
}

bool tgaLoadImageData(const uint8_t* bytes, size_t length, ImageTGA* info)
{
    const int bytesPerPixel = info->pixelDepth / 8;
    const size_t pixelCount = static_cast<size_t>(info->width) * info->height;
    const size_t size = pixelCount * static_cast<size_t>(bytesPerPixel);
    // calloc zeroes the buffer, so pixels a short run-length stream never reaches stay zero.
    info->imageData = static_cast<uint8_t*>(std::calloc(size, 1));
    if (info->imageData == nullptr) {
        // A failed allocation is reported as ERROR_HEADER.
        info->status = ImageTGA::ERROR_HEADER;
        return false;
    }
    const bool alphaBitUsed = (bytes[17] & kDescriptorAlphaBits) != 0;
    size_t offset = pixelDataOffset(bytes);
    uint8_t* out = info->imageData;
    if (info->type != kTypeRunLengthTrueColour) {
        // offset is compared with length first, so length - offset cannot wrap. With offset 40 and
        // length 30, the file is reported short instead.
        if (offset > length || length - offset < size) {
            info->status = ImageTGA::ERROR_FILE_SHORT;
            return false;
        }
        for (size_t i = 0; i < pixelCount; ++i) {
            convertPixel(bytes + offset + i * bytesPerPixel, out + i * bytesPerPixel,
                         bytesPerPixel, alphaBitUsed);
        }
        return true;
    }
    // Run-length packets: a count byte, then one repeated pixel or that many literal ones. A
    // file whose packets end early still loads what they held (the rest stays zero), and a
    // packet that runs past the last pixel stops there.
    uint8_t current[4] = {};
    size_t left = 0;  // pixels still to come from the current packet
    bool run = false;
    bool haveRunPixel = false;
    // left falls with each pixel, and a new packet byte is read when it reaches 0. Its low 7 bits
    // plus 1 give the count: 0x83 repeats the next pixel 4 times, while 0x03 reads 4 literal
    // pixels.
    for (size_t pixel = 0; pixel < pixelCount; ++pixel, --left) {
        if (left == 0) {
            // Running out of bytes at a packet boundary still returns true, with the rest left
            // zero.
            if (offset >= length) {
                break;
            }
            const uint8_t packet = bytes[offset++];
            left = static_cast<size_t>(packet & 0x7F) + 1;
            run = (packet & kRunPacket) != 0;
            haveRunPixel = false;
        }
        // A literal packet reads a new pixel every time; a run packet reads once and then reuses
        // current.
        if (!run || !haveRunPixel) {
            // offset never passes length here, so this subtraction cannot wrap; a pixel cut short
            // by the end of the data ends the load.
            if (length - offset < static_cast<size_t>(bytesPerPixel)) {
                break;
            }
            convertPixel(bytes + offset, current, bytesPerPixel, alphaBitUsed);
            offset += static_cast<size_t>(bytesPerPixel);
            haveRunPixel = true;
        }
        std::memcpy(out + pixel * bytesPerPixel, current, static_cast<size_t>(bytesPerPixel));
    }
    return true;
}

bool tgaFlipImage(ImageTGA* info)
{
    const size_t rowBytes = static_cast<size_t>(info->width) * (info->pixelDepth / 8);
    auto* row = static_cast<uint8_t*>(std::malloc(rowBytes));
    if (row == nullptr) {
        // If the scratch row cannot be allocated, the image stays bottom-up and flipped stays
        // true.
        return false;
    }
    // Swaps row y with row height-1-y through one scratch row. With height 5, rows 0 and 4 swap,
    // then 1 and 3, and row 2 stays.
    for (int y = 0; y < info->height / 2; ++y) {
        uint8_t* top = info->imageData + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = info->imageData + static_cast<size_t>(info->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    info->flipped = false;
    return true;
}

ImageTGA* tgaLoadBuffer(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr) {
        return nullptr;
    }
    auto* info = new (std::nothrow) ImageTGA();
    if (info == nullptr) {
        return nullptr;
    }
    // On failure info is returned with the status set by the step that failed, and imageData may
    // already be allocated.
    if (!tgaLoadHeader(bytes, length, info) || !tgaLoadImageData(bytes, length, info)) {
        return info;
    }
    if (info->flipped && !tgaFlipImage(info)) {
        // A failed flip is reported as ERROR_HEADER.
        info->status = ImageTGA::ERROR_HEADER;
        return info;
    }
    // status becomes OK only here, after every step has succeeded.
    info->status = ImageTGA::OK;
    return info;
}

void tgaDestroy(ImageTGA* info)
{
    if (info == nullptr) {
        return;
    }
    // imageData came from calloc, so it is released with free.
    std::free(info->imageData);
    delete info;
}

}  // namespace engine
