// Files written by independent encoders (Pillow, ImageMagick, NVIDIA's texture tools), decoded
// by the engine and compared pixel for pixel with what Pillow and ImageMagick decode from them.
// data/make-fixtures.py made every file and expectation here.

#include "engine/platform/Image.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using engine::Image;
using engine::PixelFormat;

namespace {

using Pixels = std::vector<unsigned char>;

Pixels readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return Pixels(text.begin(), text.end());
}

// "" when equal, else where the first differing pixel is and both values. belowAllowed, when
// given, lets each channel lie that far below the tools' value (never above).
std::string firstDifference(const unsigned char* got, const Pixels& expected, int width,
                            int channels, const int* belowAllowed = nullptr)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        const int channel = static_cast<int>(i % static_cast<size_t>(channels));
        const int under = int(expected[i]) - int(got[i]);
        if (under < 0 || under > (belowAllowed != nullptr ? belowAllowed[channel] : 0)) {
            const size_t pixel = i / static_cast<size_t>(channels);
            std::ostringstream where;
            where << "pixel (" << pixel % static_cast<size_t>(width) << ", "
                  << pixel / static_cast<size_t>(width) << ") channel " << channel
                  << ": engine " << int(got[i]) << ", tools " << int(expected[i]);
            return where.str();
        }
    }
    return "";
}

// How far below the tools' RGBA this engine's S3TC colours may lie. The tools widen 5-bit red
// and blue by repeating their top bits and take exact thirds; the engine gives those fields
// zero low bits and takes x 21 / 64, which puts red and blue 0 to 11 below and green 0 to 4
// below, never above. Alpha follows the same rules in both.
const int kS3tcBelowTools[4] = {11, 4, 11, 0};

// An image loaded the way the texture cache loads a file, released at scope end.
struct LoadedFile {
    Image* image = new Image();
    bool ok;
    explicit LoadedFile(const std::string& name)
        : ok(image->initWithImageFile(testsupport::dataFile(name)))
    {
    }
    ~LoadedFile() { image->release(); }
};

}  // namespace

TEST(ToolMadeImages, TgaRowsComeTopFirstAtBothOriginsRawAndRunLength)
{
    struct Case {
        const char* file;
        PixelFormat format;
        int channels;
    };
    const Case cases[] = {
        {"pillow-rgb-raw-bottom.tga", PixelFormat::RGB888, 3},
        {"pillow-rgb-rle-top.tga", PixelFormat::RGB888, 3},
        {"pillow-rgba-raw-top.tga", PixelFormat::RGBA8888, 4},
        {"pillow-rgba-rle-bottom.tga", PixelFormat::RGBA8888, 4},
        {"pillow-grey-raw-bottom.tga", PixelFormat::I8, 1},
        {"pillow-grey-raw-top.tga", PixelFormat::I8, 1},
        {"magick-rgba-raw-top.tga", PixelFormat::RGBA8888, 4},
        {"magick-rgba-rle-top.tga", PixelFormat::RGBA8888, 4},
        {"magick-rgba-rle-bottom.tga", PixelFormat::RGBA8888, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Pixels expected = readAll(testsupport::dataFile(std::string(c.file) + ".pixels"));
        ASSERT_EQ(expected.size(), size_t{7 * 5} * c.channels);
        LoadedFile loaded(c.file);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.image->getFileType(), Image::Format::TGA);
        EXPECT_EQ(loaded.image->getRenderFormat(), c.format);
        ASSERT_EQ(loaded.image->getWidth(), 7);
        ASSERT_EQ(loaded.image->getHeight(), 5);
        ASSERT_EQ(loaded.image->getDataLen(), static_cast<int64_t>(expected.size()));
        EXPECT_EQ(firstDifference(loaded.image->getData(), expected, 7, c.channels), "");
    }
}

TEST(ToolMadeImages, RunLengthTgaCutShortLoadsThePixelsItHolds)
{
    struct Case {
        const char* file;
        int channels;
    };
    const Case cases[] = {
        {"pillow-rgb-rle-top.tga", 3},
        {"magick-rgba-rle-top.tga", 4},
        {"pillow-rgba-rle-bottom.tga", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Pixels whole = readAll(testsupport::dataFile(c.file));
        const Pixels expected = readAll(testsupport::dataFile(std::string(c.file) + ".pixels"));
        const bool bottomUp = (whole[17] & 0x20) == 0;
        const size_t rowBytes = size_t{7} * c.channels;
        // Byte i of the pixels in the order the file stores them.
        auto stored = [&](const unsigned char* pixels, size_t i) {
            const size_t row = i / rowBytes;
            return pixels[(bottomUp ? 4 - row : row) * rowBytes + i % rowBytes];
        };
        size_t decodedBefore = 0;
        for (size_t length = 18; length <= whole.size(); ++length) {
            SCOPED_TRACE(testing::Message() << length << " of " << whole.size() << " bytes");
            const Pixels cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            Image* image = new Image();
            const bool ok = image->initWithImageData(cut.data(), static_cast<int64_t>(length));
            if (!ok) {
                image->release();
                ADD_FAILURE() << "not loaded";
                break;
            }
            ASSERT_EQ(image->getDataLen(), static_cast<int64_t>(expected.size()));
            // What the data held comes first in stored order, equal to the tools' reading;
            // everything after it is zero.
            size_t decoded = 0;
            while (decoded < expected.size() &&
                   stored(image->getData(), decoded) == stored(expected.data(), decoded)) {
                ++decoded;
            }
            size_t nonZero = 0;
            for (size_t i = decoded; i < expected.size(); ++i) {
                nonZero += stored(image->getData(), i) != 0;
            }
            image->release();
            EXPECT_EQ(nonZero, 0u);
            EXPECT_GE(decoded, decodedBefore);
            decodedBefore = decoded;
        }
        EXPECT_EQ(decodedBefore, expected.size());
    }
}

TEST(ToolMadeImages, UncompressedDdsLoadsItsLevelsWithNothingDecoded)
{
    // ImageMagick writes plain RGBA levels with no four-character code: not a block format
    // read here, so the levels the header gives load as zero pixels.
    LoadedFile loaded("magick-rgba-none.dds");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(loaded.image->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(loaded.image->getWidth(), 8);
    ASSERT_EQ(loaded.image->getHeight(), 8);
    ASSERT_EQ(loaded.image->getNumberOfMipmaps(), 4);
    ASSERT_EQ(loaded.image->getDataLen(), (64 + 16 + 4 + 1) * 4);
    for (int level = 0, side = 8; level < 4; ++level, side /= 2) {
        const Image::MipmapInfo& mipmap = loaded.image->getMipmaps()[level];
        ASSERT_EQ(mipmap.len, side * side * 4);
        EXPECT_EQ(Pixels(mipmap.address, mipmap.address + mipmap.len), Pixels(mipmap.len, 0))
            << "level " << level;
    }
}

TEST(ToolMadeImages, DxtLevelsEqualWhatOtherDecodersRead)
{
    struct Case {
        const char* file;
        int levels;
    };
    const Case cases[] = {
        {"magick-dxt1.dds", 1},      // opaque
        {"magick-dxt5.dds", 1},      // six-value alpha ramps (first alpha <= second)
        {"nvtt-dxt1.dds", 5},        // 16 x 12 down to 1 x 1
        {"nvtt-dxt1-alpha.dds", 5},  // three-colour blocks with transparent black
        {"nvtt-dxt3.dds", 5},       {"nvtt-dxt5.dds", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedFile loaded(c.file);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.image->getFileType(), Image::Format::S3TC);
        EXPECT_EQ(loaded.image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_FALSE(loaded.image->hasPremultipliedAlpha());
        ASSERT_EQ(loaded.image->getNumberOfMipmaps(), c.levels);
        int width = 16;
        int height = 12;
        for (int level = 0; level < c.levels; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            const Pixels expected = readAll(
                testsupport::dataFile(std::string(c.file) + "." + std::to_string(level) + ".rgba"));
            ASSERT_EQ(expected.size(), size_t(width) * height * 4);
            const Image::MipmapInfo& mipmap = loaded.image->getMipmaps()[level];
            ASSERT_EQ(mipmap.len, static_cast<int32_t>(expected.size()));
            EXPECT_EQ(firstDifference(mipmap.address, expected, width, 4, kS3tcBelowTools), "");
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }
}
