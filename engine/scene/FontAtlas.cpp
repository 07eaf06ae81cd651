/*
 * Builds and keeps the glyph pages of one font. prepareLetterDefinitions finds characters that
 * have no definition yet, maps them to the font's glyph codes, has the packer place each cell, and
 * renders each bitmap into the packer's page buffer, recording where it went. The packer calls
 * back into startPage when a page begins and into uploadRows when rows change. Each page becomes a
 * retained Texture2D in pages_. Pages that GL refused stay absent and are uploaded again, either
 * with the next rows that reach them or through retryRefusedPages on a paced clock. Only atlases
 * over a FontFreeType font get a packer; any other atlas returns false from
 * prepareLetterDefinitions.
 */
#include "engine/scene/FontAtlas.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Font.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/TextServices.h"

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>


namespace engine {

// purgeTexturesAtlas dispatches these two events in this order, the purge event first.
const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__engine_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__engine_RESET_FONTATLAS";

namespace {

constexpr int kBytesA8 = 1;
constexpr int kBytesAI88 = 2;
// This is iconv_open's failure value. Keeping it in iconv_ stops the open from being tried again,
// because the open happens only while iconv_ is null.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Process-wide: every atlas paces its retries on this one clock.
FontAtlas::SecondsClock gPageRetryClock = &steadySeconds;

}  // namespace

void FontAtlas::setPageRetryClock(SecondsClock clock)
{
    gPageRetryClock = clock != nullptr ? clock : &steadySeconds;
}

FontAtlas::FontAtlas(Font& font) : font_(&font)
{
    font_->retain();
    fontFreeType_ = dynamic_cast<FontFreeType*>(font_);
    if (fontFreeType_ != nullptr) {
        lineHeight_ = static_cast<float>(fontFreeType_->getFontMaxHeight());
        fontAscender_ = fontFreeType_->getFontAscender();
        // A distance-field font reserves twice its spread around each glyph, and other fonts
        // reserve nothing.
        glyphMargin_ = fontFreeType_->isDistanceFieldEnabled()
                           ? FontFreeType::kDistanceMapSpread * 2
                           : 0;
        reinit();
    }
}

FontAtlas::~FontAtlas()
{
    for (auto& page : pages_) {
        page.second->release();
    }
    pages_.clear();
    // Null means the converter was never opened, and kNoConverter means the open failed; only a
    // real handle is closed.
    if (iconv_ != nullptr && iconv_ != kNoConverter) iconv_close(static_cast<iconv_t>(iconv_));
    font_->release();
}

void FontAtlas::reinit()
{
    const bool outline = fontFreeType_->getOutlineSize() > 0;
    // The outline adds its size on both sides of the line. For example, an outline of 2 adds 4.
    // reset restores lineHeight_ before it calls this method.
    if (outline) lineHeight_ += 2 * fontFreeType_->getOutlineSize();
    // Outlined glyphs need two bytes per pixel (AI88) and others one (A8). Replacing the packer
    // discards its old page buffer.
    packer_.reset(new FontAtlasPacker(outline ? kBytesAI88 : kBytesA8));
    packer_->setUploadRows([this](int page, int fromRow, int rows, const uint8_t* data) {
        uploadRows(page, fromRow, rows, data);
    });
    packer_->setStartPage([this](int page, const uint8_t* data) { startPage(page, data); });
    startPage(0, packer_->getPageData());
}

void FontAtlas::startPage(int page, const uint8_t* pageData)
{
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return;
    const bool outline = packer_->getBytesPerPixel() == kBytesAI88;
    const int side = FontAtlasPacker::kPageSize;
    // Only pages after the first get explicit filter parameters; page 0 keeps the texture's
    // defaults.
    if (page > 0) {
        if (antialiasEnabled_) {
            texture->setAntiAliasTexParameters();
        } else {
            texture->setAliasTexParameters();
        }
    }
    // A page that did not reach GL is not kept: its glyphs draw nothing until it is tried
    // again (retryRefusedPages), and no row upload goes to a texture without pixels.
    if (texture->initWithData(pageData, packer_->getPageDataSize(),
                              outline ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8,
                              side, side, Size(float(side), float(side)))) {
        addTexture(texture, page);
        ++pagesUploaded_;
    } else {
        // Only a failure moves the retry time, and pagesUploaded_ counts successes only.
        nextPageRetryAt_ = gPageRetryClock() + kPageRetrySeconds;
        log("FontAtlas::startPage: page %d of %s could not be uploaded", page,
            getFontName().c_str());
    }
    // A kept page was retained by addTexture, so this release drops only the creation reference. A
    // refused texture is freed here.
    texture->release();
}

void FontAtlas::retryRefusedPages()
{
    if (packer_ == nullptr) return;
    const int current = packer_->getCurrentPage();
    bool refused = false;
    // Stops at the first missing page; pages past the packer's current one are never checked.
    for (int page = 0; page <= current && !refused; ++page) refused = getTexture(page) == nullptr;
    // nextPageRetryAt_ starts at 0, so the first refusal is retried without waiting. Later retries
    // wait kPageRetrySeconds after the last failure.
    if (!refused || gPageRetryClock() < nextPageRetryAt_) return;
    for (int page = 0; page <= current; ++page) {
        if (getTexture(page) != nullptr) continue;
        if (page == current) {
            // Everything drawn into it so far is still in the packer's buffer.
            startPage(page, packer_->getPageData());
        } else {
            // The packer has moved on and its buffer holds another page: draw the glyphs
            // placed on this one again, where their definitions say they are.
            std::unique_ptr<uint8_t[]> pixels(
                new (std::nothrow) uint8_t[packer_->getPageDataSize()]());
            // Allocation failure skips this page; a later call tries it again.
            if (pixels == nullptr) continue;
            redrawGlyphs(page, pixels.get());
            startPage(page, pixels.get());
        }
    }
}

void FontAtlas::redrawGlyphs(int page, uint8_t* pageData)
{
    std::u32string letters;
    for (const auto& entry : letterDefinitions_) {
        const FontLetterDefinition& d = entry.second;
        // Glyphs without a bitmap have width 0 and occupy no cell, so they are left out.
        if (d.validDefinition && d.textureID == page && d.width > 0) letters.push_back(entry.first);
    }
    std::map<char32_t, uint32_t> codes;
    glyphCodes(letters, codes);
    // Uses the same inset as the first render in prepareLetterDefinitions, so each glyph lands in
    // the same pixels.
    const int edgeHalf = letterEdgeExtend_ / 2;
    const float scale = TextServices::getContentScaleFactor();
    for (const auto& entry : codes) {
        const FontLetterDefinition& d = letterDefinitions_.at(entry.first);
        long width = 0, height = 0;
        Rect rect;
        int advance = 0;
        std::unique_ptr<uint8_t[]> bitmap =
            fontFreeType_->getGlyphBitmap(entry.second, width, height, rect, advance);
        if (bitmap == nullptr || width < 1 || height < 1) continue;
        // U and V are stored in points, so they are multiplied back to pixels and rounded. For
        // example, slot x 100 at scale 2 is stored as 50 and gives 100 again.
        const int x = static_cast<int>(std::lround(d.U * scale));
        const int y = static_cast<int>(std::lround(d.V * scale));
        fontFreeType_->renderCharAt(pageData, x + edgeHalf, y + edgeHalf, bitmap.get(), width,
                                    height);
    }
}

void FontAtlas::uploadRows(int page, int fromRow, int rows, const uint8_t* pageData)
{
    Texture2D* texture = getTexture(page);
    if (texture == nullptr) {
        // A page GL refused is tried again whole when new glyphs reach it: the buffer holds
        // every row drawn so far.
        startPage(page, pageData);
        return;
    }
    // Bytes per page row. With AI88 and 512-pixel pages the stride is 1024, so row 10 starts at
    // byte 10240.
    const int stride = FontAtlasPacker::kPageSize * packer_->getBytesPerPixel();
    texture->updateWithData(pageData + fromRow * stride, 0, fromRow, FontAtlasPacker::kPageSize,
                            rows);
}

void FontAtlas::addLetterDefinition(char32_t letter, const FontLetterDefinition& definition)
{
    letterDefinitions_[letter] = definition;
}

bool FontAtlas::getLetterDefinition(char32_t letter, FontLetterDefinition& out) const
{
    auto found = letterDefinitions_.find(letter);
    if (found == letterDefinitions_.end()) return false;
    out = found->second;
    // A present but invalid definition (no bitmap and zero advance) still fills out but returns
    // false.
    return out.validDefinition;
}

void FontAtlas::scaleFontLetterDefinition(float scale)
{
    for (auto& entry : letterDefinitions_) {
        FontLetterDefinition& d = entry.second;
        d.width *= scale;
        d.height *= scale;
        d.offsetX *= scale;
        d.offsetY *= scale;
        // The advance is truncated after scaling: 7 at scale 0.5 gives 3. Each call scales the
        // values already scaled.
        d.xAdvance = static_cast<int>(static_cast<float>(d.xAdvance) * scale);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    if (texture == nullptr) return;
    texture->retain();
    auto existing = pages_.find(slot);
    // The new texture is retained before the old one is released, so passing the texture already
    // in the slot does not free it.
    if (existing != pages_.end()) existing->second->release();
    pages_[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    auto found = pages_.find(slot);
    return found == pages_.end() ? nullptr : found->second;
}

void FontAtlas::conversionU32TOGB2312(const std::u32string& text, std::vector<uint32_t>& codes)
{
    // Two output bytes per character. The zero fill makes positions iconv did not write read as 0.
    std::vector<char> gb(text.size() * 2, 0);
    if (iconv_ == nullptr) iconv_ = iconv_open("GBK//TRANSLIT", "UTF-32LE");
    if (iconv_ != kNoConverter && !text.empty()) {
        std::vector<char> source(text.size() * 4);
        for (size_t i = 0; i < text.size(); ++i) {
            const uint32_t c = text[i];
            // Writes each character as four little-endian bytes, matching the UTF-32LE source
            // encoding.
            for (int b = 0; b < 4; ++b) source[i * 4 + b] = static_cast<char>((c >> (8 * b)) & 0xFF);
        }
        char* in = source.data();
        size_t inLeft = source.size();
        char* out = gb.data();
        size_t outLeft = gb.size();
        // Resets the converter's shift state before each conversion. The result of the next call
        // is not checked; whatever was written is used.
        iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
        iconv(static_cast<iconv_t>(iconv_), &in, &inLeft, &out, &outLeft);
    }
    codes.clear();
    size_t pos = 0;
    // Walks the converted bytes on the rule that characters below 0x100 produced one byte and all
    // others two. For example, "A" followed by one wide character takes byte 0 as 0x41, then
    // combines bytes 1 and 2 as high << 8 | low.
    for (char32_t c : text) {
        if (c < 0x100) {
            codes.push_back(c);
            pos += 1;
        } else if (pos + 1 < gb.size()) {
            codes.push_back((uint32_t(uint8_t(gb[pos])) << 8) | uint8_t(gb[pos + 1]));
            pos += 2;
        } else {
            // When the buffer runs out, the character gets code 0, and pos still advances.
            codes.push_back(0);
            pos += 2;
        }
    }
}

void FontAtlas::findNewCharacters(const std::u32string& text, std::map<char32_t, uint32_t>& codes)
{
    std::u32string fresh;
    if (letterDefinitions_.empty()) {
        // With no definitions yet, every character is new; the map in glyphCodes collapses
        // duplicates.
        fresh = text;
    } else {
        for (char32_t c : text) {
            if (letterDefinitions_.find(c) == letterDefinitions_.end()) fresh.push_back(c);
        }
    }
    glyphCodes(fresh, codes);
}

void FontAtlas::glyphCodes(const std::u32string& letters, std::map<char32_t, uint32_t>& codes)
{
    if (letters.empty()) return;
    // Encodings other than these two leave codes empty, so prepareLetterDefinitions returns false.
    const uint32_t encoding = fontFreeType_->getEncoding();
    if (encoding == FontFreeType::kEncodingUnicode) {
        for (char32_t c : letters) codes[c] = c;
    } else if (encoding == FontFreeType::kEncodingGB2312) {
        std::vector<uint32_t> gb;
        conversionU32TOGB2312(letters, gb);
        for (size_t i = 0; i < letters.size(); ++i) codes[letters[i]] = gb[i];
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& text)
{
    if (fontFreeType_ == nullptr || packer_ == nullptr) return false;
    // Refused pages get their chance before new glyphs are placed.
    retryRefusedPages();
    std::map<char32_t, uint32_t> codes;
    findNewCharacters(text, codes);
    if (codes.empty()) return false;

    const int marginHalf = glyphMargin_ / 2;
    const int edgeHalf = letterEdgeExtend_ / 2;
    const float scale = TextServices::getContentScaleFactor();
    // Every place and skip in the loop falls between beginBatch and finishBatch.
    packer_->beginBatch();
    for (const auto& entry : codes) {
        long width = 0, height = 0;
        Rect rect;
        int advance = 0;
        std::unique_ptr<uint8_t[]> bitmap =
            fontFreeType_->getGlyphBitmap(entry.second, width, height, rect, advance);
        FontLetterDefinition definition;
        FontAtlasPacker::Slot slot;
        // The cell holds the larger of the glyph's box and its bitmap, so the copy below
        // never leaves it.
        const int cellWidth =
            std::max(static_cast<int>(rect.size.width), static_cast<int>(width)) + glyphMargin_ +
            letterEdgeExtend_;
        const int cellHeight =
            std::max(static_cast<int>(rect.size.height), static_cast<int>(height)) +
            glyphMargin_ + letterEdgeExtend_;
        if (bitmap == nullptr || width < 1 || height < 1) {
            // A glyph without a bitmap, such as a space, counts as valid only if it advances the
            // pen.
            definition.validDefinition = advance != 0;
            definition.xAdvance = advance;
            packer_->skip();
        } else if (!packer_->place(cellWidth, cellHeight, slot)) {
            log("FontAtlas::prepareLetterDefinitions: glyph U+%04X (%ldx%ld) is larger than a page",
                static_cast<unsigned>(entry.first), width, height);
            definition.validDefinition = advance != 0;
            definition.xAdvance = advance;
        } else {
            // The bitmap is drawn inset by half the edge inside its cell, matching the offsets
            // below.
            fontFreeType_->renderCharAt(packer_->getPageData(), slot.x + edgeHalf,
                                        slot.y + edgeHalf, bitmap.get(), width, height);
            // The offsets pull the padded cell back by half the margin and half the edge so the
            // glyph lands at the font's position; offsetY adds the ascender to measure from the
            // line top.
            definition.offsetX = rect.origin.x - marginHalf - edgeHalf;
            definition.offsetY = rect.origin.y + fontAscender_ - marginHalf - edgeHalf;
            definition.validDefinition = true;
            definition.xAdvance = advance;
            definition.textureID = slot.page;
            // Positions and sizes are stored in points by dividing by the content scale;
            // redrawGlyphs reverses this.
            definition.U = slot.x / scale;
            definition.V = slot.y / scale;
            definition.width = cellWidth / scale;
            definition.height = cellHeight / scale;
        }
        // Every code gets a definition, even one that failed, so findNewCharacters does not try it
        // again.
        letterDefinitions_[entry.first] = definition;
    }
    packer_->finishBatch();
    // Returns true even if every new glyph failed to place.
    return true;
}

std::string FontAtlas::getFontName() const
{
    if (fontFreeType_ == nullptr) return std::string();
    const std::string& path = fontFreeType_->getFontName();
    size_t cut = path.find_last_of('/');
    // A backslash is used only when the path has no slash. For example, "fonts/a.ttf" gives
    // "a.ttf".
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void FontAtlas::reset()
{
    // Drops all pages and definitions, and reinit builds a fresh packer. pagesUploaded_ is not
    // reset, so it only rises.
    for (auto& page : pages_) page.second->release();
    pages_.clear();
    letterDefinitions_.clear();
    if (fontFreeType_ != nullptr) {
        lineHeight_ = static_cast<float>(fontFreeType_->getFontMaxHeight());
        reinit();
    }
}

void FontAtlas::purgeTexturesAtlas()
{
    if (fontFreeType_ == nullptr) return;
    // Listeners may drop the last outside reference while the events run; the atlas stays
    // alive until both have been delivered.
    retain();
    reset();
    TextServices::dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    TextServices::dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    release();
}

}  // namespace engine
