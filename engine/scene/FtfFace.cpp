/*
 * Recognises an sfnt face whose 'head' table declares the ftf glyph data format, and builds an
 * FtfGlyphDecoder from its ftf header, ftf glyph and 'loca' tables, all read through FreeType's
 * table interface. loadOutline takes its scale from the face's current size and the glyph's
 * unscaled advance, then asks the decoder for a 26.6 outline. renderGlyph copies that outline into
 * an FT_Outline, rounds its box out to whole pixels and rasterises it.
 */
#include "engine/scene/FtfFace.h"

#include "engine/scene/OutlineRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr FT_ULong kTagFtfHeader = FT_MAKE_TAG('F', 'T', 'F', 'H');
constexpr FT_ULong kTagFtfGlyphs = FT_MAKE_TAG('F', 'T', 'F', 'G');
constexpr size_t kHeadIndexToLocFormat = 50;  // byte offsets in 'head'
constexpr size_t kHeadGlyphDataFormat = 52;
constexpr size_t kHeadSize = 54;
// A coverage image wider or taller than this (pixels) comes only from a broken record.
constexpr int kMaxImageSide = 4096;

// A first call with no buffer only asks for the length. A zero-length table then succeeds as an
// empty vector without a second load, and an absent table fails.
bool loadTable(FT_Face face, FT_ULong tag, std::vector<uint8_t>& out)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return false;
    out.resize(length);
    return length == 0 || FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) == 0;
}

uint32_t readU16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t readU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

std::unique_ptr<FtfFace> FtfFace::ftf_init_face(FT_FaceRec_* face, int& error)
{
    error = FtfError::kOk;
    std::vector<uint8_t> head;
    // A face that is not sfnt, has no usable 'head', or names another glyph format returns null
    // with error still kOk; that is how a caller tells another format from a broken ftf face.
    if (face == nullptr || !FT_IS_SFNT(face) || !loadTable(face, TTAG_head, head) ||
        head.size() < kHeadSize || readU16(&head[kHeadGlyphDataFormat]) != kGlyphDataFormat) {
        return nullptr;
    }

    std::vector<uint8_t> header, glyphs;
    // Held by shared_ptr so the closure, and any copy of it, keeps the 'loca' bytes alive after
    // this function returns.
    auto loca = std::make_shared<std::vector<uint8_t>>();
    if (!loadTable(face, kTagFtfHeader, header) || !loadTable(face, kTagFtfGlyphs, glyphs) ||
        !loadTable(face, TTAG_loca, *loca)) {
        error = FtfError::kInvalidComposite;
        return nullptr;
    }
    // A nonzero indexToLocFormat means 32-bit offsets; zero means 16-bit entries holding half the
    // offset, hence the doubling below.
    const bool longOffsets = readU16(&head[kHeadIndexToLocFormat]) != 0;
    auto locate = [loca, longOffsets](uint32_t glyph, uint32_t& offset, uint32_t& length) {
        const size_t entry = longOffsets ? 4 : 2;
        // Glyph n needs entries n and n + 1. With short offsets, glyph 3 reads bytes 6 to 9, so (3
        // + 2) * 2 = 10 must not exceed the table; the 64-bit sum keeps a glyph near 2^32 from
        // wrapping.
        if ((uint64_t(glyph) + 2) * entry > loca->size()) return false;
        const uint8_t* p = loca->data() + glyph * entry;
        const uint32_t start = longOffsets ? readU32(p) : readU16(p) * 2;
        const uint32_t end = longOffsets ? readU32(p + entry) : readU16(p + entry) * 2;
        if (end < start) return false;
        offset = start;
        length = end - start;
        return true;
    };

    FtfGlyphDecoder::FaceMetrics metrics;
    metrics.unitsPerEm = face->units_per_EM;
    metrics.ascender = face->ascender;
    metrics.descender = face->descender;
    std::unique_ptr<FtfFace> ftf(new (std::nothrow) FtfFace(face));
    if (ftf == nullptr) {
        error = FtfError::kInvalidComposite;
        return nullptr;
    }
    // The header vector dies on return; the decoder copies from it whatever it keeps.
    error = ftf->decoder_.ftf_init_face(header.data(), header.size(), std::move(glyphs),
                                        std::move(locate), metrics);
    if (error != FtfError::kOk) return nullptr;
    return ftf;
}

int FtfFace::loadOutline(uint32_t glyphIndex, FtfOutline& out) const
{
    // Without a current size the scale keeps its defaults. A failed advance lookup likewise leaves
    // advanceUnits at its default.
    FtfScale scale;
    if (face_->size != nullptr) {
        scale.xPpem = face_->size->metrics.x_ppem;
        scale.yPpem = face_->size->metrics.y_ppem;
        scale.ascender = face_->size->metrics.ascender;
    }
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, glyphIndex, FT_LOAD_NO_SCALE, &advance) == 0) {
        scale.advanceUnits = advance;
    }
    return decoder_.ftf_read_simple_glyph(glyphIndex, scale, out);
}

int FtfFace::renderGlyph(uint32_t glyphIndex, GlyphImage& out) const
{
    // Reset first so every early return leaves an empty image. A glyph with no points still
    // reports its advance.
    out = GlyphImage();
    FtfOutline glyph;
    const int error = loadOutline(glyphIndex, glyph);
    if (error != FtfError::kOk) return error;
    out.advance = static_cast<int>(glyph.advanceX >> 6);
    if (glyph.points.empty()) return FtfError::kOk;

    // The FT_Outline only borrows these vectors and the glyph's tag and contour arrays, so all of
    // them must outlive the rasterisation below.
    std::vector<FT_Vector> points(glyph.points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].x = static_cast<FT_Pos>(glyph.points[i].x);
        points[i].y = static_cast<FT_Pos>(glyph.points[i].y);
    }
    FT_Outline outline{};
    outline.n_points = static_cast<decltype(outline.n_points)>(points.size());
    outline.n_contours = static_cast<decltype(outline.n_contours)>(glyph.contourEnds.size());
    outline.points = points.data();
    outline.tags = glyph.tags.data();
    outline.contours = glyph.contourEnds.data();
    outline.flags = FT_OUTLINE_NONE;
    if (FT_Outline_Check(&outline) != 0) return FtfError::kInvalidGlyphFormat;

    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // Rounds the box outward to whole pixels: xMin 100 and xMax 200 (26.6) become 64 and 256,
    // giving a width of 3 pixels.
    box.xMin &= ~63;
    box.yMin &= ~63;
    box.xMax = (box.xMax + 63) & ~63;
    box.yMax = (box.yMax + 63) & ~63;
    const FT_Pos width = (box.xMax - box.xMin) >> 6;
    const FT_Pos rows = (box.yMax - box.yMin) >> 6;
    if (width <= 0 || rows <= 0) return FtfError::kOk;
    if (width > kMaxImageSide || rows > kMaxImageSide) return FtfError::kInvalidComposite;

    std::unique_ptr<uint8_t[]> pixels = rasterizeOutline(face_->glyph->library, outline, box);
    if (pixels == nullptr) return FtfError::kInvalidGlyphFormat;
    out.pixels = std::move(pixels);
    out.width = static_cast<int>(width);
    out.rows = static_cast<int>(rows);
    out.left = static_cast<int>(box.xMin >> 6);
    out.top = static_cast<int>(box.yMax >> 6);
    return FtfError::kOk;
}

}  // namespace engine
