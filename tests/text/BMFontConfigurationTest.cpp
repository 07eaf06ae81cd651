/*
 * Checks how BMFontConfiguration reads a bitmap-font description in its text form and its block
 * form, refuses missing or empty input, and loads a font of several pages. Also checks that
 * FNTConfigLoadFile caches configurations by path until purged. Font bytes are served from memory
 * by FakeFontFiles, which also counts reads. Block-form files are assembled with BinaryFont and
 * the little-endian helpers below. Each test opens its own AutoreleasePool before creating any
 * configuration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/scene/BMFontConfiguration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"
#include "tests/text/FakeFontFiles.h"

using engine::BMFontConfiguration;

namespace {

// Packs several parser edge cases into one file: a char line missing a field, a kerning pair, and
// a char line after the kerning block with no trailing line feed and an id above 65535.
const char* const kTextFont =
    "info face=\"Test\" size=32 bold=0 padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=36 base=29 scaleW=256 scaleH=256 pages=1\n"
    "page id=0 file=\"test.png\"\n"
    "chars count=3\n"
    "char id=65 x=1 y=2 width=20 height=24 xoffset=-1 yoffset=5 xadvance=19 page=0\n"
    "char id=66 x=22 y=2 width=18 height=24 xoffset=1 yoffset=5 xadvance=18 page=0\n"
    "char id=67 y=2 width=18 height=24 xoffset=1 yoffset=5 xadvance=18 page=0\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n"
    "char id=70000 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1";

TEST(BMFontConfiguration, ParsesTheTextForm)
{
    engine::AutoreleasePool pool("fnt tests");
    texttest::FakeFontFiles fake;
    fake.put("fonts/test.fnt", kTextFont);
    BMFontConfiguration* config = BMFontConfiguration::create("fonts/test.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getFontSize(), 32);
    EXPECT_EQ(config->getCommonHeight(), 36);
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().right, 2);
    EXPECT_EQ(config->getPadding().bottom, 3);
    EXPECT_EQ(config->getPadding().left, 4);
    // The page file name is resolved against the .fnt file's folder, so "test.png" read from
    // "fonts/test.fnt" becomes "fonts/test.png".
    EXPECT_EQ(config->getAtlasName(), "fonts/test.png");
    // 'C' lacks x= and is skipped; the last line has no line feed and still counts.
    EXPECT_EQ(config->getCharacterSet(), (std::set<uint32_t>{65, 66, 70000}));
    const engine::BMFontDef& a = config->getFontDefinitions().at(65);
    EXPECT_EQ(a.rect.origin.x, 1);
    EXPECT_EQ(a.rect.origin.y, 2);
    EXPECT_EQ(a.rect.size.width, 20);
    EXPECT_EQ(a.rect.size.height, 24);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.yOffset, 5);
    EXPECT_EQ(a.xAdvance, 19);
    EXPECT_EQ(config->getKerning(65, 66), -2);
    // A pair that is not listed gives 0, including the reverse of a listed pair.
    EXPECT_EQ(config->getKerning(66, 65), 0);
}

// Compact form: "BMF", version, then blocks of type, little-endian size and data.
class BinaryFont {
public:
    // Every file starts with the three-letter tag and the version byte; blocks are appended after
    // it.
    BinaryFont() { bytes_ = {'B', 'M', 'F', 3}; }
    BinaryFont& block(uint8_t type, const std::vector<uint8_t>& data)
    {
        return rawBlock(type, static_cast<uint32_t>(data.size()), data);
    }
    // Takes the declared size apart from the data, so a test can declare a block longer than the
    // bytes that actually follow it.
    BinaryFont& rawBlock(uint8_t type, uint32_t size, const std::vector<uint8_t>& data)
    {
        bytes_.push_back(type);
        // The size is written least significant byte first: 1000 (0x3E8) becomes 0xE8, 0x03, 0, 0.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(size >> (8 * i)));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Appends the low bytes of v, least significant first. A negative int cast to uint32_t keeps its
// two's-complement bytes, so -1 written in two bytes is 0xFF, 0xFF.
void le(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Each record is 20 bytes: a 4-byte id, seven 2-byte fields, then two single bytes.
std::vector<uint8_t> charRecord(uint32_t id, int x, int y, int w, int h, int xo, int yo, int adv)
{
    std::vector<uint8_t> r;
    le(r, id, 4);
    for (int v : {x, y, w, h, xo, yo, adv}) le(r, static_cast<uint32_t>(v), 2);
    r.push_back(0);
    r.push_back(15);
    return r;
}

std::vector<uint8_t> info(int size)
{
    std::vector<uint8_t> r;
    le(r, static_cast<uint32_t>(size), 2);
    for (int v : {0, 0, 100, 1, 1, 1, 2, 3, 4, 1, 1}) r.push_back(static_cast<uint8_t>(v));
    r.push_back('T');
    r.push_back(0);
    return r;
}

// Pair i kerns 65 before 66+i by -1-i, so four pairs run from (65, 66, -1) to (65, 69, -4). Each
// pair takes 10 bytes.
std::vector<uint8_t> kerningPairs(int count)
{
    std::vector<uint8_t> r;
    for (int i = 0; i < count; ++i) {
        le(r, 65, 4);
        le(r, static_cast<uint32_t>(66 + i), 4);
        le(r, static_cast<uint32_t>(-1 - i), 2);
    }
    return r;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Page names in the block form end with a NUL. withNul adds it; bytesOf does not.
std::vector<uint8_t> withNul(const std::string& s)
{
    std::vector<uint8_t> out = bytesOf(s);
    out.push_back(0);
    return out;
}

TEST(BMFontConfiguration, ParsesTheBlockForm)
{
    std::vector<uint8_t> chars = charRecord(65, 1, 2, 20, 24, -1, 5, 19);
    const std::vector<uint8_t> b = charRecord(66, 22, 2, 18, 24, 1, 5, 18);
    chars.insert(chars.end(), b.begin(), b.end());
    std::vector<uint8_t> common;
    le(common, 36, 2);
    le(common, 29, 2);

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
        size_t glyphs;
        size_t kernings;
        const char* atlas;
    };
    // The atlas is expected to be empty where the file has no page block. The partial case keeps
    // 30 bytes of chars: the first 20-byte record whole and 10 bytes of the second, so one glyph.
    // The overlong case declares 1000 bytes where only the 20 bytes of two kerning pairs follow,
    // so no kerning is kept while the glyphs before it are.
    const Case cases[] = {
        {"whole font",
         BinaryFont().block(1, info(32)).block(2, common).block(3, withNul("test.png"))
             .block(4, chars).block(5, kerningPairs(4)).bytes(),
         true, 2, 4, "fonts/test.png"},
        {"a page name without its NUL stays inside its block",
         BinaryFont().block(3, bytesOf("test.png")).block(4, chars).bytes(), true, 2, 0,
         "fonts/test.png"},
        {"a block running past the end stops the parse",
         BinaryFont().block(4, chars).rawBlock(5, 1000, kerningPairs(2)).bytes(), true, 2, 0, ""},
        {"a partial record is ignored",
         BinaryFont().block(4, std::vector<uint8_t>(chars.begin(), chars.begin() + 30)).bytes(),
         true, 1, 0, ""},
        {"two pages load with the first",
         BinaryFont().block(3, [] {
             // Both names share one block, each ending in its NUL; the expected atlas is built
             // from the first.
             std::vector<uint8_t> names = withNul("a.png");
             const std::vector<uint8_t> second = withNul("b.png");
             names.insert(names.end(), second.begin(), second.end());
             return names;
         }()).bytes(),
         true, 0, 0, "fonts/a.png"},
        {"header only", BinaryFont().bytes(), true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh pool, fake reader and log capture, so one case's configuration or
        // log lines cannot reach the next.
        engine::AutoreleasePool pool("fnt tests");
        texttest::FakeFontFiles fake;
        // The assembled bytes go straight into the map; put only takes text.
        fake.files["fonts/test.fnt"] = c.file;
        testsupport::LogCapture log;
        BMFontConfiguration* config = BMFontConfiguration::create("fonts/test.fnt");
        ASSERT_EQ(config != nullptr, c.ok);
        if (!c.ok) {
            EXPECT_TRUE(log.contains("more than one page"));
            continue;
        }
        EXPECT_EQ(config->getFontDefinitions().size(), c.glyphs);
        EXPECT_EQ(config->getKerningCount(), c.kernings);
        EXPECT_EQ(config->getAtlasName(), c.atlas);
        // Only the whole-font case has two glyphs and four kernings, so the detailed checks run
        // for it alone. 69 is the fourth pair's second id, hence -4.
        if (c.glyphs == 2 && c.kernings == 4) {
            EXPECT_EQ(config->getFontSize(), 32);
            EXPECT_EQ(config->getCommonHeight(), 36);
            EXPECT_EQ(config->getPadding().top, 1);
            EXPECT_EQ(config->getPadding().left, 4);
            EXPECT_EQ(config->getFontDefinitions().at(65).xOffset, -1);
            EXPECT_EQ(config->getFontDefinitions().at(66).rect.origin.x, 22);
            EXPECT_EQ(config->getKerning(65, 69), -4);
        }
    }
}

TEST(BMFontConfiguration, RefusesMissingAndEmptyFiles)
{
    engine::AutoreleasePool pool("fnt tests");
    texttest::FakeFontFiles fake;
    // The file has content but begins with a NUL byte.
    fake.files["zero.fnt"] = {0, 'x'};
    testsupport::LogCapture log;
    EXPECT_EQ(BMFontConfiguration::create("absent.fnt"), nullptr);
    EXPECT_EQ(BMFontConfiguration::create("zero.fnt"), nullptr);
    // The parser logs one line naming itself for each refused file.
    EXPECT_EQ(log.count("BMFontConfiguration::parseConfigFile"), 2);
}

// A font of two pages as the BMFont generator writes it: it loads, drawn from its last page.
TEST(BMFontConfiguration, SeveralPagesLoadWithTheLastPageLine)
{
    engine::AutoreleasePool pool("fnt tests");
    testsupport::LogCapture log;
    BMFontConfiguration* config =
        BMFontConfiguration::create(testsupport::dataFile("two-pages.fnt"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getAtlasName(), testsupport::dataFile("two-pages_1.png"));
    EXPECT_EQ(config->getCharacterSet(), (std::set<uint32_t>{32, 65, 66}));
    EXPECT_EQ(config->getFontSize(), 16);
    EXPECT_EQ(config->getCommonHeight(), 18);
    EXPECT_EQ(config->getKerning(65, 66), -1);
    // The page-count warning is logged once.
    EXPECT_EQ(log.count("has 2 pages"), 1);
}

TEST(BMFontConfiguration, CacheParsesEachFileOnce)
{
    engine::AutoreleasePool pool("fnt tests");
    texttest::FakeFontFiles fake;
    fake.put("fonts/test.fnt", kTextFont);
    // Unlike BMFontConfiguration::create, FNTConfigLoadFile goes through a cache keyed by path.
    BMFontConfiguration* first = engine::FNTConfigLoadFile("fonts/test.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::FNTConfigLoadFile("fonts/test.fnt"), first);
    // The second load came from the cache, so the fake reader saw the file only once.
    EXPECT_EQ(fake.reads["fonts/test.fnt"], 1);
    EXPECT_EQ(engine::FNTConfigLoadFile("absent.fnt"), nullptr);
    engine::FNTConfigPurgeCache();
    pool.clear();
    ASSERT_NE(engine::FNTConfigLoadFile("fonts/test.fnt"), nullptr);
    // After the purge the file is parsed again, so its read count reaches 2.
    EXPECT_EQ(fake.reads["fonts/test.fnt"], 2);
    // Purged again so no cached configuration outlives this test.
    engine::FNTConfigPurgeCache();
}

}  // namespace
