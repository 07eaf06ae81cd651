/*
 * Makes bitmap-font objects from a parsed .fnt description whose page image must load, retains
 * that description for the font's lifetime, and turns its glyph records into letter definitions on
 * a single-texture atlas. Kerning comes from the description's pair table.
 */
#include "engine/scene/FontFNT.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/TextServices.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace engine {

namespace {

// Atlas definitions are keyed by 16-bit codes; higher ids cannot be drawn.
constexpr int kFirstUndrawableId = 65536;

}  // namespace

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
    if (configuration == nullptr) return nullptr;
    // The page image is loaded here only to fail early; createFontAtlas asks for it again and
    // takes the texture then.
    if (TextServices::addImage(configuration->getAtlasName()) == nullptr) {
        log("FontFNT::create: cannot load the page image %s of %s",
            configuration->getAtlasName().c_str(), fntFile.c_str());
        return nullptr;
    }
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (font == nullptr) return nullptr;
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData()
{
    FNTConfigPurgeCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : configuration_(configuration),
      imageOffset_(imageOffset / TextServices::getContentScaleFactor()),
      fontSize_(static_cast<float>(configuration->getFontSize()))
{
    // The loader's cache may drop the description on purge; this retain, paired with the
    // destructor's release, keeps it alive while the font exists.
    configuration_->retain();
}

FontFNT::~FontFNT()
{
    configuration_->release();
}

int FontFNT::getDeclaredFontSize() const
{
    return configuration_->getFontSize();
}

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF32(const std::u32string& text,
                                                                 int& outCount) const
{
    outCount = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    // Entry i + 1 is the kerning between characters i and i + 1 and the first is 0, so "AV" gives
    // {0, kerning(A, V)}.
    std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]);
    if (kernings == nullptr) return nullptr;
    kernings[0] = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        kernings[i + 1] = configuration_->getKerning(text[i], text[i + 1]);
    }
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas()
{
    // A description with no glyphs, no character set or a zero line height yields no atlas at all.
    if (configuration_->getFontDefinitions().empty() ||
        configuration_->getCharacterSet().empty() || configuration_->getCommonHeight() == 0) {
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (atlas == nullptr) return nullptr;

    const float declared = static_cast<float>(configuration_->getFontSize());
    // Sizes within FLT_EPSILON count as equal and give exactly 1; otherwise, e.g. 48 against a
    // declared 32 with a common height of 40, the ratio 1.5 makes the line height 60.
    const float ratio = std::fabs(fontSize_ - declared) < FLT_EPSILON ? 1.0f : fontSize_ / declared;
    atlas->setLineHeight(ratio * static_cast<float>(configuration_->getCommonHeight()));

    const float scale = TextServices::getContentScaleFactor();
    for (const auto& entry : configuration_->getFontDefinitions()) {
        const BMFontDef& glyph = entry.second;
        // These ids are skipped outright rather than truncated, so they never collide with lower
        // codes.
        if (glyph.charID >= static_cast<uint32_t>(kFirstUndrawableId)) continue;
        FontLetterDefinition definition;
        // The rectangle is in image pixels and goes to points; the offset was already divided by
        // the content scale in the constructor, so both terms are in points.
        definition.U = glyph.rect.origin.x / scale + imageOffset_.x;
        definition.V = glyph.rect.origin.y / scale + imageOffset_.y;
        definition.width = glyph.rect.size.width / scale;
        definition.height = glyph.rect.size.height / scale;
        definition.offsetX = glyph.xOffset;
        definition.offsetY = glyph.yOffset;
        definition.textureID = 0;
        definition.validDefinition = true;
        // Offsets and advance are copied as the description gives them, unscaled.
        definition.xAdvance = glyph.xAdvance;
        atlas->addLetterDefinition(static_cast<char32_t>(glyph.charID), definition);
    }

    Texture2D* page = TextServices::addImage(configuration_->getAtlasName());
    if (page == nullptr) {
        // The atlas made above is released so a failed page load leaves nothing behind.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(page, 0);
    return atlas;
}

}  // namespace engine
