#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/scene/DistanceMap.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/TextServices.h"
#include "tests/support/LogCapture.h"
#include "tests/text/FontTestFixture.h"
#include "tests/text/FakeFontFiles.h"
#include "tests/text/FtfFontWriter.h"

using engine::FontFreeType;
using engine::GlyphCollection;
using engine::Rect;
namespace TextServices = engine::TextServices;

namespace {

using texttest::kLiberationSans;

// Square glyphs for 'A' and 'B' (see FtfFontWriter) with the pair A, B kerned by -128 units.
std::vector<uint8_t> kernedSquareFont()
{
    ftftest::FontLayout layout;
    ftftest::Bytes square;
    ftftest::writeContour(square, ftftest::square(0, 0, 512, 512), 2, false);
    layout.records = {{}, square.data(), square.data()};
    layout.header.glyphCount = 3;
    layout.cmap = {{'A', 1}, {'B', 2}};
    layout.advances = {512, 640, 640};
    layout.kerning = {{1, 2, -128}};
    return ftftest::writeFont(layout);
}

using FontFreeTypeTest = texttest::FontTest;

TEST_F(FontFreeTypeTest, KerningArrayHasOneEntryPerCharacter)
{
    texttest::FakeFontFiles fake;
    fake.files["square.ttf"] = kernedSquareFont();
    // 32 pixels per em: below 25 the library damps kerning.
    FontFreeType* font = FontFreeType::create("square.ttf", 32, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    int count = 0;
    std::unique_ptr<int[]> kerning = font->getHorizontalKerningForTextUTF32(U"ABAB", count);
    ASSERT_EQ(count, 4);
    ASSERT_NE(kerning, nullptr);
    // -128 units at 32 pixels per 1024-unit em: -4 pixels, between A and B only.
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -4);
    EXPECT_EQ(kerning[2], 0);
    EXPECT_EQ(kerning[3], -4);
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 'Z'), 0);  // no glyph for Z
    EXPECT_EQ(font->getHorizontalKerningForTextUTF32(U"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontFreeTypeTest, FontsOfOneFileShareOneLoad)
{
    texttest::FakeFontFiles fake;
    fake.files["square.ttf"] = kernedSquareFont();
    {
        engine::AutoreleasePool inner("inner");
        ASSERT_NE(FontFreeType::create("square.ttf", 16, GlyphCollection::DYNAMIC, nullptr),
                  nullptr);
        ASSERT_NE(FontFreeType::create("square.ttf", 30, GlyphCollection::DYNAMIC, nullptr),
                  nullptr);
        EXPECT_EQ(fake.reads["square.ttf"], 1);
    }
    // Both fonts are gone, and with them the bytes: the next font reads the file again.
    ASSERT_NE(FontFreeType::create("square.ttf", 16, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(fake.reads["square.ttf"], 2);
}

TEST_F(FontFreeTypeTest, MissingOrBrokenFilesMakeNoFont)
{
    texttest::FakeFontFiles fake;
    fake.files["junk.ttf"] = {1, 2, 3, 4};
    testsupport::LogCapture log;
    EXPECT_EQ(FontFreeType::create("absent.ttf", 16, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(FontFreeType::create("junk.ttf", 16, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(log.count("FontFreeType::createFontObject"), 2);
}

TEST_F(FontFreeTypeTest, GlyphBitmapsBelongToTheCaller)
{
    FontFreeType* font = FontFreeType::create(kLiberationSans, 24, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    long w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    Rect r1, r2;
    int a1 = 0, a2 = 0;
    std::unique_ptr<uint8_t[]> first = font->getGlyphBitmap('O', w1, h1, r1, a1);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> copy(first.get(), first.get() + w1 * h1);
    // Rendering another glyph reuses the library's slot; our copy must not change.
    std::unique_ptr<uint8_t[]> second = font->getGlyphBitmap('l', w2, h2, r2, a2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::memcmp(copy.data(), first.get(), copy.size()), 0);
    EXPECT_GT(a1, 0);
    EXPECT_LT(r1.origin.y, 0);  // the rectangle's top is above the baseline

    // A space advances and has nothing to draw.
    long ws = 0, hs = 0;
    Rect rs;
    int as = 0;
    EXPECT_EQ(font->getGlyphBitmap(' ', ws, hs, rs, as), nullptr);
    EXPECT_GT(as, 0);
}

TEST_F(FontFreeTypeTest, OutlineGlyphsCarryOutlineAndGlyphChannels)
{
    engine::Director::getInstance()->setContentScaleFactor(2);
    FontFreeType* outlined =
        FontFreeType::create(kLiberationSans, 12, GlyphCollection::DYNAMIC, nullptr, false, 2);
    FontFreeType* plain = FontFreeType::create(kLiberationSans, 12, GlyphCollection::DYNAMIC, nullptr);
    engine::Director::getInstance()->setContentScaleFactor(1);
    ASSERT_NE(outlined, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(outlined->getOutlineSize(), 4);  // points x content scale

    long w = 0, h = 0, pw = 0, ph = 0;
    Rect rect, plainRect;
    int advance = 0, plainAdvance = 0;
    std::unique_ptr<uint8_t[]> image = outlined->getGlyphBitmap('H', w, h, rect, advance);
    std::unique_ptr<uint8_t[]> glyph = plain->getGlyphBitmap('H', pw, ph, plainRect, plainAdvance);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(glyph, nullptr);
    // The stroke of radius 4 adds about 4 pixels on each side.
    EXPECT_GE(w, pw + 6);
    EXPECT_GE(h, ph + 6);
    EXPECT_EQ(rect.size.width, w);
    int outlineMax = 0, glyphMax = 0;
    for (long i = 0; i < w * h; ++i) {
        outlineMax = std::max<int>(outlineMax, image[size_t(i * 2)]);
        glyphMax = std::max<int>(glyphMax, image[size_t(i * 2 + 1)]);
    }
    EXPECT_EQ(outlineMax, 255);
    EXPECT_EQ(glyphMax, 255);
}

TEST_F(FontFreeTypeTest, FtfFontsRenderThroughTheFontObject)
{
    texttest::FakeFontFiles fake;
    fake.files["square.ttf"] = kernedSquareFont();
    FontFreeType* font = FontFreeType::create("square.ttf", 16, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->usesFtfGlyphs());
    long w = 0, h = 0;
    Rect rect;
    int advance = 0;
    std::unique_ptr<uint8_t[]> image = font->getGlyphBitmap('A', w, h, rect, advance);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(rect.origin.x, 0);
    EXPECT_EQ(rect.origin.y, -13);
    EXPECT_EQ(advance, 10);
}

TEST(DistanceMap, HasItsMarginOnAllFourSides)
{
    // A 10 x 12 solid block: a 16 x 18 map, symmetric top to bottom and left to right.
    std::vector<uint8_t> block(10 * 12, 255);
    std::unique_ptr<uint8_t[]> map = engine::makeDistanceMap(block.data(), 10, 12, 3);
    ASSERT_NE(map, nullptr);
    const int w = 16, h = 18;
    auto at = [&](int x, int y) { return int(map[size_t(y * w + x)]); };
    EXPECT_GT(at(8, 9), 128);   // deep inside
    EXPECT_LT(at(0, 0), 128);   // far outside, in the corner
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_NEAR(at(x, y), at(w - 1 - x, y), 1);
            EXPECT_NEAR(at(x, y), at(x, h - 1 - y), 1);
        }
    }
    // Edges: 3 pixels of margin, then the glyph; values rise across the edge.
    EXPECT_LT(at(2, 9), 128);
    EXPECT_GT(at(3, 9), 128 - 16);
    EXPECT_LT(at(8, 2), 128);
    EXPECT_GT(at(8, 3), 128 - 16);
    EXPECT_EQ(engine::makeDistanceMap(nullptr, 10, 12, 3), nullptr);
}

}  // namespace
