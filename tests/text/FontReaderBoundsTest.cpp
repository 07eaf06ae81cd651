// Bitmap-font descriptions and character maps that ask for more than a font may hold: each is
// refused whole with one log line, and numbers at the edge do not overflow.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontCharMap.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"
#include "tests/text/LabelTestSupport.h"

using engine::BMFontConfiguration;
using engine::FontCharMap;
using engine::Texture2D;

namespace {

// One text-form glyph line for an 8 x 8 cell at the origin; only the id changes, so each call adds
// a distinct glyph.
std::string charLine(uint32_t id)
{
    return "char id=" + std::to_string(id) +
           " x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";
}

// The info, common and single page lines that precede any char line in the text form.
std::string textHead()
{
    return "info face=\"Face\" size=8\ncommon lineHeight=8 base=6\npage id=0 file=\"page.png\"\n";
}

// Writes the low `bytes` bytes of v, least significant first: 0x01020304 with 4 gives 04 03 02 01.
void appendLe(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The block form with one chars block of the given number of glyphs.
std::string binaryFont(uint32_t glyphs)
{
    // Each glyph record is 20 bytes: a 4-byte id followed by 16 zero bytes.
    std::string chars;
    for (uint32_t id = 0; id < glyphs; ++id) {
        appendLe(chars, id, 4);
        chars.append(16, '\0');
    }
    // The "BMF" signature and version byte 3, then block type 4 (the chars block) and its 4-byte
    // length.
    std::string out = "BMF";
    out.push_back(3);
    out.push_back(4);
    appendLe(out, static_cast<uint32_t>(chars.size()), 4);
    return out + chars;
}

// One refusal case: name becomes the test's row name, write makes the file at the given path, and
// said is the fragment the single log line must contain.
struct FntRow {
    const char* name;
    std::function<void(const std::string& path)> write;
    const char* said;  // what the one log line says
};

const FntRow kFntRows[] = {
    {"text form with one glyph over the bound",
     [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         out << textHead();
         // The loop runs through kMaxGlyphs inclusive, writing exactly one glyph line more than
         // the bound.
         for (uint32_t id = 0; id <= BMFontConfiguration::kMaxGlyphs; ++id) out << charLine(id);
     },
     "more than"},
    {"text form with one kerning pair over the bound",
     [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         out << textHead() << charLine(65);
         // Inclusive again: kMaxKerningPairs + 1 kerning lines, all against the one glyph 65.
         for (uint32_t n = 0; n <= BMFontConfiguration::kMaxKerningPairs; ++n) {
             out << "kerning first=" << n << " second=65 amount=-1\n";
         }
     },
     "more than"},
    {"block form with one glyph over the bound",
     [](const std::string& path) {
         // The temporary stream is flushed and closed at the end of the statement, before the test
         // reads the file.
         std::ofstream(path, std::ios::binary)
             << binaryFont(static_cast<uint32_t>(BMFontConfiguration::kMaxGlyphs) + 1);
     },
     "more than"},
    {"file one byte over the size bound",
     [](const std::string& path) {
         std::ofstream(path, std::ios::binary) << textHead() << charLine(65);
         // truncate pads the short description with zero bytes up to one byte past the size bound,
         // so the size check is what refuses it. A failing ASSERT here returns only from the
         // lambda.
         ASSERT_EQ(::truncate(path.c_str(), BMFontConfiguration::kMaxFileBytes + 1), 0);
     },
     "larger than"},
};

// Each test gets its own temporary folder. TearDown clears the current autorelease pool before the
// base teardown, so anything autoreleased during the test is freed first.
class BitmapFontBounds : public texttest::LabelTest, public testing::WithParamInterface<FntRow> {
protected:
    void TearDown() override
    {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        texttest::LabelTest::TearDown();
    }
    testsupport::TempDir folder_;
};

TEST_P(BitmapFontBounds, DescriptionOverItsBoundIsRefusedWholeWithOneLine)
{
    const std::string path = folder_.file("font.fnt");
    GetParam().write(path);
    testsupport::LogCapture log;
    EXPECT_EQ(BMFontConfiguration::create(path), nullptr);
    // Exactly one line carries the expected fragment, and no other line is logged at all.
    EXPECT_EQ(log.count(GetParam().said), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BitmapFontBounds, DescriptionAtItsBoundsIsRead)
{
    const std::string path = folder_.file("font.fnt");
    {
        std::ofstream out(path, std::ios::binary);
        out << textHead();
        // Exactly kMaxGlyphs lines: the bound itself is inclusive and must still be read.
        for (uint32_t id = 0; id < BMFontConfiguration::kMaxGlyphs; ++id) out << charLine(id);
    }
    BMFontConfiguration* config = BMFontConfiguration::create(path);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getFontDefinitions().size(), BMFontConfiguration::kMaxGlyphs);
}

INSTANTIATE_TEST_SUITE_P(Rows, BitmapFontBounds, testing::ValuesIn(kFntRows),
                         testsupport::RowNamesFromDescriptions());

// Textures made here belong to the fixture and are released in TearDown, before the pool is
// cleared.
class CharMapBounds : public texttest::LabelTest {
protected:
    void TearDown() override
    {
        for (Texture2D* texture : textures_) texture->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        texttest::LabelTest::TearDown();
    }

    Texture2D* texture(int width, int height)
    {
        // Four bytes per RGBA pixel, all 0xFF, so every pixel is opaque white.
        std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, 0xFF);
        auto* made = new Texture2D();
        EXPECT_TRUE(made->initWithData(pixels.data(), pixels.size(),
                                       Texture2D::PixelFormat::RGBA8888, width, height,
                                       engine::Size()));
        textures_.push_back(made);
        return made;
    }

private:
    std::vector<Texture2D*> textures_;  // owned
};

TEST_F(CharMapBounds, MapOfMoreCellsThanTheBoundIsRefusedWithOneLine)
{
    // 512 x 512 one-pixel cells: four times the bound, each a glyph definition.
    testsupport::LogCapture log;
    // One-pixel cells on 512 x 512 give 262144 cells, four times the 256 x 256 = 65536 bound.
    EXPECT_EQ(FontCharMap::create(texture(512, 512), 1, 1, 32), nullptr);
    EXPECT_EQ(log.count("cells"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    // 256 x 256 is the bound itself.
    EXPECT_NE(FontCharMap::create(texture(256, 256), 1, 1, 32), nullptr);
}

TEST_F(CharMapBounds, CodesRunOnPastTheLargestIntWithoutOverflow)
{
    // 8 x 8 cells on a 16 x 8 texture make two cells. Starting at INT_MAX, their codes are
    // 0x7FFFFFFF and 0x80000000, the second one past the largest int.
    FontCharMap* font = FontCharMap::create(texture(16, 8), 8, 8, INT_MAX);
    ASSERT_NE(font, nullptr);
    engine::FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    engine::FontLetterDefinition definition;
    EXPECT_TRUE(atlas->getLetterDefinition(char32_t(0x7FFFFFFF), definition));
    EXPECT_TRUE(atlas->getLetterDefinition(char32_t(0x80000000), definition));
    atlas->release();
}

}  // namespace
