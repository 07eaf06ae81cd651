/*
 * Builds small hand-made S3TC, ATITC, ETC1 and PVRTC blocks and checks the decoded pixels channel
 * by channel. Most cases set a block's endpoints and index bits by hand so the expected values can
 * be worked out from the bits. The S3TC and PVRTC image calls and the ETC1 image call are also fed
 * short or mismatched data to check their failure results and what they leave in the output. S3TC
 * and ATITC fill a 64-byte tile of sixteen RGBA pixels, which `pixel` reads back. ETC1 fills a
 * 48-byte tile of sixteen RGB pixels instead.
 */
#include "ImageFixtures.h"
#include "engine/platform/ATITC.h"
#include "engine/platform/ETC1.h"
#include "engine/platform/PVRTC.h"
#include "engine/platform/S3TC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Pixels = std::vector<uint8_t>;

namespace {

// A 4x4 tile's pixel as R, G, B, A.
std::vector<int> pixel(const uint8_t* tile, int index)
{
    // Returns ints so a failing EXPECT_EQ prints numbers rather than characters; pixel 5, for
    // example, is bytes 20 to 23.
    return {tile[index * 4], tile[index * 4 + 1], tile[index * 4 + 2], tile[index * 4 + 3]};
}

}  // namespace

TEST(S3TC, Dxt1WithSmallFirstColourHasAverageAndTransparentBlack)
{
    // c0 = black <= c1 = white (248, 255, 248); pixel 0 index 2, pixel 1 index 3.
    const uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0x0E, 0, 0, 0};
    uint8_t tile[64];
    engine::s3tcDecodeBlock(block, tile, engine::DXT1);
    // Index 2 with c0 <= c1 is the plain half: 248 / 2 = 124 and 255 / 2 = 127, truncated.
    EXPECT_EQ(pixel(tile, 0), (std::vector<int>{124, 127, 124, 255}));
    EXPECT_EQ(pixel(tile, 1), (std::vector<int>{0, 0, 0, 0}));
    // Pixel 2's bits are 00, so it takes c0 itself, opaque.
    EXPECT_EQ(pixel(tile, 2), (std::vector<int>{0, 0, 0, 255}));
}

// Worked for white over black: red 2 × 248 = 496, × 21 = 10416, >> 6 = 162; green 510 × 21 >> 6 =
// 167; the other inner entry is 248 × 21 >> 6 = 81 and 255 × 21 >> 6 = 83.
TEST(S3TC, EndpointsKeepZeroLowRedAndBlueBitsAndThirdsAreTwentyOneSixtyFourths)
{
    // Pixels 0 to 3 take indices 0 to 3. White widens to (248, 255, 248); the inner entries
    // are (2 c0 + c1) x 21 >> 6 and (c0 + 2 c1) x 21 >> 6 per channel.
    struct Case {
        const char* name;
        int kind;
        uint16_t c0, c1;
        std::vector<int> palette[4];  // R, G, B as decoded; alpha checked apart
    };
    const Case cases[] = {
        {"dxt1 white over black", engine::DXT1, 0xFFFF, 0x0000,
         {{248, 255, 248}, {0, 0, 0}, {162, 167, 162}, {81, 83, 81}}},
        // r 16, g 32, b 16: 128, 130, 128 (a replicating widening would give 132, 130, 132).
        {"dxt1 mid grey over black", engine::DXT1, 0x8410, 0x0000,
         {{128, 130, 128}, {0, 0, 0}, {84, 85, 84}, {42, 42, 42}}},
        // The alpha kinds keep four colours even when c0 <= c1.
        {"dxt3 black under white", engine::DXT3, 0x0000, 0xFFFF,
         {{0, 0, 0}, {248, 255, 248}, {81, 83, 81}, {162, 167, 162}}},
        {"dxt5 red under blue", engine::DXT5, 0x001F, 0xF800,
         {{0, 0, 248}, {248, 0, 0}, {81, 0, 162}, {162, 0, 81}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t block[16] = {};
        // DXT1 is only the 8-byte colour half; DXT3 and DXT5 put 8 alpha bytes first, which stay
        // zero here, so those kinds decode alpha 0.
        uint8_t* colour = c.kind == engine::DXT1 ? block : block + 8;
        // Endpoints are stored low byte first.
        colour[0] = static_cast<uint8_t>(c.c0 & 0xFF);
        colour[1] = static_cast<uint8_t>(c.c0 >> 8);
        colour[2] = static_cast<uint8_t>(c.c1 & 0xFF);
        colour[3] = static_cast<uint8_t>(c.c1 >> 8);
        colour[4] = 0xE4;  // pixels 0, 1, 2, 3: indices 0, 1, 2, 3
        uint8_t tile[64];
        engine::s3tcDecodeBlock(block, tile, c.kind);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "index " << i);
            const std::vector<int> got = pixel(tile, i);
            EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 3), c.palette[i]);
            EXPECT_EQ(got[3], c.kind == engine::DXT1 ? 255 : 0);
        }
    }
}

TEST(S3TC, Dxt5AlphaRamp)
{
    struct Case {
        uint8_t a0, a1;
        int code;
        int alpha;
    };
    // With a0 < a1 codes 6 and 7 are 0 and 255 and code 2 is a fifth-step blend, (40 + 200) / 5 =
    // 48; with a0 > a1 code 2 is a seventh-step blend, (1200 + 10) / 7 = 172. With equal endpoints
    // both codes 5 and 7 are expected to give 200.
    const Case cases[] = {{200, 200, 5, 200}, {200, 200, 7, 200}, {10, 200, 6, 0},
                          {10, 200, 7, 255},  {10, 200, 2, (4 * 10 + 200) / 5},
                          {200, 10, 2, (6 * 200 + 10) / 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.a0) << "/" << int(c.a1) << " code " << c.code);
        uint8_t block[16] = {c.a0, c.a1};
        // Byte 2 starts the 48-bit index field, so its low three bits are pixel 0's code and every
        // other pixel gets code 0.
        block[2] = static_cast<uint8_t>(c.code);  // pixel 0's three bits
        uint8_t tile[64];
        engine::s3tcDecodeBlock(block, tile, engine::DXT5);
        EXPECT_EQ(tile[3], c.alpha);
    }
}

TEST(S3TC, PartialBlocksDecodeAndShortDataLeavesZeros)
{
    // A 4x2 image takes one block; only the block's top two rows land in the 8 output pixels.
    Pixels out(4 * 2 * 4, 0xAA);
    EXPECT_TRUE(engine::s3tcDecode(imagetest::kRedDxt1Block, 8, out.data(), 4, 2, engine::DXT1));
    // Byte 28 is pixel 7, the red channel of the bottom-right pixel.
    EXPECT_EQ(out[7 * 4], 248);  // last pixel of the 4x2 image
    Pixels big(8 * 8 * 4, 0xAA);
    // An 8x8 image needs four 8-byte blocks but only one is given, so the call fails after
    // decoding the first block and the rest stays zero.
    EXPECT_FALSE(engine::s3tcDecode(imagetest::kRedDxt1Block, 8, big.data(), 8, 8, engine::DXT1));
    EXPECT_EQ(big[0], 248);
    EXPECT_EQ(big[8 * 8 * 4 - 1], 0);
    // With kind 2 the call fails and the first byte comes back 0, not the 248 left by the previous
    // call.
    EXPECT_FALSE(engine::s3tcDecode(imagetest::kRedDxt1Block, 8, big.data(), 4, 4, 2));
    EXPECT_EQ(big[0], 0);
}

TEST(ATITC, WritesRedFirstAndClampsTheModePalette)
{
    // Mode clear, c0 pure red (1:5:5:5), index 0.
    const uint8_t red[8] = {0x00, 0x7C, 0x00, 0x00, 0, 0, 0, 0};
    uint8_t tile[64];
    engine::atitcDecodeBlock(red, tile, engine::ATC_RGB);
    // c0's five red bits are 31, widened to 31 << 3 = 248, and red is written first.
    EXPECT_EQ(pixel(tile, 0), (std::vector<int>{248, 0, 0, 255}));
    // Mode set: c0 blue only, c1 full red; index 1 is c0 - c1 / 4, red clamped at 0.
    const uint8_t mode[8] = {0x1F, 0x80, 0x00, 0xF8, 0x04, 0, 0, 0};
    engine::atitcDecodeBlock(mode, tile, engine::ATC_RGB);
    // Red is 0 − 248 / 4, clamped to 0; blue stays 248 because c1 has no blue.
    EXPECT_EQ(pixel(tile, 1), (std::vector<int>{0, 0, 248, 255}));
    // With the mode bit set, index 0 decodes to transparent black.
    EXPECT_EQ(pixel(tile, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ETC1, IndividualAndDifferentialBlocks)
{
    // Sixteen pixels at three bytes each.
    uint8_t tile[48];
    engine::etc1DecodeBlock(imagetest::kGreyEtcBlock, tile);
    for (int i = 0; i < 48; ++i) {
        ASSERT_EQ(tile[i], 138) << i;
    }
    // Differential: base 16 (132), delta -1 (15, 123); modifier +2; left half, right half.
    const uint8_t differential[8] = {16 << 3 | 7, 16 << 3 | 7, 16 << 3 | 7, 0x02, 0, 0, 0, 0};
    engine::etc1DecodeBlock(differential, tile);
    // 132 + 2 in the left half.
    EXPECT_EQ(tile[0], 134);
    // Pixel 3 is in the right half: 123 + 2.
    EXPECT_EQ(tile[3 * 3], 125);
}

TEST(ETC1, ImageSizesPixelSizesAndShortData)
{
    Pixels blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.insert(blocks.end(), imagetest::kGreyEtcBlock, imagetest::kGreyEtcBlock + 8);
    }
    // The stride is 8 pixels of 3 bytes, wider than the 6-pixel rows, so bytes past each row can
    // be checked untouched.
    const size_t stride = 8 * 3;
    Pixels out(stride * 7, 0xAA);
    EXPECT_EQ(engine::etc1DecodeImage(blocks.data(), blocks.size(), out.data(), 6, 6, 3, stride),
              0);
    // Pixel 5, the last of the first row.
    EXPECT_EQ(out[5 * 3], 138);
    EXPECT_EQ(out[6 * 3], 0xAA);  // outside the 6 pixels of the row
    EXPECT_EQ(out[6 * stride], 0xAA);
    // 24 bytes is three blocks, but a 6x6 image rounds up to 2 × 2 blocks, 32 bytes.
    EXPECT_EQ(engine::etc1DecodeImage(blocks.data(), 24, out.data(), 6, 6, 3, stride), -1);
    // A pixel size of 4 is rejected.
    EXPECT_EQ(engine::etc1DecodeImage(blocks.data(), blocks.size(), out.data(), 6, 6, 4, stride),
              -1);
    Pixels rgb565(2 * 4 * 4);
    EXPECT_EQ(engine::etc1DecodeImage(blocks.data(), 8, rgb565.data(), 4, 4, 2, 8), 0);
    // Pixel size 2 packs RGB565 low byte first: 138 >> 3 = 17 for red and blue, 138 >> 2 = 34 for
    // green.
    EXPECT_EQ(rgb565[0] | rgb565[1] << 8, (138 >> 3) << 11 | (138 >> 2) << 5 | (138 >> 3));
}

TEST(ETC1, PkmHeaderValidity)
{
    // The header is the six-character magic and version plus five 16-bit fields, 16 bytes in all.
    const imagetest::Bytes valid = imagetest::makePkm(6, 6);
    const auto* header = reinterpret_cast<const uint8_t*>(valid.data());
    EXPECT_TRUE(engine::etc1PkmIsValid(header, valid.size()));
    EXPECT_EQ(engine::etc1PkmGetWidth(header), 6);
    // One byte short of the header.
    EXPECT_FALSE(engine::etc1PkmIsValid(header, 15));
    imagetest::Bytes version = valid;
    // Byte 5 is the last character of the version.
    version[5] = '1';
    EXPECT_FALSE(engine::etc1PkmIsValid(reinterpret_cast<const uint8_t*>(version.data()), 16));
    imagetest::Bytes format = valid;
    // Byte 7 is the low byte of the first big-endian field, written 0 by makePkm.
    format[7] = 1;
    EXPECT_FALSE(engine::etc1PkmIsValid(reinterpret_cast<const uint8_t*>(format.data()), 16));
}

TEST(PVRTC, TwiddleInterleavesRowAndColumnBits)
{
    // The first coordinate's bit lands one place above the second's: (1, 0) gives 2 and (0, 1)
    // gives 1.
    EXPECT_EQ(engine::pvrtcTwiddleUV(4, 4, 1, 0), 2u);
    EXPECT_EQ(engine::pvrtcTwiddleUV(4, 4, 0, 1), 1u);
    EXPECT_EQ(engine::pvrtcTwiddleUV(4, 4, 3, 3), 15u);
    // Only the bits both sizes share are interleaved, then the wider side's bits follow: 1 and 5's
    // low bit give 0b11, and 5 >> 1 = 2 moved up two places gives 8, so 11.
    EXPECT_EQ(engine::pvrtcTwiddleUV(8, 2, 5, 1), 11u);
}

TEST(PVRTC, UniformBlocksDecodeToTheirColourInBothModes)
{
    for (bool twoBit : {false, true}) {
        SCOPED_TRACE(twoBit ? "2 bpp" : "4 bpp");
        // Four blocks cover 8x8 at 4 bpp (4x4 per block) and 16x8 at 2 bpp (8x4 per block).
        const int width = twoBit ? 16 : 8;
        Pixels data;
        for (int i = 0; i < 4; ++i) {
            data.insert(data.end(), imagetest::kWhitePvrtcBlock, imagetest::kWhitePvrtcBlock + 8);
        }
        Pixels out(static_cast<size_t>(width) * 8 * 4, 0);
        // The expected return is width × 8 / 2 in both modes: 32 at 4 bpp and 64 at 2 bpp.
        EXPECT_EQ(engine::pvrtcDecompress(data.data(), data.size(), width, 8, out.data(), twoBit),
                  width * 8 / 2);
        for (uint8_t v : out) {
            ASSERT_EQ(v, 255);
        }
        // One byte short of four blocks returns 0.
        EXPECT_EQ(engine::pvrtcDecompress(data.data(), data.size() - 1, width, 8, out.data(),
                                          twoBit),
                  0);
        // A height of 6 also returns 0.
        EXPECT_EQ(engine::pvrtcDecompress(data.data(), data.size(), width, 6, out.data(), twoBit),
                  0);
    }
}

TEST(PVRTC, PunchThroughValueTwoIsTransparent)
{
    Pixels data;
    for (int i = 0; i < 4; ++i) {
        data.insert(data.end(), imagetest::kWhitePvrtcBlock, imagetest::kWhitePvrtcBlock + 8);
        // 0xAA is four 2-bit values of 2, the first byte of the modulation word, which covers the
        // block's first row.
        data[i * 8] = 0xAA;  // every pixel value 2 in its first row
        // Sets the lowest bit of the colour word on top of the white block's bytes.
        data[i * 8 + 4] |= 1;  // punch-through mode
    }
    Pixels out(8 * 8 * 4, 0);
    ASSERT_NE(engine::pvrtcDecompress(data.data(), data.size(), 8, 8, out.data(), false), 0);
    // Pixel (0, 0) belongs to its block's first row.
    EXPECT_EQ(out[3], 0);
    // Row 2's modulation byte is still the white block's zero, so value 0 decodes as colour A at
    // full alpha.
    EXPECT_EQ(out[(2 * 8) * 4 + 3], 255);  // row 2: value 0, opaque colour A
}
