/*
 * Tests the page packer that lays glyph cells out on square pages, and the atlas that fills those
 * pages from a FreeType font. The packer tests drive it directly and record its callbacks: which
 * pages it starts and which row spans it uploads. The atlas tests prepare real letters at several
 * sizes and check the resulting definitions. They cover page rollover, overlap, spaces, letters
 * too large for a page, and scaling. Fonts go into the fixture's pool, and each atlas is released
 * by hand before the fixture tears down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontAtlasPacker.h"
#include "engine/scene/FontFreeType.h"
#include "tests/support/LogCapture.h"
#include "tests/text/FontTestFixture.h"

using engine::FontAtlas;
using engine::FontAtlasPacker;
using engine::FontFreeType;
using engine::FontLetterDefinition;
using engine::GlyphCollection;

namespace {

using texttest::kLiberationSans;
// The same constant bounds both the width and the height of a page, as the U and V checks below
// show.
constexpr int kPage = FontAtlasPacker::kPageSize;

// One upload callback as recorded: the page index, the first row sent and the number of rows.
struct Upload {
    int page, from, rows;
};

TEST(FontAtlasPacker, RollsOverToANewPageAndUploadsTheFullOne)
{
    FontAtlasPacker packer(1);
    std::vector<Upload> uploads;
    std::vector<int> started;
    // The pixel pointer is ignored; only the page and row span of each upload are kept.
    packer.setUploadRows([&](int page, int from, int rows, const uint8_t*) {
        uploads.push_back({page, from, rows});
    });
    // Only pages begun after the first are reported, so a batch that stays on page 0 leaves this
    // empty.
    packer.setStartPage([&](int page, const uint8_t*) { started.push_back(page); });

    // 100 x 100 cells: five to a row (505 pixels with gaps), five rows to a page.
    packer.beginBatch();
    FontAtlasPacker::Slot slot;
    // The step across is 101 (a one-pixel gap) and the step down is 100, e.g. i = 7 gives x = 202,
    // y = 100. The expectations hold only if a page fits five such steps each way but not six.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(packer.place(100, 100, slot));
        EXPECT_EQ(slot.page, 0);
        EXPECT_EQ(slot.x, (i % 5) * 101);
        EXPECT_EQ(slot.y, (i / 5) * 100);
    }
    // The 26th cell has no room below the fifth row, so it opens page 1 at the origin.
    ASSERT_TRUE(packer.place(100, 100, slot));
    EXPECT_EQ(slot.page, 1);
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    packer.finishBatch();

    // finishBatch sends page 0 whole because it was left behind full, then only the 100 rows used
    // on page 1.
    EXPECT_EQ(started, std::vector<int>{1});
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].page, 0);
    EXPECT_EQ(uploads[0].from, 0);
    EXPECT_EQ(uploads[0].rows, kPage);
    EXPECT_EQ(uploads[1].page, 1);
    EXPECT_EQ(uploads[1].from, 0);
    EXPECT_EQ(uploads[1].rows, 100);
}

// Each size is checked on its own against a page, not against what is left of the current row.
TEST(FontAtlasPacker, GlyphsAreCheckedByTheirOwnSize)
{
    FontAtlasPacker packer(2);
    FontAtlasPacker::Slot slot;
    // Larger than a page either way: refused, nothing moves.
    EXPECT_FALSE(packer.place(kPage + 1, 10, slot));
    EXPECT_FALSE(packer.place(10, kPage + 1, slot));
    // A zero width is refused the same way as an oversize one.
    EXPECT_FALSE(packer.place(0, 10, slot));
    // A refusal leaves the packing origin and the current page where they were.
    EXPECT_EQ(packer.getOriginX(), 0);
    EXPECT_EQ(packer.getCurrentPage(), 0);
    // A full-page cell fits exactly.
    ASSERT_TRUE(packer.place(kPage, kPage, slot));
    EXPECT_EQ(slot.page, 0);
    // A short row, then a cell taller than what is left below it: a new page, not an overrun.
    packer.reset();
    ASSERT_TRUE(packer.place(10, 300, slot));
    // The 10-pixel cell, its gap and a full-width cell cannot share a row, so it starts a new row
    // at the height of the tallest cell so far, 300.
    ASSERT_TRUE(packer.place(kPage, 10, slot));  // wraps to y = 300
    EXPECT_EQ(slot.y, 300);
    // The row at 300 is only 10 tall, so the next row starts at 310, and 300 more rows would pass
    // the page bottom: it goes to page 1 instead.
    ASSERT_TRUE(packer.place(10, 300, slot));
    EXPECT_EQ(slot.page, 1);
    EXPECT_EQ(slot.y, 0);
}

using FontAtlasTest = texttest::FontTest;

// Every drawable definition lies inside its page and no two on one page overlap.
void expectPackedCleanly(const FontAtlas& atlas, const std::u32string& text)
{
    // A glyph's rectangle in page pixels; its page comes from the definition's textureID.
    struct Box {
        int page;
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (char32_t c : text) {
        FontLetterDefinition d;
        // Absent letters and zero-width ones (spaces, refused glyphs) own no cell, so they are not
        // checked.
        if (!atlas.getLetterDefinition(c, d) || d.width == 0) continue;
        EXPECT_LE(d.U + d.width, kPage);
        EXPECT_LE(d.V + d.height, kPage);
        Box box{d.textureID, d.U, d.V, d.U + d.width, d.V + d.height};
        for (const Box& other : boxes) {
            // The comparisons are strict, so two cells that only share an edge do not count as
            // overlapping.
            const bool overlap = other.page == box.page && box.x0 < other.x1 &&
                                 other.x0 < box.x1 && box.y0 < other.y1 && other.y0 < box.y1;
            EXPECT_FALSE(overlap) << "U+" << std::hex << unsigned(c);
        }
        boxes.push_back(box);
    }
}

TEST_F(FontAtlasTest, LargeGlyphsFillSeveralPages)
{
    // Each pass runs once with plain glyph bitmaps and once with distance-field bitmaps.
    for (bool distanceField : {false, true}) {
        SCOPED_TRACE(distanceField ? "distance field" : "plain");
        FontFreeType* font = FontFreeType::create(kLiberationSans, 120, GlyphCollection::DYNAMIC,
                                                  nullptr, distanceField);
        ASSERT_NE(font, nullptr);
        FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        std::u32string text;
        for (char32_t c = U'A'; c <= U'Z'; ++c) text.push_back(c);
        for (char32_t c = U'a'; c <= U'z'; ++c) text.push_back(c);
        // A call that adds new letters returns true; the next call asks only for letters already
        // present, so it returns false.
        EXPECT_TRUE(atlas->prepareLetterDefinitions(text));
        EXPECT_FALSE(atlas->prepareLetterDefinitions(U"ABC"));  // nothing new
        EXPECT_GE(atlas->getCurrentPage(), 1);
        expectPackedCleanly(*atlas, text);

        FontLetterDefinition z;
        ASSERT_TRUE(atlas->getLetterDefinition(U'z', z));
        // 'z' is placed last, so it must sit on the last page the atlas opened.
        EXPECT_EQ(z.textureID, atlas->getCurrentPage());
        atlas->release();
    }
}

TEST_F(FontAtlasTest, SpacesAdvanceAndUnknownGlyphsAreInvalid)
{
    FontFreeType* font = FontFreeType::create(kLiberationSans, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    atlas->prepareLetterDefinitions(U" A");
    FontLetterDefinition space;
    EXPECT_TRUE(atlas->getLetterDefinition(U' ', space));
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinition(U'A', a));
    // The cell is the glyph plus one edge pixel on each side.
    EXPECT_EQ(a.offsetX, -1);
    // The name is the font file's own name, without the directory part of kLiberationSans.
    EXPECT_EQ(atlas->getFontName(), "LiberationSans-Regular.ttf");
    FontLetterDefinition absent;
    // 'Q' was never prepared, so the lookup fails rather than loading it.
    EXPECT_FALSE(atlas->getLetterDefinition(U'Q', absent));
    atlas->release();
}

TEST_F(FontAtlasTest, GlyphTallerThanAPageIsRefused)
{
    FontFreeType* font = FontFreeType::create(kLiberationSans, 700, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    testsupport::LogCapture log;
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"W\u00C7"));
    // 'W' and 'Ç' are each too large at 700 pixels and each logs once. The call still returns true
    // because their definitions are added.
    EXPECT_EQ(log.count("larger than a page"), 2);
    FontLetterDefinition w;
    // Not drawable, but it still advances the pen.
    EXPECT_TRUE(atlas->getLetterDefinition(U'W', w));
    EXPECT_EQ(w.width, 0);
    EXPECT_GT(w.xAdvance, 0);
    // Nothing was placed, so the atlas never left its first page.
    EXPECT_EQ(atlas->getCurrentPage(), 0);
    atlas->release();
}

TEST_F(FontAtlasTest, ScalingChangesSizesButNotPlaces)
{
    FontFreeType* font = FontFreeType::create(kLiberationSans, 20, GlyphCollection::DYNAMIC, nullptr);
    FontAtlas* atlas = font->createFontAtlas();
    atlas->prepareLetterDefinitions(U"M");
    FontLetterDefinition before, after;
    ASSERT_TRUE(atlas->getLetterDefinition(U'M', before));
    // Sizes and offsets are multiplied, and the advance is truncated to an int. Page coordinates
    // and the page stay as they were.
    atlas->scaleFontLetterDefinition(0.5f);
    ASSERT_TRUE(atlas->getLetterDefinition(U'M', after));
    EXPECT_FLOAT_EQ(after.width, before.width * 0.5f);
    EXPECT_FLOAT_EQ(after.offsetY, before.offsetY * 0.5f);
    EXPECT_EQ(after.xAdvance, static_cast<int>(before.xAdvance * 0.5f));
    EXPECT_EQ(after.U, before.U);
    EXPECT_EQ(after.textureID, before.textureID);
    atlas->release();
}

}  // namespace
