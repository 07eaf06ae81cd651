#pragma once

#include "engine/foundation/Ref.h"
#include "engine/scene/FontAtlasPacker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;
class FontFreeType;
class Texture2D;

// Where one character's glyph sits in the atlas and how it is placed and advanced.
struct FontLetterDefinition {
    float U = 0;  // top-left of the glyph in its page, points
    float V = 0;
    float width = 0;  // points
    float height = 0;
    float offsetX = 0;  // from the pen, pixels
    float offsetY = 0;
    int textureID = 0;  // page index
    bool validDefinition = false;
    int xAdvance = 0;  // pixels
};

// The glyph images of one font at one size, as pages of 512 x 512 pixels, and the definition
// of every character rendered so far.
class FontAtlas : public Ref {
public:
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    static constexpr int kLetterEdgeExtend = 2;       // pixels around every TrueType glyph
    static constexpr int kDistanceFieldMargin = 6;    // pixels: twice the distance-map spread

    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    void addLetterDefinition(char32_t letter, const FontLetterDefinition& definition);
    bool getLetterDefinition(char32_t letter, FontLetterDefinition& out) const;
    void scaleFontLetterDefinition(float scale);
    using LetterDefinitions = std::unordered_map<char32_t, FontLetterDefinition>;
    const LetterDefinitions& getLetterDefinitions() const { return letterDefinitions_; }
    // Puts back definitions taken with getLetterDefinitions (a label's shrink scales them).
    void setLetterDefinitions(const LetterDefinitions& definitions)
    {
        letterDefinitions_ = definitions;
    }

    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;
    int getNumPages() const { return static_cast<int>(pages_.size()); }

    void setLineHeight(float height) { lineHeight_ = height; }
    float getLineHeight() const { return lineHeight_; }

    // Renders the characters of text that have no definition yet; true when any were new.
    bool prepareLetterDefinitions(const std::u32string& text);

    // A page GL refused is uploaded again when new glyphs reach it, and otherwise at most
    // once per kPageRetrySeconds for as long as GL keeps refusing: a label waiting for it
    // does not send the whole page to GL at every frame.
    static constexpr double kPageRetrySeconds = 1.0;
    // Seconds on a steady clock. Tests steer it; null puts the steady clock back.
    using SecondsClock = double (*)();
    static void setPageRetryClock(SecondsClock clock);
    // Uploads again every page up to the current one that GL refused, when the pace allows.
    void retryRefusedPages();
    // How many pages have reached GL so far (never goes down): a label laid out while a page
    // of its glyphs was missing lays itself out again when it changes.
    uint32_t getPagesUploaded() const { return pagesUploaded_; }

    std::string getFontName() const;
    Font* getFont() const { return font_; }

    void purgeTexturesAtlas();
    void reset();
    void reinit();

    // GL-free view of the page packing (tests and the pre-rendering benchmark).
    const FontAtlasPacker* getPacker() const { return packer_.get(); }
    int getCurrentPage() const { return packer_ ? packer_->getCurrentPage() : 0; }

    // Maps characters to glyph codes through the GBK conversion (characters below 0x100 map to
    // themselves); codes.size() == text.size().
    void conversionU32TOGB2312(const std::u32string& text, std::vector<uint32_t>& codes);

private:
    void findNewCharacters(const std::u32string& text, std::map<char32_t, uint32_t>& codes);
    // The font's glyph codes of the letters, in its encoding.
    void glyphCodes(const std::u32string& letters, std::map<char32_t, uint32_t>& codes);
    void uploadRows(int page, int fromRow, int rows, const uint8_t* pageData);
    void startPage(int page, const uint8_t* pageData);
    // Draws the glyphs defined on the page into an empty page buffer.
    void redrawGlyphs(int page, uint8_t* pageData);

    std::map<int, Texture2D*> pages_;  // retained
    std::unordered_map<char32_t, FontLetterDefinition> letterDefinitions_;
    float lineHeight_ = 0;                    // pixels
    Font* font_ = nullptr;                    // retained
    FontFreeType* fontFreeType_ = nullptr;    // weak: the same object as font_, or null
    void* iconv_ = nullptr;                   // owned iconv handle, opened on first GBK use
    std::unique_ptr<FontAtlasPacker> packer_; // owned; TrueType atlases only
    int glyphMargin_ = 0;                     // pixels
    int letterEdgeExtend_ = kLetterEdgeExtend;
    int fontAscender_ = 0;                    // pixels
    bool antialiasEnabled_ = true;
    uint32_t pagesUploaded_ = 0;
    double nextPageRetryAt_ = 0;  // seconds on the retry clock
};

}  // namespace engine
