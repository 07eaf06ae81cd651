#pragma once

#include "engine/foundation/Ref.h"

#include <memory>
#include <string>

namespace engine {

class FontAtlas;

// A source of glyphs: TrueType, bitmap font or character map.
class Font : public Ref {
public:
    // The font's atlas, made on the first call; the caller takes the first reference.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning value per character (pixels, entry i between characters i - 1 and i), or null
    // when the font has none; outCount is the text's length.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                                    int& outCount) const = 0;
    // Line height in pixels, 0 unless the font knows one.
    virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace engine
