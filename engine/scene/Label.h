#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Mat4.h"
#include "engine/foundation/Retained.h"
#include "engine/foundation/Vector.h"
#include "engine/platform/FontDefinition.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/LabelLayout.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/TTFConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class GLProgram;
class Sprite;
class Texture2D;

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

// The engine's text node: a UTF-8 string in a TrueType, bitmap, character-map or system font.
// Atlas fonts draw one quad per letter from batch nodes, one per atlas page; a system font is
// rendered whole into one texture. Content is rebuilt lazily at the next visit, size query or
// letter request. Main thread only.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    using Overflow = LabelOverflow;
    using LetterInfo = LabelLetterInfo;

    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);

    // ---- font sources: false (the label unchanged) when the font yields no atlas
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return ttfConfig_; }
    // imageOffset in pixels; a font size of 0 takes the description's own.
    virtual bool setBMFontFilePath(const std::string& file, const Vec2& imageOffset = Vec2(),
                                   float fontSize = 0);
    virtual bool setCharMapFile(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap);
    virtual bool setCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                   int startCharMap);
    virtual bool setCharMapPlist(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return systemFont_; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return systemFontSize_; }
    virtual void requestSystemFontRefresh() { systemFontDirty_ = true; }
    LabelType getLabelType() const { return currentLabelType_; }

    // ---- text and geometry
    void setString(const std::string& text) override;
    const std::string& getString() const override { return utf8Text_; }
    int getStringLength();
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return labelDimensions_; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return layout_.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return layout_.vAlignment; }
    void setLineHeight(float height);
    float getLineHeight() const;
    int getStringNumLines();
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    std::string getDescription() const override;

    // ---- colour, blending and effects
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK,
                              const Size& offset = Size(2, -2), int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableBold();
    void enableUnderline();
    virtual void disableAllEffects() { disableEffect(LabelEffect::ALL); }
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return currentLabelEffect_; }
    const Color4F& getEffectColor() const { return effectColorF_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blendFunc) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return isOpacityModifyRGB_; }
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setGlobalZOrder(float globalZOrder) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // The GL program an effect asks for: null when the program stays as it is.
    static const char* programNameFor(LabelEffect effect, bool distanceField, bool a8Shader,
                                      bool shadowEnabled);

    // ---- system-font text
    virtual void setFontDefinition(const FontDefinition& definition);
    FontDefinition getFontDefinition() const;

    // ---- letters: a sprite per character that can be moved, faded or hidden
    virtual Sprite* getLetter(int letterIndex);
    const std::vector<LetterInfo>& getLetterInfos() const { return layout_.letters; }

    // ---- atlas and layout internals (reachable for the effects, letters and tests)
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false,
                              bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return fontAtlas_; }
    virtual void updateContent();
    bool isContentDirty() const { return contentDirty_; }
    const LabelLayout& getLayout() const { return layout_; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return batchNodes_; }
    Sprite* getTextSprite() const { return textSprite_; }
    Sprite* getShadowSprite() const { return shadowNode_; }
    DrawNode* getUnderlineNode() const { return underlineNode_; }
    float getAdditionalKerning() const { return layout_.additionalKerning; }
    Overflow getOverflow() const { return layout_.overflow; }
    // SHRINK fits the text by lowering the font size; RESIZE_HEIGHT lets the height follow it.
    void setOverflow(Overflow overflow);
    float getRenderingFontSize() const;

    // ---- node
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    ~Label() override;

    void updateColor() override;
    virtual bool alignText();
    virtual void updateShaderProgram();
    void reset();
    bool setTTFConfigInternal(const TTFConfig& config);
    // Switches to a character-map atlas; false (nothing changed) without one.
    bool useCharMapAtlas(FontAtlas* atlas);
    void setRenderingFontSize(float size);
    void restoreFontSize();
    float updateBMFontScale();
    void computeHorizontalKernings(const std::u32string& text);
    bool updateQuads();
    // Whether a glyph of the text lies on an atlas page that has no batch node (GL refused it).
    bool lacksGlyphPage() const;
    // Laid out while a page of its glyphs was missing: marks the content dirty once the atlas
    // has uploaded a page since.
    void retryGlyphPage();
    // Whether an update begun after the one numbered `serial` ran since.
    bool overtaken(unsigned serial) const { return updateSerial_ != serial; }
    void shrinkLabelToContentSize(bool (Label::*predicate)() const);
    bool isVerticalClamp() const { return layout_.isVerticalClamp(); }
    bool isHorizontalClamp() const { return layout_.isHorizontalClamp(); }
    void updateLetterSprites();
    // 0 for a bitmap font of size 0, its scale for a sized one, else 1.
    float letterScale() const;
    // Centre of the scaled glyph of letter i, in the label's space.
    Vec2 letterCentre(int letterIndex, float width, float height) const;

    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawShadowWithoutBlur(GLProgram* program, const Color4F& color);
    void drawAtlasPages();
    void updateLettersTransform();
    void drawTextDecoration();
    void createSpriteForSystemFont(const FontDefinition& definition);
    void createShadowSpriteForSystemFont(const FontDefinition& definition);
    void releaseTextSprites();
    void releaseBatchNodes();
    void forgetLetters();
    void onPurgeFontAtlas(FontAtlas* atlas);
    void onResetFontAtlas(FontAtlas* atlas);

    LabelType currentLabelType_ = LabelType::STRING_TEXTURE;
    bool contentDirty_ = false;
    // Counts the updates begun. The update calls out (the size hook, the exit of a letter's
    // children) and a hook may update the label again: an update that sees the count moved on
    // after a call out stops there, since the nested one laid out the label's latest state and
    // what the outer one holds in hand is stale.
    unsigned updateSerial_ = 0;
    bool awaitingGlyphPage_ = false;     // the last layout lacked a refused glyph page
    uint32_t pagesUploadedAtLayout_ = 0; // the atlas's uploaded pages at that layout
    std::u32string utf32Text_;
    std::string utf8Text_;
    std::string bmFontPath_;
    TTFConfig ttfConfig_;
    float outlineSize_ = 0;
    bool systemFontDirty_ = false;
    std::string systemFont_ = "Helvetica";
    float systemFontSize_ = 12;
    // Held from the moment they are made: the size hook the text sprite's size is given to
    // may update the label again and replace them.
    Retained<Sprite> textSprite_;              // system fonts only
    Retained<Sprite> shadowNode_;              // system fonts only
    FontAtlas* fontAtlas_ = nullptr;           // retained
    Vector<SpriteBatchNode*> batchNodes_;      // entry i draws atlas page i; not children
    Retained<Sprite> reusedLetter_;            // computes every letter's quad
    LabelLayout layout_;
    std::unique_ptr<int[]> horizontalKernings_;  // owned; one per character
    Size labelDimensions_;
    float bmFontSize_ = -1;
    float fontSizeToRestore_ = 0;

    LabelEffect currentLabelEffect_ = LabelEffect::NORMAL;
    Color4F effectColorF_ = Color4F::BLACK;
    Color4B textColor_ = Color4B::WHITE;
    Color4F textColorF_ = Color4F::WHITE;
    QuadCommand quadCommand_;
    CustomCommand customCommand_;
    Mat4 shadowTransform_;
    GLint uniformEffectColor_ = -1;
    GLint uniformEffectType_ = -1;
    GLint uniformTextColor_ = -1;
    bool useDistanceField_ = false;
    bool useA8Shader_ = false;
    bool shadowDirty_ = false;
    bool shadowEnabled_ = false;
    Size shadowOffset_;
    Color4F shadowColor4F_ = Color4F(0, 0, 0, 0);
    Color3B shadowColor3B_ = Color3B::BLACK;
    uint8_t shadowOpacity_ = 0;
    float shadowBlurRadius_ = 0;
    bool blendFuncDirty_ = false;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool insideBounds_ = true;
    bool isOpacityModifyRGB_ = false;
    std::map<int, Sprite*> letters_;               // weak: also children of the label
    EventListenerCustom* purgeTextureListener_ = nullptr;  // weak: the dispatcher holds it
    EventListenerCustom* resetTextureListener_ = nullptr;  // weak: the dispatcher holds it
    bool boldEnabled_ = false;
    DrawNode* underlineNode_ = nullptr;            // weak: a child of the label
    bool strikethroughEnabled_ = false;
};

}  // namespace engine
