#pragma once

#include <string>

namespace engine {

// Characters a TrueType atlas renders up front (the rest on demand).
enum class GlyphCollection { DYNAMIC = 0, PRINTABLE_ASCII = 1, LATIN1 = 2, CUSTOM = 3 };

// How a label asks for a TrueType font.
struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;  // points
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;  // UTF-8, with CUSTOM
    bool distanceFieldEnabled = false;
    int outlineSize = 0;  // points
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    TTFConfig(const std::string& filePath = "", float size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false,
              int outline = 0, bool useItalics = false, bool useBold = false,
              bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline),
          italics(useItalics),
          bold(useBold),
          underline(useUnderline),
          strikethrough(useStrikethrough)
    {
    }
};

}  // namespace engine
