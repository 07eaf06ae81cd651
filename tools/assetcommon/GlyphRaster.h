#pragma once

#include "tools/assetcommon/PngImage.h"

#include <memory>
#include <string>

namespace tools {

// One rendered glyph: white pixels whose alpha is the coverage, placed relative to the pen
// on the baseline (left and top in pixels, y up as FreeType gives them).
struct Glyph {
    Image image;  // may be empty (0 x 0) for blank characters such as the space
    int left = 0;
    int top = 0;
    int advance = 0;  // pixels
};

// A TrueType face at one pixel size, rendered with FreeType's anti-aliasing.
class GlyphRaster {
public:
    GlyphRaster();
    ~GlyphRaster();

    // Reports (naming the font file) and returns false when the face cannot be opened.
    bool open(const std::string& fontPath, int pixelSize);

    bool hasGlyph(char32_t codePoint) const;
    bool render(char32_t codePoint, Glyph* glyph);
    int kerning(char32_t left, char32_t right) const;  // pixels; 0 without a kerning table

    int ascender() const;   // pixels above the baseline
    int lineHeight() const; // pixels from one baseline to the next
    std::string familyName() const;

private:
    struct Native;
    std::unique_ptr<Native> native_;  // owned
    std::string path_;
};

}  // namespace tools
