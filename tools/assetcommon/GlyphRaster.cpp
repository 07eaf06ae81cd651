/*
 * Keeps a FreeType library handle and one face inside Native, so the header needs no FreeType
 * include. The other methods read the face without checking it, so they need a successful open
 * first. FreeType measures in 64ths of a pixel: advance rounds to the nearest pixel, ascender and
 * line height round up, and kerning is shifted down.
 */
#include "tools/assetcommon/GlyphRaster.h"

#include "tools/assetcommon/AssetFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace tools {

struct GlyphRaster::Native {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

GlyphRaster::GlyphRaster() : native_(std::make_unique<Native>()) {}

GlyphRaster::~GlyphRaster()
{
    // The face is freed before the library that made it, and each only if it was created, so a
    // failed open frees just what exists.
    if (native_->face != nullptr) {
        FT_Done_Face(native_->face);
    }
    if (native_->library != nullptr) {
        FT_Done_FreeType(native_->library);
    }
}

bool GlyphRaster::open(const std::string& fontPath, int pixelSize)
{
    path_ = fontPath;
    if (FT_Init_FreeType(&native_->library) != 0) {
        reportError(fontPath, "cannot start FreeType");
        return false;
    }
    if (FT_New_Face(native_->library, fontPath.c_str(), 0, &native_->face) != 0) {
        reportError(fontPath, "not a readable font");
        return false;
    }
    if (FT_Set_Pixel_Sizes(native_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        reportError(fontPath, "cannot be sized to " + std::to_string(pixelSize) + " pixels");
        return false;
    }
    return true;
}

bool GlyphRaster::hasGlyph(char32_t codePoint) const
{
    return FT_Get_Char_Index(native_->face, codePoint) != 0;
}

bool GlyphRaster::render(char32_t codePoint, Glyph* glyph)
{
    FT_Face face = native_->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Index 0 means the face has no glyph; FT_LOAD_RENDER leaves an 8-bit anti-aliased bitmap in
    // the slot.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
        char name[16];
        // At least four hex digits, so the space prints as U+0020.
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        reportError(path_, std::string("has no glyph for ") + name);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    // Adding 32 before the shift rounds: 600 / 64 = 9.375, and (600 + 32) >> 6 = 9.
    glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Cleared so a blank glyph does not keep the previous glyph's pixels.
    glyph->image = Image();
    if (bitmap.width == 0 || bitmap.rows == 0) {
        return true;
    }
    glyph->image.resize(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            std::uint8_t* p = glyph->image.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            // Rows are pitch bytes apart, which can exceed the width.
            p[3] = bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    return true;
}

int GlyphRaster::kerning(char32_t left, char32_t right) const
{
    FT_Face face = native_->face;
    if (!FT_HAS_KERNING(face)) {
        return 0;
    }
    FT_Vector delta{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_DEFAULT, &delta);
    return static_cast<int>(delta.x >> 6);
}

int GlyphRaster::ascender() const
{
    // Adding 63 rounds up: 700 gives 763 >> 6 = 11.
    return static_cast<int>((native_->face->size->metrics.ascender + 63) >> 6);
}

int GlyphRaster::lineHeight() const
{
    return static_cast<int>((native_->face->size->metrics.height + 63) >> 6);
}

std::string GlyphRaster::familyName() const
{
    // An empty string stands in when the face has no family name.
    return native_->face->family_name != nullptr ? native_->face->family_name : "";
}

}  // namespace tools
