#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace engine {

// One glyph of a bitmap font: its rectangle in the page image and how it is placed.
struct BMFontDef {
    uint32_t charID = 0;
    Rect rect;  // pixels of the page image
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A bitmap-font description (.fnt), in the text form or the compact "BMF" block form. Every
// glyph is drawn from one page image: the last page line of the text form, the first name of
// the block form.
//
// Bounds: a description file of more than kMaxFileBytes is not read, and one that defines more
// than kMaxGlyphs glyphs or kMaxKerningPairs kerning pairs is refused whole; each refusal says
// so in one log line and keeps nothing of the file.
class BMFontConfiguration : public Ref {
public:
    static constexpr int64_t kMaxFileBytes = int64_t{16} << 20;
    static constexpr size_t kMaxGlyphs = 65536;
    static constexpr size_t kMaxKerningPairs = 65536;

    static BMFontConfiguration* create(const std::string& fntFile);

    // Parses the file into this configuration; false when it is missing, empty or refused.
    bool parseConfigFile(const std::string& fntFile);

    const std::map<int, BMFontDef>& getFontDefinitions() const { return fontDefDictionary_; }
    const std::set<uint32_t>& getCharacterSet() const { return characterSet_; }
    int getCommonHeight() const { return commonHeight_; }
    const BMFontPadding& getPadding() const { return padding_; }
    const std::string& getAtlasName() const { return atlasName_; }
    int getFontSize() const { return fontSize_; }
    // Kerning in pixels between two characters, 0 when the pair has none.
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getKerningCount() const { return kerningDictionary_.size(); }

private:
    BMFontConfiguration() = default;
    // False (logged) when the file defines more than the bounds allow.
    bool parseText(const std::string& text, const std::string& fntFile);
    bool parseBinary(const unsigned char* data, size_t size, const std::string& fntFile);
    bool withinBounds(const std::string& fntFile) const;
    void parseInfoLine(const std::string& line);
    bool parseCharLine(const std::string& line);
    bool parseKerningLine(const std::string& line);
    void setPage(const std::string& imageFile, const std::string& fntFile);

    std::map<int, BMFontDef> fontDefDictionary_;
    int commonHeight_ = 0;  // pixels
    BMFontPadding padding_;
    std::string atlasName_;  // full path of the page image
    std::unordered_map<uint64_t, int> kerningDictionary_;  // (first << 32) | second -> pixels
    std::set<uint32_t> characterSet_;
    int fontSize_ = 0;
    int pages_ = 0;  // pages the file names
};

// The process-wide cache of parsed configurations, by .fnt path.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);
void FNTConfigPurgeCache();

}  // namespace engine
