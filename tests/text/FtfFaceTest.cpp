/*
 * Checks the FtfFace glyph reader against fonts built by FtfFontWriter and loaded through FreeType
 * from memory. A small owner class keeps the font bytes, the library and the face alive for a
 * test. One test renders the generated glyphs at 16 pixels per em and compares positions, sizes,
 * advances and pixels. The other shows that a face in another glyph format and one with a
 * mismatched header are each refused, each with its own error code.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "engine/scene/FtfFace.h"
#include "tests/text/FtfFontWriter.h"

using engine::FtfFace;
using engine::GlyphImage;
namespace FtfError = engine::FtfError;

namespace {

// Owns a FreeType library and one face loaded from memory. The bytes are kept as a member because
// FreeType reads a memory face's buffer for as long as the face lives. get() returns null if
// either setup step failed.
class FreeTypeFace {
public:
    explicit FreeTypeFace(const std::vector<uint8_t>& bytes) : bytes_(bytes)
    {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0,
                               &face_) != 0) {
            // Resetting to null keeps the destructor from calling FT_Done_Face on a face that
            // never opened.
            face_ = nullptr;
        }
    }
    ~FreeTypeFace()
    {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }
    FT_Face get() const { return face_; }

private:
    std::vector<uint8_t> bytes_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// 'A' is a square from (0, 0) to (512, 512) in format units (y down from the ascender);
// 'B' references it moved right by 512 units; glyph 0 is empty.
ftftest::FontLayout squareAndMovedFont()
{
    ftftest::FontLayout layout;
    ftftest::Bytes square, moved;
    ftftest::writeContour(square, ftftest::square(0, 0, 512, 512), 2, false);
    // Mask 0x10 sets only bit 4, an offset, so the one value 512 is written with the coordinate
    // width.
    ftftest::writeReference(moved, 1, 1, 0x10, {512}, 2, 2, false);
    layout.records = {{}, square.data(), moved.data()};
    layout.header.glyphCount = 3;
    layout.cmap = {{'A', 1}, {'B', 2}};
    // Advances are per glyph index: glyph 0 at 512 units, 'A' at 640, 'B' at 1024.
    layout.advances = {512, 640, 1024};
    return layout;
}

TEST(FtfFace, RendersGeneratedGlyphsThroughTheLibrary)
{
    FreeTypeFace face(ftftest::writeFont(squareAndMovedFont()));
    ASSERT_NE(face.get(), nullptr);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 16, 16), 0);
    // Preset to -1 so the test can see that ftf_init_face wrote a result.
    int error = -1;
    std::unique_ptr<FtfFace> ftf = FtfFace::ftf_init_face(face.get(), error);
    ASSERT_EQ(error, FtfError::kOk);
    ASSERT_NE(ftf, nullptr);

    struct Case {
        char32_t ch;
        int left, top, width, rows, advance;
    };
    // At 16 px per em the library rounds the ascender (800 units, 12.5 px) up to 13 px: the
    // square spans rows 5..13 above the baseline.
    const Case cases[] = {{U'A', 0, 13, 8, 8, 10}, {U'B', 8, 13, 8, 8, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.ch));
        GlyphImage image;
        ASSERT_EQ(ftf->renderGlyph(FT_Get_Char_Index(face.get(), c.ch), image), FtfError::kOk);
        EXPECT_EQ(image.left, c.left);
        EXPECT_EQ(image.top, c.top);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.rows, c.rows);
        EXPECT_EQ(image.advance, c.advance);
        for (int i = 0; i < image.width * image.rows; ++i) {
            ASSERT_EQ(image.pixels[static_cast<size_t>(i)], 255) << "pixel " << i;
        }
    }

    GlyphImage empty;
    // Glyph 0 has an empty record: no pixels, but its 512-unit advance still gives 8 pixels.
    EXPECT_EQ(ftf->renderGlyph(0, empty), FtfError::kOk);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.advance, 8);
    // The font holds only three glyphs, so index 7 is out of range.
    EXPECT_EQ(ftf->renderGlyph(7, empty), FtfError::kInvalidGlyphIndex);
}

TEST(FtfFace, OtherFacesAndBrokenTablesAreTold)
{
    ftftest::FontLayout plain = squareAndMovedFont();
    plain.glyphDataFormat = 0;
    FreeTypeFace stock(ftftest::writeFont(plain));
    ASSERT_NE(stock.get(), nullptr);
    int error = -1;
    EXPECT_EQ(FtfFace::ftf_init_face(stock.get(), error), nullptr);
    // A face in glyph data format 0 is not taken up, yet no error is set: null with kOk means "not
    // this format".
    EXPECT_EQ(error, FtfError::kOk);

    ftftest::FontLayout broken = squareAndMovedFont();
    // The header's units per em is set to 1000 while the head table keeps the 1024 that writeFont
    // always writes; init refuses it with kInvalidPpem.
    broken.header.unitsPerEm = 1000;
    FreeTypeFace bad(ftftest::writeFont(broken));
    ASSERT_NE(bad.get(), nullptr);
    EXPECT_EQ(FtfFace::ftf_init_face(bad.get(), error), nullptr);
    EXPECT_EQ(error, FtfError::kInvalidPpem);
}

}  // namespace
