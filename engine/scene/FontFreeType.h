#pragma once

#include "engine/foundation/Rect.h"
#include "engine/scene/Font.h"
#include "engine/scene/TTFConfig.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A TrueType or OpenType font at one size, rendered glyph by glyph through the font library,
// optionally with an outline or as a signed distance field.
class FontFreeType : public Font {
public:
    static constexpr int kDistanceMapSpread = 3;  // pixels on each side of a glyph
    static constexpr uint32_t kEncodingUnicode = 0x756E6963;  // 'unic'
    static constexpr uint32_t kEncodingGB2312 = 0x67622020;   // 'gb  '

    static FontFreeType* create(const std::string& fontPath, float fontSize,
                                GlyphCollection glyphs, const char* customGlyphs,
                                bool distanceFieldEnabled = false, float outline = 0);
    // Ends the font library now when no font is left, or else as the last font goes: a label
    // may keep its atlas, and the atlas its font, past the director's end that asks for it.
    static void shutdownFreeType();

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                            int& outCount) const override;
    int getFontMaxHeight() const override { return lineHeight_; }

    int getHorizontalKerningForChars(uint32_t first, uint32_t second) const;
    int getFontAscender() const;

    // The glyph's coverage (two bytes per pixel, outline then glyph, when the font has an
    // outline), always owned by the caller; null with zero sizes when there is nothing to draw.
    std::unique_ptr<uint8_t[]> getGlyphBitmap(uint32_t glyphCode, long& outWidth,
                                              long& outHeight, Rect& outRect, int& xAdvance);

    // Writes a bitmap from getGlyphBitmap into a 512-pixel-wide page at (posX, posY); a
    // distance-field font writes the (width + 6) x (height + 6) distance map instead.
    void renderCharAt(uint8_t* dest, int posX, int posY, const uint8_t* bitmap, long width,
                      long height) const;

    bool isDistanceFieldEnabled() const { return distanceFieldEnabled_; }
    float getOutlineSize() const { return outlineSize_; }
    const std::string& getFontName() const { return fontName_; }
    uint32_t getEncoding() const { return encoding_; }
    GlyphCollection getUsedGlyphs() const { return usedGlyphs_; }
    // True when the face stores its glyphs in the "ftf" format.
    bool usesFtfGlyphs() const;

protected:
    FontFreeType(bool distanceFieldEnabled, float outline);
    ~FontFreeType() override;
    bool createFontObject(const std::string& fontPath, float fontSize);

private:
    std::unique_ptr<uint8_t[]> getGlyphBitmapWithOutline(uint32_t glyphCode, long bbox[4]);
    const char* getGlyphCollectionText() const;

    struct Native;                    // face, stroker and ftf reader; see FontFreeType.cpp
    std::unique_ptr<Native> native_;  // owned
    uint32_t encoding_ = kEncodingUnicode;
    std::string fontName_;
    bool distanceFieldEnabled_ = false;
    float outlineSize_ = 0;  // pixels
    int lineHeight_ = 0;     // pixels
    FontAtlas* fontAtlas_ = nullptr;  // weak: the atlas retains this font
    GlyphCollection usedGlyphs_ = GlyphCollection::LATIN1;
    std::string customGlyphs_;
};

}  // namespace engine
