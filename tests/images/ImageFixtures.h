#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small valid files of every format the image layer reads, encoded here from known pixels,
// so each test knows exactly what it should get back.
namespace imagetest {

using Bytes = std::string;

// PNG through libpng. colourType and bitDepth are libpng's; transparent adds a tRNS chunk
// (palette index 1 or grey/RGB value 0 transparent).
Bytes makePng(int width, int height, int colourType, int bitDepth, bool transparent);
// One RGBA pixel, for the premultiplication check.
Bytes makePngPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
Bytes makeJpeg(int width, int height, bool grey);
Bytes makeTiff(int width, int height);
Bytes makeWebp(int width, int height, bool alpha);
Bytes gzipped(const Bytes& bytes);

// Uncompressed PVR version 2, RGBA8888 (type 0x12), every level down to 1x1, each stored at
// least 2 pixels across and down; level n's pixels are 0x10 + n, 0x20, 0x30, 0x40.
Bytes makePvr2Rgba(int width, int height);
// PVR version 2, PVRTC 4 bpp (type 0x19), one level of plain white blocks.
Bytes makePvr2Pvrtc4(int width, int height);
// PVR version 3 holding an RGBA8888 level, premultiplied when flagged, with metadata.
Bytes makePvr3Rgba(int width, int height, bool premultiplied);
// PVR version 3 holding one ETC1 level of grey blocks.
Bytes makePvr3Etc(int width, int height);
Bytes makePkm(int width, int height);
// DDS with DXT1 blocks for mipmapCount levels of data (the header may claim more).
Bytes makeDds(int width, int height, int headerMipmaps, int levelsOfData, const char* fourCC);
Bytes makeKtxAtc(int width, int height, int levels, uint32_t internalFormat);
// TGA: type 2 or 3 raw, or type 10 run-length; depth 8, 16, 24 or 32; topDown sets bit 5.
Bytes makeTga(int type, int width, int height, int depth, bool topDown, bool withId);

// 8-byte blocks used by the fixtures.
extern const uint8_t kWhitePvrtcBlock[8];  // colour A and B opaque white, modulation 0
extern const uint8_t kGreyEtcBlock[8];     // individual mode, base 0x8, modifier +2: 138
extern const uint8_t kRedDxt1Block[8];     // c0 pure red, every index 0

}  // namespace imagetest
