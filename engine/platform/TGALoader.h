#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// What the TGA loader found; the caller owns the record (tgaDestroy) and, once it takes it,
// the pixel buffer.
struct ImageTGA {
    enum Status : int32_t {
        OK = 0,
        ERROR_FILE_SHORT = 2,   // raw data ends before the pixels it promises
        ERROR_INDEXED = 3,      // colour-mapped images are refused
        ERROR_HEADER = 4,       // header too short, bad sizes, or no memory
        ERROR_UNSUPPORTED = 5,  // another image type or pixel depth
    };

    int32_t status = ERROR_HEADER;
    uint8_t type = 0;        // 2 true colour, 3 grey, 10 run-length true colour
    uint8_t pixelDepth = 0;  // bits per pixel: 8, 16, 24 or 32
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t* imageData = nullptr;  // malloc'ed; top row first once loaded
    bool flipped = false;          // rows stored bottom-up (descriptor bit 5 clear); cleared
                                   // once they are reversed
};

// Parses a whole TGA file: header, optional image ID and colour map (skipped), then raw or
// run-length pixels, converted to RGB(A) byte order (16-bit pixels repacked as 5:5:5:1), rows
// top first whichever origin the file was written with.
// Null only for null bytes; otherwise the record says what happened.
ImageTGA* tgaLoadBuffer(const uint8_t* bytes, size_t length);
// Fills the header fields; false (status set) when the header cannot be used.
bool tgaLoadHeader(const uint8_t* bytes, size_t length, ImageTGA* info);
// Fills the pixel buffer; false (status set) when raw data runs short. Run-length data that
// ends early leaves the pixels it did not reach zero and still succeeds.
bool tgaLoadImageData(const uint8_t* bytes, size_t length, ImageTGA* info);
// Reverses the row order in place; false when no row buffer could be had.
bool tgaFlipImage(ImageTGA* info);
// Frees the record and, unless taken, its pixel buffer.
void tgaDestroy(ImageTGA* info);

}  // namespace engine
