/*
 * Tests Texture2D in two ways. Static helpers are driven from tables: convertDataToFormat between
 * pixel formats, and unpackAlignmentFor from row sizes. Other tests run against the recording GL
 * fixture and check upload behaviour: mipmap levels and filters, alias filters sent only once,
 * short data refused before any GL call, compressed formats that depend on host support, a failed
 * level upload, and a content size given in points.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/renderer/Texture2D.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using PF = Texture2D::PixelFormat;

namespace {

// `reached` is the format convertDataToFormat returns. It stays the source format when no
// conversion is done, as for I8 to A8 or a RGB565 source. A BGRA8888 target gives RGBA8888, and
// AUTO keeps the source format.
struct ConversionCase {
    PF from;
    std::vector<unsigned char> pixel;
    PF to;
    PF reached;
    std::vector<unsigned char> out;
};

// One pixel (r 200, g 100, b 50, a 128 where there is alpha); luminance of (200, 100, 50) is
// (59800 + 58700 + 5700 + 500) / 1000 = 124.
const ConversionCase kConversions[] = {
    {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB888, PF::RGB888, {200, 100, 50}},
    {PF::RGBA8888, {200, 100, 50, 128}, PF::A8, PF::A8, {128}},
    {PF::RGBA8888, {200, 100, 50, 128}, PF::I8, PF::I8, {124}},
    {PF::RGBA8888, {200, 100, 50, 128}, PF::AI88, PF::AI88, {124, 128}},
    // RGB565 (25 << 11 | 25 << 5 | 6) = 0xCB26, little-endian.
    {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB565, PF::RGB565, {0x26, 0xCB}},
    // RGBA4444 (12 << 12 | 6 << 8 | 3 << 4 | 8) = 0xC638.
    {PF::RGBA8888, {200, 100, 50, 128}, PF::RGBA4444, PF::RGBA4444, {0x38, 0xC6}},
    // RGB5A1 (25 << 11 | 12 << 6 | 6 << 1 | 1) = 0xCB0D.
    {PF::RGBA8888, {200, 100, 50, 128}, PF::RGB5A1, PF::RGB5A1, {0x0D, 0xCB}},
    {PF::RGB888, {200, 100, 50}, PF::RGBA8888, PF::RGBA8888, {200, 100, 50, 255}},
    {PF::RGB888, {200, 100, 50}, PF::A8, PF::A8, {124}},
    {PF::RGB888, {200, 100, 50}, PF::AI88, PF::AI88, {124, 255}},
    {PF::RGB888, {200, 100, 50}, PF::RGBA4444, PF::RGBA4444, {0x3F, 0xC6}},
    {PF::RGB888, {200, 100, 50}, PF::RGB5A1, PF::RGB5A1, {0x0D, 0xCB}},
    {PF::I8, {90}, PF::RGBA8888, PF::RGBA8888, {90, 90, 90, 255}},
    {PF::I8, {90}, PF::AI88, PF::AI88, {90, 255}},
    {PF::I8, {90}, PF::A8, PF::I8, {90}},
    {PF::AI88, {90, 40}, PF::RGBA8888, PF::RGBA8888, {90, 90, 90, 40}},
    {PF::AI88, {90, 40}, PF::A8, PF::A8, {40}},
    {PF::AI88, {90, 40}, PF::I8, PF::I8, {90}},
    {PF::AI88, {90, 40}, PF::RGB888, PF::RGB888, {90, 90, 90}},
    {PF::RGBA8888, {1, 2, 3, 4}, PF::AUTO, PF::RGBA8888, {1, 2, 3, 4}},
    {PF::RGB565, {1, 2}, PF::RGBA8888, PF::RGB565, {1, 2}},
    {PF::RGBA8888, {1, 2, 3, 4}, PF::BGRA8888, PF::RGBA8888, {1, 2, 3, 4}},
};

using TextureTest = gltest::RecorderTest;

}  // namespace

TEST(Texture2DConversion, TableOfPixelConversions)
{
    for (const ConversionCase& c : kConversions) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.from) << " to " << static_cast<int>(c.to));
        unsigned char* out = nullptr;
        size_t outLen = 0;
        const PF reached = Texture2D::convertDataToFormat(c.pixel.data(), c.pixel.size(), c.from,
                                                          c.to, &out, &outLen);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(std::vector<unsigned char>(out, out + outLen), c.out);
        // When no conversion is done the returned buffer can be the input itself, so only a newly
        // allocated buffer is freed.
        if (out != c.pixel.data()) {
            std::free(out);
        }
    }
}

TEST(Texture2DUpload, UnpackAlignmentFollowsTheRowBytes)
{
    struct Case {
        int width, bpp, levels;
        GLint alignment;
    };
    // The alignment follows the row size in bytes: 3 x 32 bits gives 12 bytes and alignment 4, 3 x
    // 24 gives 9 and 1, 2 x 32 gives 8 and 8, and 1 x 16 gives 2 and 2. With 3 levels, the 16-byte
    // rows of 4 x 32 still give 1.
    const Case cases[] = {{3, 32, 1, 4}, {3, 24, 1, 1}, {2, 32, 1, 8},
                          {1, 16, 1, 2}, {5, 8, 1, 1},  {4, 32, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bpp << " bits");
        EXPECT_EQ(Texture2D::unpackAlignmentFor(c.width, c.bpp, c.levels, false), c.alignment);
    }
}

TEST_F(TextureTest, UploadSetsFiltersAndAliasingSwitchesThemOnce)
{
    // Sized for RGBA levels of 4 x 4, 2 x 2 and 1 x 1, which are 64, 16 and 4 bytes; each
    // MipmapInfo below starts at the same buffer with its own length.
    std::vector<unsigned char> pixels(4 * 4 * 4 + 2 * 2 * 4 + 4, 0);
    const Texture2D::MipmapInfo levels[3] = {
        {pixels.data(), 64}, {pixels.data(), 16}, {pixels.data(), 4}};
    Texture2D texture;
    ASSERT_TRUE(texture.initWithMipmaps(levels, 3, PF::RGBA8888, 4, 4));
    EXPECT_EQ(gl.count(call("texParameteri", {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST})),
              1);
    EXPECT_EQ(gl.count("texImage2D"), 3);
    // The three levels take one texImage2D each, and the alignment of 1 is set only once for all
    // of them.
    EXPECT_EQ(gl.count(call("pixelStorei", {GL_UNPACK_ALIGNMENT, 1})), 1);
    gl.clear();
    texture.setAliasTexParameters();
    texture.setAliasTexParameters();
    EXPECT_EQ(gl.count(call("texParameteri", {GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST})),
              1);
    // Two texParameteri calls in total after two setAliasTexParameters calls mean the second call
    // sends nothing.
    EXPECT_EQ(gl.count("texParameteri"), 2);
}

TEST_F(TextureTest, ShortLevelIsRefusedBeforeGLSeesIt)
{
    testsupport::LogCapture logs;
    // One byte short of the 4 * 4 * 4 = 64 that a 4 x 4 RGBA8888 texture needs.
    std::vector<unsigned char> pixels(4 * 4 * 4 - 1, 0);
    Texture2D texture;
    EXPECT_FALSE(texture.initWithData(pixels.data(), pixels.size(), PF::RGBA8888, 4, 4, Size()));
    EXPECT_EQ(gl.count("texImage2D"), 0);
    // The data is refused before even a texture name is generated.
    EXPECT_EQ(gl.count("genTextures"), 0);
    EXPECT_EQ(logs.count("63 bytes, 64 needed"), 1);
}

TEST_F(TextureTest, CompressedFormatNeedsItsFamily)
{
    testsupport::LogCapture logs;
    std::vector<unsigned char> blocks(32, 0);  // 8x8 at 4 bits per pixel
    Texture2D texture;
    // PVRTC data is refused until the host reports PVRTC support; after that the same blocks
    // upload through compressedTexImage2D.
    EXPECT_FALSE(texture.initWithData(blocks.data(), blocks.size(), PF::PVRTC4, 8, 8, Size()));
    EXPECT_EQ(logs.count("not supported"), 1);
    host.setSupportsPVRTC(true);
    EXPECT_TRUE(texture.initWithData(blocks.data(), blocks.size(), PF::PVRTC4, 8, 8, Size()));
    EXPECT_EQ(gl.count("compressedTexImage2D"), 1);
}

TEST_F(TextureTest, FailedLevelUploadFailsTheInit)
{
    std::vector<unsigned char> pixels(16, 0);
    // The recorded GL reports GL_NO_ERROR and then GL_OUT_OF_MEMORY, so the level upload fails
    // after the texture name has been created.
    gl.errors = {GL_NO_ERROR, GL_OUT_OF_MEMORY};
    Texture2D texture;
    EXPECT_FALSE(texture.initWithData(pixels.data(), pixels.size(), PF::RGBA8888, 2, 2, Size()));
    // The texture has a name but no pixels: a later update is answered, not thrown.
    testsupport::LogCapture logs;
    EXPECT_NE(texture.getName(), 0u);
    EXPECT_FALSE(texture.updateWithData(pixels.data(), 0, 0, 2, 2));
    EXPECT_EQ(gl.count("texSubImage2D"), 0);
    EXPECT_EQ(logs.count("holds no uploaded pixels"), 1);
}

TEST_F(TextureTest, ContentSizeIsInPoints)
{
    // 200 x 100 pixels of A8, one byte each, which is 20000 bytes.
    std::vector<unsigned char> pixels(200 * 100, 0);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(pixels.data(), pixels.size(), PF::A8, 200, 100, Size()));
    // The scale factor is set after the upload but still halves the size (200 to 100, 100 to 50),
    // so the content size follows the factor in use when it is asked for.
    host.setContentScaleFactor(2);
    EXPECT_EQ(texture.getContentSize().width, 100);
    EXPECT_EQ(texture.getContentSize().height, 50);
    EXPECT_EQ(texture.getBitsPerPixelForFormat(), 8);
}
