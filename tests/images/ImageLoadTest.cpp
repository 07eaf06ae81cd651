/*
 * Each fixture from ImageFixtures is built from known pixels, decoded through Image, and checked
 * for file type, size, render format, level count, premultiplied flag and data length, then cut
 * short, gzipped or corrupted to test refusal paths. Loaded bundles the new/decode/release
 * sequence, and kValidFiles drives the first two tests. Image::setPVRImagesHavePremultipliedAlpha
 * and Image::setTextureCapabilities are process-wide switches. Each test that sets one turns it
 * back off right after its loads, so the order tests run in does not matter. The TGA tests also
 * call tgaLoadBuffer directly to read the status code behind a refusal.
 */
#include "ImageFixtures.h"
#include "engine/platform/Image.h"
#include "engine/platform/TGALoader.h"
#include "engine/foundation/TextureCapabilities.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <utility>
#include <vector>

using engine::Image;
using engine::PixelFormat;
using imagetest::Bytes;

namespace {

// The pointer is valid only while b is alive and unchanged.
const unsigned char* bytesOf(const Bytes& b)
{
    return reinterpret_cast<const unsigned char*>(b.data());
}

// A freshly made image, released at scope end.
struct Loaded {
    // Image is reference counted, so the destructor ends its life with release() rather than
    // delete.
    Image* image = new Image();
    bool ok = false;
    // Decoded from an exactly sized copy, so a read past the end is caught under ASan.
    explicit Loaded(const Bytes& bytes)
    {
        // std::string keeps a readable terminating zero just past size(), so decoding straight
        // from it would hide a one-byte overread; the vector has nothing after its last element.
        const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
        ok = image->initWithImageData(exact.data(), static_cast<int64_t>(exact.size()));
    }
    ~Loaded() { image->release(); }
};

// One row per fixture. levels is what getNumberOfMipmaps must return: 0 for the rows decoded
// straight to pixels (pkm included), the level count for the container rows.
struct Expectation {
    const char* name;
    std::function<Bytes()> make;
    Image::Format type;
    int width, height;
    PixelFormat format;
    int levels;
    bool premultiplied;
};

// The makeTga arguments are type, width, height, depth, topDown, withId, so makeTga(2, 3, 2, ...)
// is a 3 x 2 type-2 file.
const Expectation kValidFiles[] = {
    {"png rgba", [] { return imagetest::makePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false); },
     Image::Format::PNG, 3, 2, PixelFormat::RGBA8888, 0, true},
    {"png rgb 16-bit", [] { return imagetest::makePng(3, 2, PNG_COLOR_TYPE_RGB, 16, false); },
     Image::Format::PNG, 3, 2, PixelFormat::RGB888, 0, false},
    {"png palette trns", [] { return imagetest::makePng(4, 4, PNG_COLOR_TYPE_PALETTE, 8, true); },
     Image::Format::PNG, 4, 4, PixelFormat::RGBA8888, 0, true},
    {"png grey trns", [] { return imagetest::makePng(4, 4, PNG_COLOR_TYPE_GRAY, 8, true); },
     Image::Format::PNG, 4, 4, PixelFormat::AI88, 0, false},
    {"png grey 1-bit", [] { return imagetest::makePng(9, 3, PNG_COLOR_TYPE_GRAY, 1, false); },
     Image::Format::PNG, 9, 3, PixelFormat::I8, 0, false},
    {"png grey alpha", [] { return imagetest::makePng(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false); },
     Image::Format::PNG, 2, 2, PixelFormat::AI88, 0, false},
    {"jpeg colour", [] { return imagetest::makeJpeg(17, 9, false); }, Image::Format::JPG, 17, 9,
     PixelFormat::RGB888, 0, false},
    {"jpeg grey", [] { return imagetest::makeJpeg(8, 8, true); }, Image::Format::JPG, 8, 8,
     PixelFormat::I8, 0, false},
    {"tiff", [] { return imagetest::makeTiff(5, 3); }, Image::Format::TIFF, 5, 3,
     PixelFormat::RGBA8888, 0, true},
    {"webp alpha", [] { return imagetest::makeWebp(6, 4, true); }, Image::Format::WEBP, 6, 4,
     PixelFormat::RGBA8888, 0, true},
    {"webp opaque", [] { return imagetest::makeWebp(6, 4, false); }, Image::Format::WEBP, 6, 4,
     PixelFormat::RGB888, 0, false},
    {"pvr2 rgba", [] { return imagetest::makePvr2Rgba(4, 2); }, Image::Format::PVR, 4, 2,
     PixelFormat::RGBA8888, 3, false},
    {"pvr2 pvrtc4", [] { return imagetest::makePvr2Pvrtc4(8, 8); }, Image::Format::PVR, 8, 8,
     PixelFormat::RGBA8888, 1, false},
    {"pvr3 rgba premultiplied", [] { return imagetest::makePvr3Rgba(2, 2, true); },
     Image::Format::PVR, 2, 2, PixelFormat::RGBA8888, 1, true},
    {"pvr3 etc", [] { return imagetest::makePvr3Etc(4, 4); }, Image::Format::PVR, 4, 4,
     PixelFormat::RGB888, 1, false},
    {"pkm", [] { return imagetest::makePkm(6, 6); }, Image::Format::ETC, 6, 6,
     PixelFormat::RGB888, 0, false},
    {"dds dxt1", [] { return imagetest::makeDds(8, 8, 4, 4, "DXT1"); }, Image::Format::S3TC, 8,
     8, PixelFormat::RGBA8888, 4, false},
    {"ktx atc", [] { return imagetest::makeKtxAtc(8, 4, 2, 0x8C92); }, Image::Format::ATITC, 8,
     4, PixelFormat::RGBA8888, 2, false},
    {"tga rgb", [] { return imagetest::makeTga(2, 3, 2, 24, false, true); }, Image::Format::TGA,
     3, 2, PixelFormat::RGB888, 0, false},
    {"tga rle rgba", [] { return imagetest::makeTga(10, 4, 4, 32, false, false); },
     Image::Format::TGA, 4, 4, PixelFormat::RGBA8888, 0, false},
    {"tga 16-bit", [] { return imagetest::makeTga(2, 2, 2, 16, false, false); },
     Image::Format::TGA, 2, 2, PixelFormat::RGB5A1, 0, false},
    {"tga grey", [] { return imagetest::makeTga(3, 2, 2, 8, false, false); }, Image::Format::TGA,
     2, 2, PixelFormat::I8, 0, false},
};

}  // namespace

TEST(Image, EveryFormatLoadsWithItsSizeFormatLevelsAndAlpha)
{
    for (const Expectation& e : kValidFiles) {
        SCOPED_TRACE(e.name);
        const Bytes bytes = e.make();
        Loaded loaded(bytes);
        // An ASSERT here stops the whole loop, so later rows go unchecked after the first refused
        // file.
        ASSERT_TRUE(loaded.ok);
        const Image& image = *loaded.image;
        EXPECT_EQ(image.getFileType(), e.type);
        EXPECT_EQ(image.getWidth(), e.width);
        EXPECT_EQ(image.getHeight(), e.height);
        EXPECT_EQ(image.getRenderFormat(), e.format);
        EXPECT_EQ(image.getNumberOfMipmaps(), e.levels);
        EXPECT_EQ(image.hasPremultipliedAlpha(), e.premultiplied);
        ASSERT_NE(image.getData(), nullptr);
        // Multi-level data holds every level, so the single-level formula would undercount. For
        // pvr2 rgba 4 x 2 it gives 32 bytes, but the data is 32 + 16 + 16.
        if (e.levels <= 1) {
            // Widening to int64_t before multiplying keeps large sizes from overflowing int. For
            // png rgba 3 x 2 at 32 bits per pixel it gives 3 * 2 * 32 / 8 = 24 bytes.
            EXPECT_EQ(image.getDataLen(),
                      int64_t{e.width} * e.height * engine::pixelFormatBitsPerPixel(e.format) / 8);
        }
        // Wrapping in gzip changes nothing.
        Loaded wrapped(imagetest::gzipped(bytes));
        ASSERT_TRUE(wrapped.ok);
        EXPECT_EQ(wrapped.image->getDataLen(), image.getDataLen());
        // Comparing as strings gives a readable diff of the decoded bytes when the gzipped load
        // differs.
        EXPECT_EQ(Bytes(reinterpret_cast<char*>(wrapped.image->getData()),
                        static_cast<size_t>(image.getDataLen())),
                  Bytes(reinterpret_cast<char*>(image.getData()),
                        static_cast<size_t>(image.getDataLen())));
    }
}

TEST(Image, EveryTruncationIsHandledInsideTheData)
{
    for (const Expectation& e : kValidFiles) {
        SCOPED_TRACE(e.name);
        const Bytes bytes = e.make();
        // Every strict prefix, from empty up to one byte short, is tried. A refusal is fine, and
        // so is a load, as long as it yields data. Any read past the cut fails under ASan.
        for (size_t length = 0; length < bytes.size(); ++length) {
            // A copy of exactly that length, so reading past it is caught.
            const Bytes cut = bytes.substr(0, length);
            Loaded loaded(cut);
            if (loaded.ok) {
                EXPECT_NE(loaded.image->getData(), nullptr);
            }
        }
    }
}

TEST(Image, PngIsPremultipliedWithAlphaPlusOne)
{
    Loaded loaded(imagetest::makePngPixel(200, 100, 50, 128));
    ASSERT_TRUE(loaded.ok);
    const unsigned char* p = loaded.image->getData();
    // Each colour is scaled by (alpha + 1) / 256 with truncation: 200 * 129 = 25800 >> 8 = 100,
    // 100 * 129 >> 8 = 50, 50 * 129 >> 8 = 25. Alpha itself stays 128.
    EXPECT_EQ(p[0], 200 * 129 >> 8);
    EXPECT_EQ(p[1], 100 * 129 >> 8);
    EXPECT_EQ(p[2], 50 * 129 >> 8);
    EXPECT_EQ(p[3], 128);
}

TEST(Image, DetectionTable)
{
    struct Case {
        Bytes bytes;
        Image::Format type;
    };
    // Each row carries just enough leading bytes for its format. Rows with embedded zeros are
    // built with an explicit length so the zeros are counted.
    const Case cases[] = {
        {Bytes("\x89PNG\r\n\x1A\n", 8), Image::Format::UNKNOWN},  // must be longer than 8
        {Bytes("\xFF\xD8\x00\x00\x00", 5), Image::Format::JPG},
        {Bytes("MM\x00\x2A\x00", 5), Image::Format::TIFF},
        {Bytes("RIFF\0\0\0\0WEBPx", 13), Image::Format::WEBP},
        {Bytes("DDS"), Image::Format::S3TC},
        {Bytes("\xABKTX"), Image::Format::ATITC},
        {imagetest::makePkm(8, 8), Image::Format::ETC},
        {imagetest::makePvr3Etc(4, 4), Image::Format::PVR},
        {Bytes("hello"), Image::Format::UNKNOWN},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the first 8 bytes label a failure.
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 8)));
        EXPECT_EQ(Image::detectFormat(bytesOf(c.bytes), static_cast<int64_t>(c.bytes.size())),
                  c.type);
    }
}

TEST(Image, ContainerLevelRules)
{
    // DDS claiming 10 levels of a 64 x 64 image records the 7 it holds.
    {
        // A 64 x 64 image has only 7 levels (64, 32, 16, 8, 4, 2, 1), and the file holds data for
        // those 7. Level 6 is 1 x 1 and decodes to one RGBA pixel of 4 bytes.
        Loaded dds(imagetest::makeDds(64, 64, 10, 7, "DXT1"));
        ASSERT_TRUE(dds.ok);
        EXPECT_EQ(dds.image->getNumberOfMipmaps(), 7);
        EXPECT_EQ(dds.image->getMipmaps()[6].len, 4);
        const unsigned char* red = dds.image->getMipmaps()[6].address;
        // Pure red has 5-bit red 31, widened with zero low bits: 31 << 3 = 248. Alpha is opaque.
        EXPECT_EQ(red[0], 248);
        EXPECT_EQ(red[3], 255);
    }
    {
        // A header mipmap count of 0 still yields one level.
        Loaded dds(imagetest::makeDds(8, 8, 0, 1, "DXT1"));
        ASSERT_TRUE(dds.ok);
        EXPECT_EQ(dds.image->getNumberOfMipmaps(), 1);
    }
    struct Refused {
        const char* name;
        Bytes bytes;
    };
    Bytes pkmPadded = imagetest::makePkm(8, 8);
    pkmPadded[9] = 12;  // padded width 12 for width 8
    Bytes ktxHugeKeyValues = imagetest::makeKtxAtc(4, 4, 1, 0x8C92);
    ktxHugeKeyValues[63] = '\x7F';
    Bytes pvr3HugeMetadata = imagetest::makePvr3Rgba(2, 2, false);
    pvr3HugeMetadata[51] = '\x7F';
    // Each row is refused as a whole. Apart from the first and last rows, each has one byte
    // changed so that a declared length or padding no longer fits the data.
    const Refused refused[] = {
        {"dds without data", imagetest::makeDds(8, 8, 1, 0, "DXT1")},
        {"ktx key values past the end", ktxHugeKeyValues},
        {"pvr3 metadata past the end", pvr3HugeMetadata},
        {"pkm padded by four", pkmPadded},
        {"pvrtc not a power of two", imagetest::makePvr2Pvrtc4(12, 8)},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        Loaded loaded(r.bytes);
        EXPECT_FALSE(loaded.ok);
    }
}

TEST(Image, PvrPremultipliedFlagFollowsTheSwitchForVersionTwo)
{
    // The switch is reset before any ASSERT, so a failing check cannot leave it on for later
    // tests. Only the version-2 file is loaded while it is on.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    Loaded v2(imagetest::makePvr2Rgba(2, 2));
    Image::setPVRImagesHavePremultipliedAlpha(false);
    ASSERT_TRUE(v2.ok);
    EXPECT_TRUE(v2.image->hasPremultipliedAlpha());
    Loaded v3(imagetest::makePvr3Rgba(2, 2, false));
    ASSERT_TRUE(v3.ok);
    EXPECT_FALSE(v3.image->hasPremultipliedAlpha());
}

namespace {

// Reports PVRTC, ATITC and non-power-of-two support and denies ETC, S3TC and BGRA8888, so only
// PVRTC and ATC loads can stay compressed.
class AllCompressed : public engine::TextureCapabilities {
public:
    bool supportsPVRTC() const override { return true; }
    bool supportsETC() const override { return false; }
    bool supportsS3TC() const override { return false; }
    bool supportsATITC() const override { return true; }
    bool supportsBGRA8888() const override { return false; }
    bool supportsNPOT() const override { return true; }
};

}  // namespace

TEST(Image, GpuSupportKeepsPvrtcAndAtcCompressed)
{
    AllCompressed gpu;
    // Image keeps this pointer to a local object, so it is cleared before gpu goes out of scope
    // and before the ASSERTs can leave the test early.
    Image::setTextureCapabilities(&gpu);
    Loaded pvr(imagetest::makePvr2Pvrtc4(8, 8));
    Loaded ktx(imagetest::makeKtxAtc(8, 8, 2, 0x87EE));
    Image::setTextureCapabilities(nullptr);
    ASSERT_TRUE(pvr.ok);
    EXPECT_EQ(pvr.image->getRenderFormat(), PixelFormat::PVRTC4A);
    // Left compressed at 4 bits per pixel: 8 * 8 * 4 / 8 = 32 bytes.
    EXPECT_EQ(pvr.image->getMipmaps()[0].len, 32);
    ASSERT_TRUE(ktx.ok);
    EXPECT_EQ(ktx.image->getRenderFormat(), PixelFormat::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(ktx.image->getNumberOfMipmaps(), 2);
    // Level 1 is 4 x 4, a single block of 16 bytes kept as stored.
    EXPECT_EQ(ktx.image->getMipmaps()[1].len, 16);
}

TEST(Image, PvrPlainLevelsCountAtLeastTwoPixelsAcrossAndDown)
{
    // 4 x 2, then 2 x 1 and 1 x 1 stored as 2 x 2 pixels each: 32 + 16 + 16 bytes.
    Loaded pvr(imagetest::makePvr2Rgba(4, 2));
    ASSERT_TRUE(pvr.ok);
    ASSERT_EQ(pvr.image->getNumberOfMipmaps(), 3);
    const Image::MipmapInfo* levels = pvr.image->getMipmaps();
    EXPECT_EQ(levels[0].len, 32);
    EXPECT_EQ(levels[1].len, 16);
    EXPECT_EQ(levels[2].len, 16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(levels[i].address[0], 0x10 + i) << "level " << i;
    }
    // A 1 x 1 level counts 16 bytes but holds only the 4 the file has.
    Bytes single = imagetest::makePvr3Rgba(1, 1, false);
    Loaded cut(single);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(cut.image->getMipmaps()[0].len, 4);
}

TEST(Image, DdsAndKtxOfAnotherFormatLoadWithNothingDecoded)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int levels;
    };
    // Other codes bring no block data: the levels the header claims are all zero pixels.
    const Case cases[] = {
        {"dds ATI2, three levels claimed", imagetest::makeDds(8, 4, 3, 0, "ATI2"), 3},
        {"dds DXT2", imagetest::makeDds(8, 4, 0, 1, "DXT2"), 1},
        {"ktx 0x1234, two levels", imagetest::makeKtxAtc(8, 4, 2, 0x1234), 2},
    };
    AllCompressed gpu;
    // Both passes must give the same zero-filled result, with or without GPU support for ATC.
    for (bool atcOnGpu : {false, true}) {
        Image::setTextureCapabilities(atcOnGpu ? &gpu : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (atcOnGpu ? ", ATC on the GPU" : ""));
            Loaded loaded(c.bytes);
            ASSERT_TRUE(loaded.ok);
            const Image& image = *loaded.image;
            EXPECT_EQ(image.getWidth(), 8);
            EXPECT_EQ(image.getHeight(), 4);
            EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
            ASSERT_EQ(image.getNumberOfMipmaps(), c.levels);
            int64_t total = 0;
            // Width halves, and height halves but never drops below 1: 8 x 4, then 4 x 2, then 2 x
            // 1. That is 128 + 32 + 8 = 168 bytes for three levels, or 160 for two.
            for (int i = 0, w = 8, h = 4; i < c.levels; ++i, w = w / 2, h = h > 1 ? h / 2 : 1) {
                EXPECT_EQ(image.getMipmaps()[i].len, w * h * 4) << "level " << i;
                total += w * h * 4;
            }
            ASSERT_EQ(image.getDataLen(), total);
            EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.getData()), size_t(total)),
                      Bytes(size_t(total), '\0'));
        }
    }
    // Cleared here because gpu is destroyed at the end of the test.
    Image::setTextureCapabilities(nullptr);
}

TEST(Image, TgaLoaderStatusAndPixelOrder)
{
    {
        // Stored bottom-up (bit 5 clear): the last stored row is the top one; 24-bit pixels
        // become RGB.
        Loaded tga(imagetest::makeTga(2, 2, 2, 24, false, true));
        // Stored pixel n has bytes B, G, R = 4n, 4n + 1, 4n + 2. A bottom-up 2 x 2 image stores
        // its top row last, as pixels 2 and 3.
        ASSERT_TRUE(tga.ok);
        const unsigned char* p = tga.image->getData();
        EXPECT_EQ(p[0], 2 * 4 + 2);  // stored pixel 2: B, G, R = 8, 9, 10
        EXPECT_EQ(p[2], 2 * 4);
        Loaded topDown(imagetest::makeTga(2, 2, 2, 24, true, false));
        ASSERT_TRUE(topDown.ok);
        // Pixel 0's red byte is 4 * 0 + 2.
        EXPECT_EQ(topDown.image->getData()[0], 2);  // stored pixel 0 comes first
    }
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t status;
    };
    // A raw 4 x 4 32-bit image needs all 64 pixel bytes, so dropping the last one must give
    // ERROR_FILE_SHORT.
    Bytes rawCut = imagetest::makeTga(2, 4, 4, 32, false, false);
    rawCut.resize(rawCut.size() - 1);
    const Case cases[] = {
        {"indexed", imagetest::makeTga(1, 2, 2, 8, false, false), engine::ImageTGA::ERROR_INDEXED},
        {"other type", imagetest::makeTga(11, 2, 2, 8, false, false),
         engine::ImageTGA::ERROR_UNSUPPORTED},
        {"short header", Bytes(17, '\0'), engine::ImageTGA::ERROR_HEADER},
        {"raw cut short", rawCut, engine::ImageTGA::ERROR_FILE_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed decode still returns an object whose status says why, and it must be freed with
        // tgaDestroy. Image is then checked to refuse the same bytes.
        engine::ImageTGA* tga = engine::tgaLoadBuffer(bytesOf(c.bytes), c.bytes.size());
        ASSERT_NE(tga, nullptr);
        EXPECT_EQ(tga->status, c.status);
        engine::tgaDestroy(tga);
        Loaded loaded(c.bytes);
        EXPECT_FALSE(loaded.ok);
    }
}

TEST(Image, RunLengthPacketPastTheLastPixelStopsThere)
{
    // 2 x 2 top-down: one run packet of 128 copies of (B, G, R, A) = (1, 2, 3, 4).
    Bytes tga = imagetest::makeTga(10, 2, 2, 32, true, false).substr(0, 18);
    tga += std::string("\xFF\x01\x02\x03\x04", 5);
    Loaded loaded(tga);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.image->getDataLen(), 16);
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = loaded.image->getData() + i * 4;
        // BGRA 1, 2, 3, 4 comes out as RGBA 3, 2, 1, 4.
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{3, 2, 1, 4}));
    }
}

TEST(Image, SixteenBitTgaIsRepackedFiveFiveFiveOne)
{
    // Stored A1R5G5B5 0x8000 | r 1, g 2, b 3 (bytes 0x43 0x84 here with alpha bits used).
    Bytes tga = imagetest::makeTga(2, 1, 1, 16, false, false);
    // Low byte: green's low 3 bits in bits 5 to 7, blue in bits 0 to 4, giving 2 << 5 | 3 = 0x43.
    tga[18] = static_cast<char>((2 << 5 | 3) & 0xFF);
    // High byte: alpha bit, red in bits 2 to 6, and green's top 2 bits, giving 0x80 | 4 | 0 =
    // 0x84.
    tga[19] = static_cast<char>(0x80 | 1 << 2 | 2 >> 3);
    Loaded loaded(tga);
    ASSERT_TRUE(loaded.ok);
    const unsigned v = loaded.image->getData()[0] | loaded.image->getData()[1] << 8;
    // Repacked as red, green, blue, then alpha in bit 0: 2048 + 128 + 6 + 1 = 2183.
    EXPECT_EQ(v, (1u << 11) | (2u << 6) | (3u << 1) | 1u);
}

TEST(Image, RawDataChecksItsLength)
{
    const Bytes pixels(16, '\x7F');
    Image* image = new Image();
    // A 2 x 2 image at 8 bits per component needs 2 * 2 * 4 = 16 bytes, so 15 is refused. A zero
    // width is refused on the next line.
    EXPECT_FALSE(image->initWithRawData(bytesOf(pixels), 15, 2, 2, 8));
    EXPECT_FALSE(image->initWithRawData(bytesOf(pixels), 16, 0, 2, 8));
    // A longer claimed length is accepted, but only the 16 bytes the size needs are kept. The
    // trailing true marks the data as premultiplied.
    EXPECT_TRUE(image->initWithRawData(bytesOf(pixels), 100, 2, 2, 8, true));
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    image->release();
}

TEST(Image, OversizedHeadersAreRefusedBeforeAllocating)
{
    Bytes dds = imagetest::makeDds(8, 8, 1, 1, "DXT1");
    dds[14] = '\x7F';  // height 0x7F0008
    Bytes tga = imagetest::makeTga(2, 2, 2, 32, false, false);
    // Header bytes 12 to 15 are the little-endian 16-bit width and height, so both become 65535.
    tga[12] = '\xFF';
    tga[13] = '\xFF';
    tga[14] = '\xFF';
    tga[15] = '\xFF';
    // One past the bound, so each encoder's file is just over the limit.
    const int wide = static_cast<int>(Image::kMaxDimension) + 1;
    const std::pair<const char*, Bytes> rows[] = {
        {"dds", dds},
        {"tga", tga},
        {"png", imagetest::makePng(wide, 1, PNG_COLOR_TYPE_GRAY, 8, false)},
        {"jpeg", imagetest::makeJpeg(wide, 8, true)},
        {"tiff", imagetest::makeTiff(wide, 1)},
        {"pvr", imagetest::makePvr2Rgba(wide, 1)},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        // Refused with one line that says why.
        testsupport::LogCapture log;
        Loaded loaded(bytes);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(log.count("over the bound"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}
