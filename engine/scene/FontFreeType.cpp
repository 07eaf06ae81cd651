/*
 * Wraps FreeType faces as fonts: a shared library handle and shared font-file bytes, counted by
 * live fonts, back every face, and each font keeps an optional stroker for outlines. Glyphs come
 * either from an "ftf" decoder attached to the face or from FreeType's own loader, as one-byte
 * coverage bitmaps, or two-byte outline-and-glyph pairs when outlined. createFontAtlas hands out
 * one atlas per font, prefilled for the chosen collection, and renderCharAt copies the bitmaps
 * into an atlas page buffer, turning them into distance maps when that mode is on.
 */
#include "engine/scene/FontFreeType.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/scene/DistanceMap.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FtfFace.h"
#include "engine/scene/OutlineRaster.h"
#include "engine/scene/TextServices.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

namespace engine {

namespace {

// Glyphs rendered up front, by collection; each text ends with the space.
const char* const kPrintableAscii =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";
const char* const kLatin1 =
    "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ ";

// Glyphs are rendered as they load; the auto-hinter is kept out so the face's own hinting or none
// is used.
constexpr FT_Int32 kRenderFlags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
// At 72 dpi one point of char size equals one pixel.
constexpr int kDpi = 72;
constexpr int kFaceFlagKerning = 1 << 6;

// The bytes must outlive every face made from them, since FreeType memory faces read the buffer in
// place; references count the fonts using an entry.
struct FontDataEntry {
    Data data;
    int references = 0;
};

// The library, and the font files' bytes its faces read, live as long as any font does: a label
// may keep its atlas, and with it the atlas's font, past the director's end that asks the library
// to shut down. Asked while fonts live, the shutdown waits for the last of them.
struct Library {
    FT_Library handle = nullptr;
    bool initialized = false;
    int liveFonts = 0;
    bool shutdownAsked = false;
    std::map<std::string, FontDataEntry> fontData;
};

// Every caller shares this one instance, so counts and cached bytes are global to the process.
Library& library()
{
    static Lasting<Library> instance;
    return *instance;
}

// Runs only when no font is left, because it frees the library that faces and strokers were made
// from and clears the bytes they read.
void endLibrary(Library& lib)
{
    if (lib.initialized) FT_Done_FreeType(lib.handle);
    lib.handle = nullptr;
    lib.fontData.clear();
    lib.initialized = false;
    lib.shutdownAsked = false;
}

bool initFreeType()
{
    Library& lib = library();
    // Initialises once; a failed attempt leaves the flag false so the next call tries again.
    if (!lib.initialized && FT_Init_FreeType(&lib.handle) == 0) lib.initialized = true;
    return lib.initialized;
}

// Copies a rendered glyph slot bitmap into a caller-owned buffer of width x rows bytes.
std::unique_ptr<uint8_t[]> copyBitmap(const FT_Bitmap& bitmap)
{
    const size_t width = bitmap.width, rows = bitmap.rows;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[width * rows]);
    if (out == nullptr) return nullptr;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    for (size_t y = 0; y < rows; ++y) {
        // The pitch is added per row as a signed byte step, so a bitmap whose rows run bottom-up
        // is still read top row first.
        const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* dst = out.get() + y * width;
        if (mono) {
            // Mono bitmaps pack 8 pixels per byte, most significant bit first: pixel 10 is bit
            // 0x20 of byte 1, expanded to 0 or 255.
            for (size_t x = 0; x < width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(dst, src, width);
        }
    }
    return out;
}

// An outline glyph holding a copy of a decoded "ftf" outline, for the stroker.
FT_Glyph newOutlineGlyph(const FtfOutline& source)
{
    FT_Glyph glyph = nullptr;
    if (FT_New_Glyph(library().handle, FT_GLYPH_FORMAT_OUTLINE, &glyph) != 0) return nullptr;
    FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // Sized for the source's points and contours; on failure the empty glyph is freed so nothing
    // leaks.
    if (FT_Outline_New(library().handle, static_cast<FT_UInt>(source.points.size()),
                       static_cast<FT_Int>(source.contourEnds.size()), &outline) != 0) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    for (size_t i = 0; i < source.points.size(); ++i) {
        // Coordinates are narrowed to FreeType's position type as they are copied.
        outline.points[i].x = static_cast<FT_Pos>(source.points[i].x);
        outline.points[i].y = static_cast<FT_Pos>(source.points[i].y);
        outline.tags[i] = source.tags[i];
    }
    std::copy(source.contourEnds.begin(), source.contourEnds.end(), outline.contours);
    return glyph;
}

}  // namespace

struct FontFreeType::Native {
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::unique_ptr<FtfFace> ftf;  // set when the face stores "ftf" glyphs
};

FontFreeType* FontFreeType::create(const std::string& fontPath, float fontSize,
                                   GlyphCollection glyphs, const char* customGlyphs,
                                   bool distanceFieldEnabled, float outline)
{
    // The constructor counts the font as live, so each later delete or release balances the count
    // even when setup fails.
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (font == nullptr) return nullptr;
    font->usedGlyphs_ = glyphs;
    // Custom glyph text is copied only for the CUSTOM collection and only when given.
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs != nullptr) {
        font->customGlyphs_ = customGlyphs;
    }
    if (!font->createFontObject(fontPath, fontSize)) {
        // Deleted directly rather than autoreleased, so the destructor immediately returns the
        // font-data reference taken in createFontObject.
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, float outline)
    : native_(new Native), distanceFieldEnabled_(distanceFieldEnabled)
{
    library().liveFonts += 1;
    // The outline is scaled to pixels, and the stroker radius is set in 26.6 fixed point: an
    // outline of 2 at scale 2 is 4 pixels, a radius of 256.
    if (outline > 0 && initFreeType()) {
        outlineSize_ = outline * TextServices::getContentScaleFactor();
        if (FT_Stroker_New(library().handle, &native_->stroker) == 0) {
            FT_Stroker_Set(native_->stroker, static_cast<FT_Fixed>(outlineSize_ * 64),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        }
    }
}

FontFreeType::~FontFreeType()
{
    Library& lib = library();
    // Native objects are freed only while the library that made them still exists.
    if (lib.initialized) {
        native_->ftf.reset();
        if (native_->stroker != nullptr) FT_Stroker_Done(native_->stroker);
        if (native_->face != nullptr) FT_Done_Face(native_->face);
    }
    auto entry = lib.fontData.find(fontName_);
    // The bytes are dropped with the last font using them, which may come after a requested
    // shutdown.
    if (!fontName_.empty() && entry != lib.fontData.end() && --entry->second.references <= 0) {
        lib.fontData.erase(entry);
    }
    lib.liveFonts -= 1;
    // A shutdown asked for while fonts lived completes with the last one.
    if (lib.shutdownAsked && lib.liveFonts == 0) endLibrary(lib);
}

bool FontFreeType::createFontObject(const std::string& fontPath, float fontSize)
{
    Library& lib = library();
    auto entry = lib.fontData.find(fontPath);
    // The first font for a path reads and keeps the file; later fonts at the same path reuse those
    // bytes.
    if (entry == lib.fontData.end()) {
        Data bytes = TextServices::getDataFromFile(fontPath);
        if (bytes.isNull()) {
            log("FontFreeType::createFontObject: cannot read %s", fontPath.c_str());
            return false;
        }
        entry = lib.fontData.emplace(fontPath, FontDataEntry{std::move(bytes), 0}).first;
    }
    // The name is set once the entry holds a reference of ours, so the destructor's release
    // always pairs with this one.
    entry->second.references += 1;
    // Every early return below leaves this reference in place; the destructor gives it back.
    fontName_ = fontPath;

    if (!initFreeType()) return false;
    FT_Face face = nullptr;
    const Data& bytes = entry->second.data;
    if (FT_New_Memory_Face(lib.handle, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0,
                           &face) != 0) {
        log("FontFreeType::createFontObject: %s is not a font", fontPath.c_str());
        return false;
    }
    native_->face = face;

    // Without a Unicode map the first map with any encoding is chosen, and only then is encoding_
    // recorded.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_CharMap found = nullptr;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i];
                break;
            }
        }
        if (found == nullptr || FT_Select_Charmap(face, found->encoding) != 0) return false;
        encoding_ = static_cast<uint32_t>(found->encoding);
    }

    // The point size times the content scale, in 26.6: 24 at scale 2 is 3072, i.e. 48 pixels at 72
    // dpi.
    const FT_F26Dot6 size =
        static_cast<FT_F26Dot6>(fontSize * 64 * TextServices::getContentScaleFactor());
    if (FT_Set_Char_Size(face, size, size, kDpi, kDpi) != 0) return false;

    int ftfError = 0;
    // No error and no decoder means the face keeps FreeType's own glyphs; a nonzero error rejects
    // the font.
    native_->ftf = FtfFace::ftf_init_face(face, ftfError);
    if (ftfError != 0) {
        log("FontFreeType::createFontObject: bad glyph tables in %s (error 0x%02X)",
            fontPath.c_str(), ftfError);
        return false;
    }
    // The descender is negative, so the difference is the full line from top to bottom, converted
    // out of 26.6.
    lineHeight_ = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    return true;
}

void FontFreeType::shutdownFreeType()
{
    Library& lib = library();
    // With fonts alive the shutdown is only recorded; the destructor of the last one finishes it.
    if (lib.liveFonts > 0) {
        lib.shutdownAsked = true;
        return;
    }
    endLibrary(lib);
}

bool FontFreeType::usesFtfGlyphs() const { return native_->ftf != nullptr; }

const char* FontFreeType::getGlyphCollectionText() const
{
    switch (usedGlyphs_) {
        case GlyphCollection::PRINTABLE_ASCII: return kPrintableAscii;
        case GlyphCollection::LATIN1: return kLatin1;
        case GlyphCollection::CUSTOM: return customGlyphs_.c_str();
        default: return nullptr;
    }
}

FontAtlas* FontFreeType::createFontAtlas()
{
    // Later calls return the same atlas, so an atlas is built once per font.
    if (fontAtlas_ != nullptr) return fontAtlas_;
    fontAtlas_ = new (std::nothrow) FontAtlas(*this);
    // DYNAMIC prepares nothing up front; the other collections render their text now, and a text
    // that does not decode as UTF-8 is skipped.
    if (fontAtlas_ != nullptr && usedGlyphs_ != GlyphCollection::DYNAMIC) {
        std::u32string text;
        const char* glyphs = getGlyphCollectionText();
        if (glyphs != nullptr && StringUtils::UTF8ToUTF32(glyphs, text)) {
            fontAtlas_->prepareLetterDefinitions(text);
        }
    }
    return fontAtlas_;
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                                      int& outCount) const
{
    if (native_->face == nullptr) return nullptr;
    outCount = static_cast<int>(text.length());
    if (outCount == 0) return nullptr;
    // The array is zero-filled, so entry 0 and every entry stay 0 when the face has no kerning
    // table.
    std::unique_ptr<int[]> sizes(new (std::nothrow) int[text.length()]());
    if (sizes == nullptr) return nullptr;
    if ((native_->face->face_flags & kFaceFlagKerning) && text.length() > 1) {
        for (size_t i = 0; i + 1 < text.length(); ++i) {
            sizes[i + 1] = getHorizontalKerningForChars(text[i], text[i + 1]);
        }
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(uint32_t first, uint32_t second) const
{
    FT_Face face = native_->face;
    if (face == nullptr) return 0;
    const FT_UInt left = FT_Get_Char_Index(face, first);
    const FT_UInt right = FT_Get_Char_Index(face, second);
    // Index 0 is the missing glyph; pairs with it get no kerning.
    if (left == 0 || right == 0) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    // FreeType gives 26.6 units; the shift keeps whole pixels.
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const
{
    if (native_->face == nullptr) return 0;
    return static_cast<int>(native_->face->size->metrics.ascender >> 6);
}

std::unique_ptr<uint8_t[]> FontFreeType::getGlyphBitmap(uint32_t glyphCode, long& outWidth,
                                                        long& outHeight, Rect& outRect,
                                                        int& xAdvance)
{
    outWidth = outHeight = 0;
    outRect = Rect();
    xAdvance = 0;
    FT_Face face = native_->face;
    if (face == nullptr) return nullptr;

    std::unique_ptr<uint8_t[]> glyph;
    long bearingX = 0, bearingY = 0;
    // The decoder path addresses glyphs by index, the FreeType path by character code.
    if (native_->ftf != nullptr) {
        GlyphImage image;
        if (native_->ftf->renderGlyph(FT_Get_Char_Index(face, glyphCode), image) != 0) {
            return nullptr;
        }
        bearingX = image.left;
        bearingY = image.top;
        // The rectangle's y is the negated top bearing, so it is measured downward from the
        // baseline.
        outRect.setRect(float(bearingX), float(-bearingY), float(image.width), float(image.rows));
        xAdvance = image.advance;
        outWidth = image.width;
        outHeight = image.rows;
        glyph = std::move(image.pixels);
    } else {
        // Distance maps are built from unhinted shapes, so hinting is turned off only in that
        // mode.
        const FT_Int32 flags = distanceFieldEnabled_ ? kRenderFlags | FT_LOAD_NO_HINTING
                                                     : kRenderFlags;
        if (FT_Load_Char(face, glyphCode, flags) != 0) return nullptr;
        const FT_Glyph_Metrics& metrics = face->glyph->metrics;
        bearingX = metrics.horiBearingX >> 6;
        bearingY = metrics.horiBearingY >> 6;
        outRect.setRect(float(bearingX), float(-bearingY), float(metrics.width >> 6),
                        float(metrics.height >> 6));
        xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
        outWidth = face->glyph->bitmap.width;
        outHeight = face->glyph->bitmap.rows;
        // A glyph with no pixels, such as a space, yields no bitmap; its advance is still
        // reported.
        if (outWidth > 0 && outHeight > 0) glyph = copyBitmap(face->glyph->bitmap);
    }
    // Plain glyphs, and glyphs with nothing to stroke, return here; a missing bitmap always comes
    // with zero sizes.
    if (outlineSize_ <= 0 || glyph == nullptr || outWidth < 1 || outHeight < 1) {
        if (glyph == nullptr) outWidth = outHeight = 0;
        return glyph;
    }

    long box[4] = {0, 0, 0, 0};  // xMin, yMin, xMax, yMax in 26.6
    std::unique_ptr<uint8_t[]> outline = getGlyphBitmapWithOutline(glyphCode, box);
    // A glyph that cannot be outlined reports nothing, not even its advance, so callers treat it
    // as absent.
    if (outline == nullptr) {
        outWidth = outHeight = 0;
        outRect = Rect();
        xAdvance = 0;
        return nullptr;
    }
    const long glyphMinX = bearingX, glyphMaxX = bearingX + outWidth;
    const long glyphMaxY = bearingY, glyphMinY = bearingY - outHeight;
    // The stroked box is grid-fitted, so these shifts are exact pixels.
    const long outlineMinX = box[0] >> 6, outlineMaxX = box[2] >> 6;
    const long outlineMinY = box[1] >> 6, outlineMaxY = box[3] >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX, outlineRows = outlineMaxY - outlineMinY;
    const long minX = std::min(outlineMinX, glyphMinX), maxX = std::max(outlineMaxX, glyphMaxX);
    const long minY = std::min(outlineMinY, glyphMinY), maxY = std::max(outlineMaxY, glyphMaxY);
    // The result covers the union of stroke and glyph. Glyph bearing 2, top 10, size 8 x 12 and
    // stroke box x 0..12, y -4..12 give 12 x 16, with the glyph placed at column 2, row 2.
    const long width = maxX - minX, rows = maxY - minY;
    outRect.setRect(float(minX), outlineSize_ - float(maxY), float(width), float(rows));
    if (width <= 0 || rows <= 0) {
        outWidth = outHeight = 0;
        return nullptr;
    }
    // Two bytes per pixel, zero-filled: byte 0 holds the stroke coverage, byte 1 the glyph
    // coverage.
    std::unique_ptr<uint8_t[]> blended(new (std::nothrow) uint8_t[size_t(width * rows * 2)]());
    if (blended == nullptr) return nullptr;
    auto place = [&](const uint8_t* src, long srcWidth, long srcRows, long col, long row,
                     int channel) {
        for (long y = 0; y < srcRows; ++y) {
            for (long x = 0; x < srcWidth; ++x) {
                const long dx = col + x, dy = row + y;
                // Pixels falling outside the union are dropped rather than written past the
                // buffer.
                if (dx < 0 || dx >= width || dy < 0 || dy >= rows) continue;
                blended[size_t((dy * width + dx) * 2 + channel)] = src[y * srcWidth + x];
            }
        }
    };
    // Rows count down from maxY, the top edge, so each source lands at maxY minus its own top.
    place(outline.get(), outlineWidth, outlineRows, outlineMinX - minX, maxY - outlineMaxY, 0);
    place(glyph.get(), outWidth, outHeight, bearingX - minX, maxY - bearingY, 1);
    outWidth = width;
    outHeight = rows;
    return blended;
}

std::unique_ptr<uint8_t[]> FontFreeType::getGlyphBitmapWithOutline(uint32_t glyphCode,
                                                                   long bbox[4])
{
    FT_Face face = native_->face;
    // Without a stroker no outline can be made, which the caller reports as a missing glyph.
    if (native_->stroker == nullptr) return nullptr;
    FT_Glyph glyph = nullptr;
    if (native_->ftf != nullptr) {
        FtfOutline source;
        if (native_->ftf->loadOutline(FT_Get_Char_Index(face, glyphCode), source) != 0) {
            return nullptr;
        }
        glyph = newOutlineGlyph(source);
    } else {
        // The glyph is loaded without bitmaps so FreeType hands back an outline the stroker can
        // work on.
        if (FT_Load_Char(face, glyphCode, FT_LOAD_NO_BITMAP) != 0) return nullptr;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) != 0) glyph = nullptr;
    }
    if (glyph == nullptr) return nullptr;

    std::unique_ptr<uint8_t[]> result;
    // Only the outer border is kept, and the original glyph is replaced by the stroked one.
    FT_Glyph_StrokeBorder(&glyph, native_->stroker, 0, 1);
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        result = rasterizeOutline(library().handle, *outline, box);
        if (result != nullptr) {
            // The box is written only with a bitmap, so the caller's box stays unchanged on
            // failure.
            bbox[0] = box.xMin;
            bbox[1] = box.yMin;
            bbox[2] = box.xMax;
            bbox[3] = box.yMax;
        }
    }
    FT_Done_Glyph(glyph);
    return result;
}

void FontFreeType::renderCharAt(uint8_t* dest, int posX, int posY, const uint8_t* bitmap,
                                long width, long height) const
{
    // dest is a whole atlas page, so every row steps by the page width in pixels.
    constexpr int kPageWidth = FontAtlasPacker::kPageSize;
    if (dest == nullptr || bitmap == nullptr || width <= 0 || height <= 0) return;
    if (distanceFieldEnabled_) {
        const int spread = kDistanceMapSpread;
        std::unique_ptr<uint8_t[]> map =
            makeDistanceMap(bitmap, static_cast<int>(width), static_cast<int>(height), spread);
        if (map == nullptr) return;
        const long mapWidth = width + 2 * spread, mapRows = height + 2 * spread;
        for (long y = 0; y < mapRows; ++y) {
            std::memcpy(dest + (posY + y) * kPageWidth + posX, map.get() + y * mapWidth,
                        size_t(mapWidth));
        }
    } else if (outlineSize_ > 0) {
        // Outlined bitmaps carry two bytes per pixel, so page offsets and row lengths are doubled.
        for (long y = 0; y < height; ++y) {
            std::memcpy(dest + ((posY + y) * kPageWidth + posX) * 2, bitmap + y * width * 2,
                        size_t(width * 2));
        }
    } else {
        for (long y = 0; y < height; ++y) {
            std::memcpy(dest + (posY + y) * kPageWidth + posX, bitmap + y * width, size_t(width));
        }
    }
}

}  // namespace engine
