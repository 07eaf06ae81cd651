/*
 * Lays out and draws text from one of four sources: a TrueType font atlas, a bitmap-font file, a
 * character map, or a system font rendered into a sprite texture. Setters only record the change
 * and set contentDirty_ or systemFontDirty_. The real work runs lazily in updateContent, which
 * visit, getContentSize and getStringNumLines call when a flag is set. For atlas fonts, alignText
 * gives each atlas page a SpriteBatchNode, wraps the text through layout_, may shrink the font,
 * then writes one quad per letter through the single reusedLetter_ sprite. updateSerial_ lets a
 * layout that a hook restarts abandon the outer one. Purge and reset events from the atlas drop
 * and rebuild a TrueType label's atlas.
 */
#include "engine/scene/Label.h"

#include "engine/foundation/AffineTransform.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Font.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFNT.h"
#include "engine/scene/LabelLetter.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/TextServices.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace engine {

namespace {

// Listener priorities of the atlas purge and reset events.
constexpr int kPurgeListenerPriority = 1;
constexpr int kResetListenerPriority = 2;
// Quads a page's batch node starts with.
constexpr int kBatchNodeCapacity = 29;
// The font size a bitmap-font label falls back to when asked for none.
constexpr float kSmallestBMFontSize = 0.1f;

}  // namespace

// Nothing is rendered here. The name and size mark the system font dirty, and the dimensions and
// text mark the content dirty, so the first visit or size query lays the label out. Returns an
// autoreleased label, or null when allocation fails.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // With nothrow, a failed allocation yields null rather than throwing.
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr) return nullptr;
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // reset runs before the alignments are stored because it replaces layout_ with a default
    // LabelLayout, which would wipe them.
    reset();
    layout_.hAlignment = hAlignment;
    layout_.vAlignment = vAlignment;

    // The handlers capture this; the destructor removes both listeners so no later event reaches a
    // destroyed label.
    purgeTextureListener_ =
        EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
            onPurgeFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
        });
    resetTextureListener_ =
        EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
            onResetFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
        });
    // Without a dispatcher the listeners are created but never registered, and the label then
    // never reacts to atlas purges or resets.
    if (EventDispatcher* dispatcher = getEventDispatcher()) {
        dispatcher->addEventListenerWithFixedPriority(purgeTextureListener_,
                                                      kPurgeListenerPriority);
        dispatcher->addEventListenerWithFixedPriority(resetTextureListener_,
                                                      kResetListenerPriority);
    }
}

Label::~Label()
{
    horizontalKernings_.reset();
    // Letters are unhooked and children removed before the batch nodes go, so no letter is left
    // pointing into a freed texture atlas. The atlas is released last, through the cache.
    if (fontAtlas_ != nullptr) {
        forgetLetters();
        Node::removeAllChildrenWithCleanup(true);
        reusedLetter_ = nullptr;
        releaseBatchNodes();
        FontAtlasCache::releaseFontAtlas(fontAtlas_);
        fontAtlas_ = nullptr;
    }
    if (EventDispatcher* dispatcher = getEventDispatcher()) {
        dispatcher->removeEventListener(purgeTextureListener_);
        dispatcher->removeEventListener(resetTextureListener_);
    }
    // Runs whether or not an atlas was held, because a system-font label has sprites but no atlas.
    releaseTextSprites();
}

void Label::releaseTextSprites()
{
    // Called at the start of every updateContent, so a stale system-font texture never shows
    // beside freshly built atlas quads.
    textSprite_ = nullptr;
    shadowNode_ = nullptr;
}

void Label::releaseBatchNodes()
{
    // The letters and the reused letter point into these atlases without holding them.
    for (auto& entry : letters_) entry.second->setTextureAtlas(nullptr);
    if (reusedLetter_ != nullptr) reusedLetter_->setBatchNode(nullptr);
    // Cleared only after the letters and the reused letter have been detached above.
    batchNodes_.clear();
}

void Label::forgetLetters()
{
    // A caller may still hold a letter; once it leaves the label it writes into no atlas.
    for (auto& entry : letters_) entry.second->setTextureAtlas(nullptr);
    letters_.clear();
}

// Returns the label to a system-font label in Helvetica 12 with no text, no atlas and no effects.
// Children and letters are dropped before the atlas reference is released.
void Label::reset()
{
    releaseTextSprites();
    forgetLetters();
    Node::removeAllChildrenWithCleanup(true);
    underlineNode_ = nullptr;
    reusedLetter_ = nullptr;
    releaseBatchNodes();
    layout_.letters.clear();
    // Balances the retain taken in setFontAtlas.
    if (fontAtlas_ != nullptr) FontAtlasCache::releaseFontAtlas(fontAtlas_);
    fontAtlas_ = nullptr;

    currentLabelType_ = LabelType::STRING_TEXTURE;
    contentDirty_ = false;
    utf32Text_.clear();
    utf8Text_.clear();
    bmFontPath_.clear();
    ttfConfig_ = TTFConfig();
    outlineSize_ = 0;
    systemFontDirty_ = false;
    systemFont_ = "Helvetica";
    systemFontSize_ = 12;
    horizontalKernings_.reset();

    // This also resets the alignments, so the constructor sets them again after calling reset.
    layout_ = LabelLayout();
    labelDimensions_ = Size();
    // A negative size means "not set". letterScale gives 0 only for a size near zero, so -1 still
    // draws letters at scale 1.
    bmFontSize_ = -1;
    fontSizeToRestore_ = 0;

    currentLabelEffect_ = LabelEffect::NORMAL;
    effectColorF_ = Color4F::BLACK;
    textColor_ = Color4B::WHITE;
    textColorF_ = Color4F::WHITE;
    shadowTransform_ = Mat4::IDENTITY;
    uniformEffectColor_ = -1;
    uniformEffectType_ = -1;
    uniformTextColor_ = -1;
    useDistanceField_ = false;
    useA8Shader_ = false;
    shadowDirty_ = false;
    shadowEnabled_ = false;
    shadowOffset_ = Size();
    shadowColor4F_ = Color4F(0, 0, 0, 0);
    shadowColor3B_ = Color3B::BLACK;
    shadowOpacity_ = 0;
    shadowBlurRadius_ = 0;
    blendFuncDirty_ = false;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    insideBounds_ = true;
    isOpacityModifyRGB_ = false;
    boldEnabled_ = false;
    strikethroughEnabled_ = false;

    // Applied after the fields above so the displayed colour starts as white.
    setColor(Color3B::WHITE);
    setRotationSkewX(0);
}

// ---- font sources

bool Label::setTTFConfig(const TTFConfig& config)
{
    // The restore size is set before the atlas lookup and put back if the lookup fails, so a later
    // un-shrink returns to the last size that actually loaded.
    const float previousRestore = fontSizeToRestore_;
    fontSizeToRestore_ = config.fontSize;
    if (setTTFConfigInternal(config)) return true;
    fontSizeToRestore_ = previousRestore;
    return false;
}

// Unlike setTTFConfig, this leaves fontSizeToRestore_ alone, so restoreFontSize and shrinking can
// change the live size without losing the size to restore.
bool Label::setTTFConfigInternal(const TTFConfig& config)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (atlas == nullptr) {
        log("Label::setTTFConfig: no font atlas for %s; the label keeps its font",
            config.fontFilePath.c_str());
        return false;
    }
    // The type must be TTF before setFontAtlas runs; otherwise setFontAtlas would reset the effect
    // and shader itself.
    currentLabelType_ = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    ttfConfig_ = config;
    // An outline and a distance field are not used together: an outline turns the distance field
    // and the A8 shader off.
    if (ttfConfig_.outlineSize > 0) {
        ttfConfig_.distanceFieldEnabled = false;
        useDistanceField_ = false;
        useA8Shader_ = false;
        currentLabelEffect_ = LabelEffect::OUTLINE;
    } else {
        currentLabelEffect_ = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    // Italics is emulated with a 12-degree skew, and bold with enableBold.
    if (config.italics) setRotationSkewX(12);
    if (config.bold) enableBold();
    if (config.underline) enableUnderline();
    // Strikethrough reuses the underline node. The flag check stops a second enableUnderline call
    // when strikethrough is already on.
    if (config.strikethrough && !strikethroughEnabled_) {
        enableUnderline();
        strikethroughEnabled_ = true;
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& file, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(file, imageOffset);
    if (atlas == nullptr) {
        log("Label::setBMFontFilePath: no font atlas for %s; the label keeps its font",
            file.c_str());
        return false;
    }
    // The cast yields null for a non-FNT font; a zero size then leaves bmFontSize_ as it was.
    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    // Three cases. A size of about 0 takes the font's declared size divided by the content scale
    // factor, so declared 32 at factor 2 gives 16. A positive size is used as given. A negative
    // size leaves bmFontSize_ unchanged.
    if (std::fabs(fontSize) < FLT_EPSILON && font != nullptr) {
        bmFontSize_ =
            static_cast<float>(font->getDeclaredFontSize()) / TextServices::getContentScaleFactor();
    } else if (fontSize > 0) {
        bmFontSize_ = fontSize;
    }
    bmFontPath_ = file;
    currentLabelType_ = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::useCharMapAtlas(FontAtlas* atlas)
{
    // A null atlas leaves the label's type and font untouched.
    if (atlas == nullptr) return false;
    currentLabelType_ = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapFile(const std::string& charMapFile, int itemWidth, int itemHeight,
                           int startCharMap)
{
    return useCharMapAtlas(
        FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return useCharMapAtlas(
        FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMapPlist(const std::string& plistFile)
{
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont == systemFont_) return;
    systemFont_ = systemFont;
    // The current atlas is not released here; updateContent releases it when it sees
    // systemFontDirty_.
    currentLabelType_ = LabelType::STRING_TEXTURE;
    systemFontDirty_ = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (systemFontSize_ == fontSize) return;
    systemFontSize_ = fontSize;
    // Also records the restore size. Shrinking ends in setRenderingFontSize, which for system
    // fonts comes back through here.
    fontSizeToRestore_ = fontSize;
    currentLabelType_ = LabelType::STRING_TEXTURE;
    systemFontDirty_ = true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // Setting the current atlas again returns early after clearing the system-font flag. A new
    // atlas is retained before the old one is released.
    if (atlas != nullptr) {
        systemFontDirty_ = false;
        if (atlas == fontAtlas_) return;
        atlas->retain();
    }
    if (fontAtlas_ != nullptr) {
        releaseBatchNodes();
        FontAtlasCache::releaseFontAtlas(fontAtlas_);
        fontAtlas_ = nullptr;
    }
    fontAtlas_ = atlas;
    layout_.atlas = atlas;
    // The one sprite that updateQuads repositions for every letter is created once and kept across
    // atlas changes. Its anchor is at the top left.
    if (reusedLetter_ == nullptr) {
        reusedLetter_ = Sprite::create();
        if (reusedLetter_ != nullptr) {
            reusedLetter_->setOpacityModifyRGB(isOpacityModifyRGB_);
            reusedLetter_->setAnchorPoint(Vec2(0, 1));
        }
    }
    if (fontAtlas_ != nullptr) {
        layout_.lineHeight = fontAtlas_->getLineHeight();
        contentDirty_ = true;
        systemFontDirty_ = false;
    }
    useDistanceField_ = distanceFieldEnabled;
    useA8Shader_ = useA8Shader;
    // For non-TTF labels this resets the effect and shader; setTTFConfigInternal does that itself
    // after this call.
    if (currentLabelType_ != LabelType::TTF) {
        currentLabelEffect_ = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// ---- text and geometry

void Label::setString(const std::string& text)
{
    // What is stored is what is shown: ill-formed sequences become U+FFFD in both.
    const std::string sanitized = labelTextSanitized(text);
    // Identical text, after sanitizing, causes no new layout.
    if (sanitized == utf8Text_) return;
    utf8Text_ = sanitized;
    contentDirty_ = true;
    // The conversion caps the length. The warning below fires only when the capped result is
    // exactly at the cap and an uncapped conversion is longer; for a cap of 100 and 150 code
    // points it logs "150 > 100".
    utf32Text_ = labelTextToUTF32(utf8Text_);
    std::u32string whole;
    if (utf32Text_.size() == static_cast<size_t>(kLabelMaxStringLength) &&
        StringUtils::UTF8ToUTF32(utf8Text_, whole) && whole.size() > utf32Text_.size()) {
        log("Error: Label text is too long %d > %d and it will be truncated!",
            static_cast<int>(whole.size()), kLabelMaxStringLength);
    }
}

// Counts code points of the stored text, not drawn glyphs, and caches the count in the layout.
int Label::getStringLength()
{
    layout_.lengthOfString = static_cast<int>(utf32Text_.length());
    return layout_.lengthOfString;
}

void Label::setDimensions(float width, float height)
{
    // With RESIZE_HEIGHT the height is always stored as 0, because the content decides it.
    if (layout_.overflow == Overflow::RESIZE_HEIGHT) height = 0;
    if (width == layout_.labelWidth && height == layout_.labelHeight) return;
    layout_.labelWidth = width;
    layout_.labelHeight = height;
    labelDimensions_ = Size(width, height);
    layout_.maxLineWidth = width;
    contentDirty_ = true;
    // Under SHRINK a new box starts again from the original font size, so a label shrunk for a
    // small box can grow in a larger one.
    if (layout_.overflow == Overflow::SHRINK && fontSizeToRestore_ > 0) restoreFontSize();
}

void Label::setOverflow(Overflow overflow)
{
    if (overflow == layout_.overflow) return;
    const bool wasShrinking = layout_.overflow == Overflow::SHRINK;
    layout_.overflow = overflow;
    if (overflow == Overflow::RESIZE_HEIGHT) {
        layout_.labelHeight = 0;
        labelDimensions_.height = 0;
    }
    // Leaving SHRINK undoes any shrinking that was done.
    if (wasShrinking && fontSizeToRestore_ > 0) restoreFontSize();
    contentDirty_ = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == layout_.hAlignment && vAlignment == layout_.vAlignment) return;
    layout_.hAlignment = hAlignment;
    layout_.vAlignment = vAlignment;
    contentDirty_ = true;
}

void Label::setLineHeight(float height)
{
    // Ignored for system-font labels, which take their line height from the rendered texture.
    if (currentLabelType_ == LabelType::STRING_TEXTURE || layout_.lineHeight == height) return;
    layout_.lineHeight = height;
    contentDirty_ = true;
}

float Label::getLineHeight() const
{
    // Returns 0 while a system-font sprite exists. Otherwise the line height is scaled by the
    // bitmap-font scale, which is 1 for other kinds.
    return textSprite_ != nullptr ? 0.0f : layout_.lineHeight * layout_.bmfontScale;
}

int Label::getStringNumLines()
{
    retryGlyphPage();
    if (contentDirty_ || systemFontDirty_) updateContent();
    return layout_.numberOfLines;
}

const Size& Label::getContentSize() const
{
    // This is a const query, yet it may retry a glyph page and lay the label out first, so the
    // size always reflects pending changes.
    const_cast<Label*>(this)->retryGlyphPage();
    if (systemFontDirty_ || contentDirty_) const_cast<Label*>(this)->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    const Size& size = getContentSize();
    // Built from the content size at the origin, then mapped into parent space.
    return RectApplyAffineTransform(Rect(0, 0, size.width, size.height),
                                    getNodeToParentAffineTransform());
}

std::string Label::getDescription() const
{
    return StringUtils::format("<Label | Tag = %d, Label = >", getTag()) + utf8Text_;
}

// ---- sizes

void Label::restoreFontSize()
{
    // Bitmap fonts are reloaded with a zero image offset. TTF goes through setTTFConfigInternal,
    // so fontSizeToRestore_ stays as it is. Character maps have no size to restore.
    switch (currentLabelType_) {
    case LabelType::STRING_TEXTURE: setSystemFontSize(fontSizeToRestore_); break;
    case LabelType::BMFONT:
        setBMFontFilePath(bmFontPath_, Vec2(), fontSizeToRestore_);
        contentDirty_ = true;
        break;
    case LabelType::TTF: {
        TTFConfig config = ttfConfig_;
        config.fontSize = fontSizeToRestore_;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::CHARMAP: break;
    }
}

float Label::getRenderingFontSize() const
{
    switch (currentLabelType_) {
    case LabelType::TTF: return ttfConfig_.fontSize;
    case LabelType::STRING_TEXTURE: return systemFontSize_;
    case LabelType::BMFONT: return bmFontSize_;
    case LabelType::CHARMAP:
        // A character map has no font size, so its scaled line height stands in for one.
        return textSprite_ != nullptr ? 0.0f : layout_.lineHeight * layout_.bmfontScale;
    }
    return 0;
}

void Label::setRenderingFontSize(float size)
{
    switch (currentLabelType_) {
    case LabelType::STRING_TEXTURE: setSystemFontSize(size); break;
    case LabelType::BMFONT: {
        // A size near zero becomes kSmallestBMFontSize. That case returns without laying out and
        // leaves the work to the next dirty check; every other case lays out right away.
        const bool tiny = std::fabs(size) < FLT_EPSILON;
        setBMFontFilePath(bmFontPath_, Vec2(), tiny ? kSmallestBMFontSize : size);
        contentDirty_ = true;
        if (tiny) return;
        break;
    }
    case LabelType::TTF: {
        TTFConfig config = ttfConfig_;
        config.fontSize = size;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::CHARMAP: break;
    }
    updateContent();
}

// The scale is bmFontSize_ times the content scale factor, divided by the font's declared size.
// For example, size 16 at factor 2 with declared 32 gives 1.0. It stays 1 for non-bitmap labels or
// a declared size of 0.
float Label::updateBMFontScale()
{
    float scale = 1.0f;
    if (currentLabelType_ == LabelType::BMFONT && fontAtlas_ != nullptr) {
        auto* font = dynamic_cast<FontFNT*>(fontAtlas_->getFont());
        const int declared = font != nullptr ? font->getDeclaredFontSize() : 0;
        if (declared != 0) {
            scale = bmFontSize_ * TextServices::getContentScaleFactor() /
                    static_cast<float>(declared);
        }
    }
    layout_.bmfontScale = scale;
    return scale;
}

// Only a bitmap font with a positive size uses its own scale. Otherwise letters are drawn at 1,
// except that a bitmap size near zero hides them with scale 0.
float Label::letterScale() const
{
    if (currentLabelType_ == LabelType::BMFONT && bmFontSize_ > 0) return layout_.bmfontScale;
    return std::fabs(bmFontSize_) < FLT_EPSILON ? 0.0f : 1.0f;
}

Vec2 Label::letterCentre(int letterIndex, float width, float height) const
{
    // Precondition: letterIndex must be a valid index into layout_.letters. A line index with no
    // alignment offset adds 0.
    const LetterInfo& info = layout_.letters[static_cast<size_t>(letterIndex)];
    const int line = info.lineIndex;
    const float lineOffset =
        line >= 0 && static_cast<size_t>(line) < layout_.lineOffsetsX.size()
            ? layout_.lineOffsetsX[static_cast<size_t>(line)]
            : 0.0f;
    // Centre of the letter box. x moves right by half the scaled width plus the line's offset; y
    // moves down by half the scaled height from the top-left position.
    return Vec2(info.positionX + layout_.bmfontScale * width / 2 + lineOffset,
                layout_.letterOffsetY + info.positionY - layout_.bmfontScale * height / 2);
}

// ---- content

void Label::computeHorizontalKernings(const std::u32string& text)
{
    // The kerning array is owned by horizontalKernings_. layout_ holds only its raw pointer, which
    // is valid until the next call here or until reset.
    horizontalKernings_.reset();
    if (fontAtlas_ != nullptr && fontAtlas_->getFont() != nullptr) {
        int count = 0;
        horizontalKernings_ = fontAtlas_->getFont()->getHorizontalKerningForTextUTF32(text, count);
    }
    layout_.kernings = horizontalKernings_.get();
}

void Label::updateContent()
{
    // Nested updates, started by hooks such as setContentSize, bump the serial. overtaken(serial)
    // then tells this update to stop, because a newer one has already done the work.
    const unsigned serial = ++updateSerial_;
    // Clean from the start: a change a hook makes while the update runs marks the label again
    // and is laid out next time, not taken for done when this update ends.
    contentDirty_ = false;
    // A pending system font replaces any atlas: batch nodes, the reused letter and the atlas
    // reference are all dropped.
    if (systemFontDirty_) {
        if (fontAtlas_ != nullptr) {
            releaseBatchNodes();
            reusedLetter_ = nullptr;
            FontAtlasCache::releaseFontAtlas(fontAtlas_);
            fontAtlas_ = nullptr;
            layout_.atlas = nullptr;
        }
        systemFontDirty_ = false;
    }
    releaseTextSprites();
    awaitingGlyphPage_ = false;

    bool updateFinished = true;
    // Without an atlas the text is rendered as a system-font sprite, with its shadow drawn as a
    // second sprite.
    if (fontAtlas_ == nullptr) {
        FontDefinition definition = getFontDefinition();
        createSpriteForSystemFont(definition);
        if (overtaken(serial)) return;
        if (shadowEnabled_) createShadowSpriteForSystemFont(definition);
    } else {
        // The same conversion and cap as setString, so what is laid out is what is stored.
        utf32Text_ = labelTextToUTF32(utf8Text_);
        computeHorizontalKernings(utf32Text_);
        updateFinished = alignText();
        if (overtaken(serial)) return;
    }
    if (underlineNode_ != nullptr) drawTextDecoration();
    // alignText returns false when the quads could not be placed. The label stays dirty so the
    // next visit or size query lays it out again.
    if (!updateFinished) contentDirty_ = true;
}

bool Label::alignText()
{
    const unsigned serial = updateSerial_;
    // With no atlas or no text, the content size becomes zero and nothing is placed.
    if (fontAtlas_ == nullptr || utf32Text_.empty()) {
        setContentSize(Size());
        return true;
    }
    // This may add glyphs to the atlas and open new pages, so the page count is read only after
    // it.
    fontAtlas_->prepareLetterDefinitions(utf32Text_);

    // Only pages that have no batch node yet get one; existing nodes and their quads are kept.
    for (int page = static_cast<int>(batchNodes_.size()); page < fontAtlas_->getNumPages();
         ++page) {
        Texture2D* texture = fontAtlas_->getTexture(page);
        // Every page below the count has a texture; one that does not draws nothing.
        if (texture == nullptr) break;
        SpriteBatchNode* batchNode =
            SpriteBatchNode::createWithTexture(texture, kBatchNodeCapacity);
        if (batchNode == nullptr) break;
        // The premultiplied-alpha state and the blend function come from the newest page. This
        // overwrites any value set earlier through setBlendFunc or setOpacityModifyRGB.
        isOpacityModifyRGB_ = texture->hasPremultipliedAlpha();
        blendFunc_ = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0, 1));
        batchNode->setPosition(Vec2());
        batchNodes_.pushBack(batchNode);
    }
    // A glyph on a page GL has refused so far: the label lays itself out again once the page
    // is there (retryGlyphPage), so a passing failure does not leave it blank.
    awaitingGlyphPage_ = lacksGlyphPage();
    pagesUploadedAtLayout_ = fontAtlas_->getPagesUploaded();
    if (batchNodes_.empty()) return true;
    // With a single page, every letter lands in it, so capacity for one quad per code point avoids
    // regrowing the atlas.
    if (batchNodes_.size() == 1) {
        batchNodes_.at(0)->reserveAtlasCapacity(static_cast<int64_t>(utf32Text_.size()));
    }
    // Every letter's quad is written through this sprite, which starts on page 0; updateQuads
    // inserts it into whichever page each letter uses.
    if (reusedLetter_ != nullptr) reusedLetter_->setBatchNode(batchNodes_.at(0));

    layout_.lengthOfString = 0;
    layout_.textDesiredHeight = 0;
    layout_.lineWidths.clear();
    layout_.contentScaleFactor = TextServices::getContentScaleFactor();
    // A character map is drawn at its one size: shrinking would change nothing and lay the
    // text out again without end.
    layout_.fixedFontSize = currentLabelType_ == LabelType::CHARMAP;
    updateBMFontScale();
    // Wrapping fills line widths, letter positions and the content size in layout_. setContentSize
    // may call back into the label, hence the overtaken check.
    layout_.wrap(utf32Text_);
    setContentSize(layout_.contentSize);
    if (overtaken(serial)) return true;
    layout_.computeAlignmentOffset();

    if (layout_.overflow == Overflow::SHRINK && !layout_.fixedFontSize &&
        getRenderingFontSize() > 0 && isVerticalClamp()) {
        // Shrinking sets the smaller font, which lays the label out again inside this update.
        shrinkLabelToContentSize(&Label::isVerticalClamp);
        if (overtaken(serial)) return true;
    }
    // When placement fails, the label shrinks until no line is clamped horizontally, and the
    // update reports that it did not finish.
    if (!updateQuads()) {
        shrinkLabelToContentSize(&Label::isHorizontalClamp);
        return false;
    }
    updateLetterSprites();
    if (overtaken(serial)) return true;
    updateColor();
    return true;
}

void Label::retryGlyphPage()
{
    // Acts only after a layout that lacked a page, and only when no other change is already
    // pending.
    if (!awaitingGlyphPage_ || contentDirty_ || fontAtlas_ == nullptr) return;
    // The atlas tries the page at its own pace; only a page that arrived (by this label's try
    // or another's) is worth a new layout.
    fontAtlas_->retryRefusedPages();
    if (fontAtlas_->getPagesUploaded() != pagesUploadedAtLayout_) contentDirty_ = true;
}

bool Label::lacksGlyphPage() const
{
    // Only TrueType pages are uploaded as glyphs arrive; the other kinds load theirs whole.
    if (currentLabelType_ != LabelType::TTF) return false;
    FontLetterDefinition definition;
    for (char32_t letter : utf32Text_) {
        // Zero-width letters, such as spaces, need no page and are skipped.
        if (fontAtlas_->getLetterDefinition(letter, definition) && definition.width > 0 &&
            definition.textureID >= static_cast<int>(batchNodes_.size())) {
            return true;
        }
    }
    return false;
}

bool Label::updateQuads()
{
    // Every quad is rebuilt on each layout, so the page atlases hold exactly the current letters.
    for (SpriteBatchNode* batchNode : batchNodes_) batchNode->getTextureAtlas()->removeAllQuads();
    const float scale = letterScale();
    // For each letter, the callback moves the reused sprite to the letter's rect and position,
    // appends its quad to that page's atlas and returns the quad's index. It returns -1 when the
    // page has no batch node or there is no reused sprite.
    return layout_.placeQuads([&](int /*letterIndex*/, int page, const Rect& rect,
                                  const Vec2& position) -> int {
        if (reusedLetter_ == nullptr || page < 0 ||
            page >= static_cast<int>(batchNodes_.size())) {
            return -1;
        }
        SpriteBatchNode* batchNode = batchNodes_.at(page);
        reusedLetter_->setTextureRect(rect, false, rect.size);
        reusedLetter_->setPosition(position);
        const int index = static_cast<int>(batchNode->getTextureAtlas()->getTotalQuads());
        reusedLetter_->setScale(scale);
        batchNode->insertSpriteQuad(reusedLetter_, index);
        return index;
    });
}

// Lowers the font 1 point per step until the predicate stops clamping. Starting at 20 and clamping
// through 19 and 18 gives 3 steps and a final size of 17. A step that would reach 0 or less still
// counts, so size 2 ends at 0.
void Label::shrinkLabelToContentSize(bool (Label::*predicate)() const)
{
    const unsigned serial = updateSerial_;
    const float fontSize = getRenderingFontSize();
    const float originalLineHeight = layout_.lineHeight;
    // The atlas is scaled on a working copy of its definitions and put back afterwards, and
    // around the size hook too: other labels share the atlas, and the hook may lay one out.
    const auto backup = fontAtlas_->getLetterDefinitions();
    int steps = 0;
    while ((this->*predicate)()) {
        const float next = fontSize - static_cast<float>(steps + 1);
        if (next <= 0) {
            steps += 1;
            break;
        }
        // Each try scales the saved definitions afresh, so the ratios never compound: 19/20, then
        // 18/20, not 19/20 times 18/19.
        fontAtlas_->setLetterDefinitions(backup);
        const float ratio = next / fontSize;
        fontAtlas_->scaleFontLetterDefinition(ratio);
        layout_.lineHeight = originalLineHeight * ratio;
        layout_.wrap(utf32Text_);
        fontAtlas_->setLetterDefinitions(backup);
        setContentSize(layout_.contentSize);
        if (overtaken(serial)) return;
        // Scaled again after the hook so the alignment offsets are computed from the same shrunk
        // glyphs that the wrap used.
        fontAtlas_->scaleFontLetterDefinition(ratio);
        layout_.computeAlignmentOffset();
        steps += 1;
    }
    layout_.lineHeight = originalLineHeight;
    fontAtlas_->setLetterDefinitions(backup);
    // The chosen size is set for real here, and that lays the label out again through
    // setRenderingFontSize.
    if (steps > 0 && fontSize - static_cast<float>(steps) >= 0) {
        setRenderingFontSize(fontSize - static_cast<float>(steps));
    }
}

void Label::updateColor()
{
    if (batchNodes_.empty()) return;
    // For premultiplied textures the RGB is scaled by the opacity; the alpha is the displayed
    // opacity in both cases.
    const Color4B color(
        isOpacityModifyRGB_ ? scaledByOpacity(displayedColor_, displayedOpacity_) : displayedColor_,
        displayedOpacity_);
    for (SpriteBatchNode* batchNode : batchNodes_) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const int64_t count = atlas->getTotalQuads();
        for (int64_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
            // Each changed quad is written back to its atlas by index.
            atlas->updateQuad(&quads[i], i);
        }
    }
}

void Label::setTextColor(const Color4B& color)
{
    // Only system-font labels need a new layout, because the colour is baked into their texture.
    // Other kinds just store the colour.
    if (currentLabelType_ == LabelType::STRING_TEXTURE && textColor_ != color) {
        contentDirty_ = true;
    }
    textColor_ = color;
    textColorF_ = Color4F(colorByteToFloat(color.r), colorByteToFloat(color.g),
                          colorByteToFloat(color.b), colorByteToFloat(color.a));
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    blendFunc_ = blendFunc;
    // A live system-font sprite and its shadow take the blend function at once.
    blendFuncDirty_ = true;
    if (textSprite_ != nullptr) {
        textSprite_->setBlendFunc(blendFunc);
        if (shadowNode_ != nullptr) shadowNode_->setBlendFunc(blendFunc);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    if (isOpacityModifyRGB == isOpacityModifyRGB_) return;
    isOpacityModifyRGB_ = isOpacityModifyRGB;
    // The quads are recoloured at once, since premultiplied colours depend on this flag.
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    const Color3B before = displayedColor_;
    Node::updateDisplayedColor(parentColor);
    if (textSprite_ != nullptr) {
        textSprite_->updateDisplayedColor(displayedColor_);
        if (shadowNode_ != nullptr) shadowNode_->updateDisplayedColor(displayedColor_);
    }
    // The underline is drawn in the displayed colour, so it is redrawn only when that colour
    // actually changed.
    if (underlineNode_ != nullptr && !(before == displayedColor_)) contentDirty_ = true;
    for (auto& entry : letters_) entry.second->updateDisplayedColor(displayedColor_);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    Node::updateDisplayedOpacity(parentOpacity);
    if (textSprite_ != nullptr) {
        textSprite_->updateDisplayedOpacity(displayedOpacity_);
        if (shadowNode_ != nullptr) shadowNode_->updateDisplayedOpacity(displayedOpacity_);
    }
    for (auto& entry : letters_) entry.second->updateDisplayedOpacity(displayedOpacity_);
}

void Label::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    // The shadow sprite exists only alongside the text sprite, so both are updated under the same
    // check.
    if (textSprite_ != nullptr) {
        textSprite_->setGlobalZOrder(globalZOrder);
        if (shadowNode_ != nullptr) shadowNode_->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (textSprite_ != nullptr) {
        textSprite_->setCameraMask(mask, applyChildren);
        if (shadowNode_ != nullptr) shadowNode_->setCameraMask(mask, applyChildren);
    }
}

// ---- children and letters

void Label::removeChild(Node* child, bool cleanup)
{
    // A removed letter is unhooked from its atlas and dropped from letters_, so it writes no more
    // quads and is not handed out again.
    for (auto it = letters_.begin(); it != letters_.end(); ++it) {
        if (it->second == child) {
            it->second->setTextureAtlas(nullptr);
            letters_.erase(it);
            break;
        }
    }
    if (child == underlineNode_) underlineNode_ = nullptr;
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    forgetLetters();
    Node::removeAllChildrenWithCleanup(cleanup);
    underlineNode_ = nullptr;
}

// ---- atlas purge and reset

void Label::onPurgeFontAtlas(FontAtlas* atlas)
{
    // Only a TrueType label built on the purged atlas reacts.
    if (fontAtlas_ == nullptr || currentLabelType_ != LabelType::TTF || atlas != fontAtlas_) {
        return;
    }
    // Letters lose their texture and batch nodes before the atlas reference is released.
    // fontAtlas_ still points at the atlas, and the reset handler then clears it without releasing
    // it again.
    for (auto& entry : letters_) entry.second->setTexture(nullptr);
    releaseBatchNodes();
    FontAtlasCache::releaseFontAtlas(fontAtlas_);
}

void Label::onResetFontAtlas(FontAtlas* atlas)
{
    if (fontAtlas_ == nullptr || currentLabelType_ != LabelType::TTF || atlas != fontAtlas_) {
        return;
    }
    // Released by the purge event already.
    fontAtlas_ = nullptr;
    layout_.atlas = nullptr;
    // Saved because loading the new atlas overwrites the line height. A line height that differs
    // from the new atlas's value is put back, and the content is marked dirty.
    const float lineHeight = layout_.lineHeight;
    setTTFConfig(ttfConfig_);
    if (currentLabelType_ != LabelType::STRING_TEXTURE && layout_.lineHeight != lineHeight) {
        layout_.lineHeight = lineHeight;
        contentDirty_ = true;
    }
    // The indices are copied first because getLetter may change letters_ while it is walked.
    // Re-fetching each index points the existing letters at the new atlas.
    std::vector<int> indices;
    for (const auto& entry : letters_) indices.push_back(entry.first);
    for (int index : indices) getLetter(index);
}

// ---- visiting

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible label, or one with no text and no children, costs nothing.
    if (!visible_ || (utf8Text_.empty() && children_.empty())) return;
    retryGlyphPage();
    if (systemFontDirty_ || contentDirty_) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!utf8Text_.empty() && shadowEnabled_ &&
        (shadowDirty_ || (flags & FLAGS_DIRTY_MASK) != 0)) {
        // The shadow's transform is the node's own transform moved by the shadow offset. The
        // position is shifted, the transform taken, and then both are put back so the node itself
        // does not move.
        const Vec2 position = position_;
        position_.x += shadowOffset_.width;
        position_.y += shadowOffset_.height;
        markTransformDirty();
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &shadowTransform_);
        position_ = position;
        markTransformDirty();
        getNodeToParentTransform();
        shadowDirty_ = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // With no children, no sprite and no camera that sees the label, there is nothing to draw.
    if (children_.empty() && textSprite_ == nullptr && !visibleByCamera) return;

    director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);
    if (children_.empty()) {
        drawSelf(visibleByCamera, renderer, flags);
    } else {
        sortAllChildren();
        std::ptrdiff_t i = 0;
        // Children with negative local z are drawn before the label and the rest after it;
        // sortAllChildren orders them first.
        for (; i < children_.size(); ++i) {
            Node* child = children_.at(i);
            if (child->getLocalZOrder() >= 0) break;
            child->visit(renderer, modelViewTransform_, flags);
        }
        drawSelf(visibleByCamera, renderer, flags);
        for (; i < children_.size(); ++i) children_.at(i)->visit(renderer, modelViewTransform_, flags);
    }
    director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags)
{
    if (textSprite_ != nullptr) {
        // The shadow is visited first so it is drawn behind the text.
        if (shadowNode_ != nullptr) shadowNode_->visit(renderer, modelViewTransform_, flags);
        textSprite_->visit(renderer, modelViewTransform_, flags);
    } else if (visibleByCamera && !utf8Text_.empty()) {
        draw(renderer, modelViewTransform_, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (batchNodes_.empty() || layout_.lengthOfString < 1 || renderer == nullptr) return;

    // Labels whose quads fall outside the view are skipped before any command is queued.
    updateInsideBounds(renderer, transform, flags, &insideBounds_);
    if (!insideBounds_) return;

    // Unshadowed bitmap and character-map labels are drawn as one quad command over page 0's
    // quads, after each letter sprite updates its own quad. Every other case draws later through
    // onDraw.
    if (!shadowEnabled_ &&
        (currentLabelType_ == LabelType::BMFONT || currentLabelType_ == LabelType::CHARMAP)) {
        updateLettersTransform();
        TextureAtlas* atlas = batchNodes_.at(0)->getTextureAtlas();
        quadCommand_.init(getGlobalZOrder(), atlas->getTexture(), getGLProgramState(), blendFunc_,
                          atlas->getQuads(), static_cast<int>(atlas->getTotalQuads()), transform,
                          flags);
        renderer->addCommand(&quadCommand_);
    } else {
        customCommand_.init(getGlobalZOrder(), transform, flags);
        const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
        // The renderer runs this after draw returns, so the transform is captured by value.
        customCommand_.func = [this, transform, transformUpdated]() {
            onDraw(transform, transformUpdated);
        };
        renderer->addCommand(&customCommand_);
    }
}

void Label::updateLettersTransform()
{
    // Each letter sprite writes its current position into its quad before the quads are submitted.
    for (auto& entry : letters_) entry.second->updateTransform();
}

}  // namespace engine
