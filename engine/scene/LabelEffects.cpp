// Label effects, GL programs, draw passes, system-font textures and letter sprites.
#include "engine/scene/Label.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/LabelLetter.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

#include <new>

namespace engine {

namespace {

// Values of the effect-type uniform.
constexpr int kEffectText = 0;
constexpr int kEffectOutline = 1;
constexpr int kEffectShadow = 2;
// What bold adds: a shadow offset (points) and extra advance per letter (pixels).
constexpr float kBoldShadowOffsetX = 0.9f;
constexpr float kBoldKerning = 1.0f;
// Degrees of skew for italics.
constexpr float kItalicsSkew = 12.0f;
// Underlines are drawn above every other child.
constexpr int kUnderlineZOrder = 100000;
// Line thickness as a fraction of the line height.
constexpr float kDecorationThickness = 1.0f / 6.0f;

// Converts each byte channel separately with colorByteToFloat, alpha included.
Color4F toColor4F(const Color4B& color)
{
    return Color4F(colorByteToFloat(color.r), colorByteToFloat(color.g), colorByteToFloat(color.b),
                   colorByteToFloat(color.a));
}

}  // namespace

// ---- effects

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // A non-positive size is ignored, unless an outline is already the current effect. In that
    // case only its colour is updated and the stored size is overwritten.
    if (outlineSize <= 0 && currentLabelEffect_ != LabelEffect::OUTLINE) return;
    // For TTF the outline is baked into the glyphs. A new size rebuilds the atlas through
    // setTTFConfig. This branch stores the colour but does not itself set the current effect.
    if (currentLabelType_ == LabelType::TTF) {
        effectColorF_ = toColor4F(outlineColor);
        if (outlineSize > 0 && outlineSize != ttfConfig_.outlineSize) {
            TTFConfig config = ttfConfig_;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (effectColorF_ != outlineColor || static_cast<float>(outlineSize) != outlineSize_) {
        effectColorF_ = toColor4F(outlineColor);
        currentLabelEffect_ = LabelEffect::OUTLINE;
        contentDirty_ = true;
    }
    // Kept for every type. getFontDefinition turns it into a stroke only while the effect is
    // OUTLINE and the size is positive.
    outlineSize_ = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor)
{
    // Glow exists only for TTF labels; calls on other types change nothing.
    if (currentLabelType_ != LabelType::TTF) return;
    // Glow needs a distance-field atlas, so the config is switched to one. Its outline is cleared,
    // because the two are not combined here.
    if (!ttfConfig_.distanceFieldEnabled) {
        TTFConfig config = ttfConfig_;
        config.distanceFieldEnabled = true;
        config.outlineSize = 0;
        setTTFConfig(config);
        contentDirty_ = true;
    }
    // updateShaderProgram then picks the distance-field glow program. Without a distance field,
    // programNameFor yields null and the program stays as it was.
    currentLabelEffect_ = LabelEffect::GLOW;
    effectColorF_ = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    shadowDirty_ = true;
    shadowEnabled_ = true;
    shadowOffset_ = offset;
    shadowColor3B_ = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    shadowOpacity_ = shadowColor.a;

    // A system-font shadow is a second sprite. It is only made or moved here while the text sprite
    // is current; otherwise only the stored settings change.
    if (!systemFontDirty_ && !contentDirty_ && textSprite_ != nullptr) {
        const FontDefinition definition = getFontDefinition();
        if (shadowNode_ != nullptr) {
            // Compares against the previous shadow colour, which is why shadowColor4F_ is
            // overwritten only afterwards. A new colour needs a re-rendered texture; the same
            // colour only moves the sprite.
            if (shadowColor != shadowColor4F_) {
                shadowNode_ = nullptr;
                createShadowSpriteForSystemFont(definition);
            } else {
                shadowNode_->setPosition(Vec2(shadowOffset_.width, shadowOffset_.height));
            }
        } else {
            createShadowSpriteForSystemFont(definition);
        }
    }
    shadowColor4F_ = toColor4F(shadowColor);

    // Atlas-based bitmap and character-map labels move to the program with the
    // model-view-projection matrix. This matches programNameFor for a shadowed NORMAL label,
    // because the shadow pass draws with its own transform.
    if ((currentLabelType_ == LabelType::BMFONT || currentLabelType_ == LabelType::CHARMAP) &&
        fontAtlas_ != nullptr) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, fontAtlas_->getTexture(0)));
    }
}

void Label::enableBold()
{
    // Repeated calls do nothing, so the kerning below is added once.
    if (boldEnabled_) return;
    // A shadow of the text's own colour, a fraction of a point to the right.
    enableShadow(Color4B::WHITE, Size(kBoldShadowOffsetX, 0), 0);
    // System-font text gets only the shadow. Atlas text also gains one pixel of advance per
    // letter, which disableEffect(BOLD) subtracts again.
    if (currentLabelType_ != LabelType::STRING_TEXTURE) {
        layout_.additionalKerning += kBoldKerning;
        contentDirty_ = true;
    }
    boldEnabled_ = true;
}

void Label::enableUnderline()
{
    // Only one underline node exists. Strikethrough draws through the same node.
    if (underlineNode_ != nullptr) return;
    underlineNode_ = DrawNode::create();
    if (underlineNode_ == nullptr) return;
    addChild(underlineNode_, kUnderlineZOrder);
    // Marks the content dirty so the decoration gets laid out with the text.
    contentDirty_ = true;
}

void Label::disableEffect(LabelEffect effect)
{
    switch (effect) {
    // Each case acts only when its effect is on, so disabling something already off is a no-op.
    case LabelEffect::OUTLINE:
        if (currentLabelEffect_ == LabelEffect::OUTLINE) {
            // A TTF outline lives in the glyphs, so it is removed by rebuilding the atlas with an
            // outline size of 0.
            if (currentLabelType_ == LabelType::TTF) {
                TTFConfig config = ttfConfig_;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            currentLabelEffect_ = LabelEffect::NORMAL;
            contentDirty_ = true;
        }
        break;
    case LabelEffect::SHADOW:
        if (shadowEnabled_) {
            shadowEnabled_ = false;
            // With the shadow off, updateShaderProgram may return a plain label to the program
            // without the matrix.
            shadowNode_ = nullptr;
            updateShaderProgram();
        }
        break;
    case LabelEffect::GLOW:
        if (currentLabelEffect_ == LabelEffect::GLOW) {
            currentLabelEffect_ = LabelEffect::NORMAL;
            updateShaderProgram();
        }
        break;
    // Italics is only the node's X skew, so resetting the skew removes it.
    case LabelEffect::ITALICS: setRotationSkewX(0); break;
    case LabelEffect::BOLD:
        if (boldEnabled_) {
            boldEnabled_ = false;
            layout_.additionalKerning -= kBoldKerning;
            contentDirty_ = true;
            // Bold's shadow is switched off as well, including a shadow that was enabled
            // separately.
            disableEffect(LabelEffect::SHADOW);
        }
        break;
    case LabelEffect::UNDERLINE:
        if (underlineNode_ != nullptr) {
            // The field is cleared before removeChild runs, so it never names a node that is being
            // removed.
            DrawNode* node = underlineNode_;
            underlineNode_ = nullptr;
            removeChild(node, true);
        }
        break;
    case LabelEffect::STRIKETHROUGH:
        strikethroughEnabled_ = false;
        // Strikethrough shares the underline node, so turning it off also removes the underline.
        disableEffect(LabelEffect::UNDERLINE);
        break;
    case LabelEffect::ALL:
        // SHADOW goes before BOLD, so bold's own shadow disable then finds nothing to do.
        disableEffect(LabelEffect::SHADOW);
        disableEffect(LabelEffect::GLOW);
        disableEffect(LabelEffect::OUTLINE);
        disableEffect(LabelEffect::ITALICS);
        disableEffect(LabelEffect::BOLD);
        disableEffect(LabelEffect::UNDERLINE);
        disableEffect(LabelEffect::STRIKETHROUGH);
        break;
    default: break;
    }
}

// ---- programs

const char* Label::programNameFor(LabelEffect effect, bool distanceField, bool a8Shader,
                                  bool shadowEnabled)
{
    switch (effect) {
    case LabelEffect::NORMAL:
        // With a distance field, NORMAL maps to the distance-field program, and A8 maps to the
        // label program. Otherwise, a shadowed label takes the position-texture-colour program
        // with the matrix and an unshadowed one takes the variant without it.
        if (distanceField) return GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
        if (a8Shader) return GLProgram::SHADER_NAME_LABEL_NORMAL;
        return shadowEnabled ? GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR
                             : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    case LabelEffect::OUTLINE: return GLProgram::SHADER_NAME_LABEL_OUTLINE;
    case LabelEffect::GLOW:
        // Glow without a distance field maps to null, so the current program is kept.
        return distanceField ? GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW : nullptr;
    default: return nullptr;
    }
}

void Label::updateShaderProgram()
{
    const char* name =
        programNameFor(currentLabelEffect_, useDistanceField_, useA8Shader_, shadowEnabled_);
    // A null name keeps the current program and its uniform locations.
    if (name == nullptr) return;
    // Only the plain-texture program is bound to the first atlas page. The effect programs are
    // created without a texture.
    const bool plainTexture = currentLabelEffect_ == LabelEffect::NORMAL && !useDistanceField_ &&
                              !useA8Shader_;
    Texture2D* texture = plainTexture && fontAtlas_ != nullptr && fontAtlas_->getNumPages() > 0
                             ? fontAtlas_->getTexture(0)
                             : nullptr;
    GLProgramState* state = texture != nullptr
                                ? GLProgramState::getOrCreateWithGLProgramName(name, texture)
                                : GLProgramState::getOrCreateWithGLProgramName(name);
    if (state == nullptr) return;
    setGLProgramState(state);
    GLProgram* program = getGLProgram();
    if (program == nullptr) return;
    // Locations belong to the program just set, so they are looked up again after each switch.
    // Outline needs the type and colour uniforms, glow only the colour, and every program the text
    // colour.
    if (currentLabelEffect_ == LabelEffect::OUTLINE) {
        uniformEffectColor_ = program->getUniformLocation("u_effectColor");
        uniformEffectType_ = program->getUniformLocation("u_effectType");
    } else if (currentLabelEffect_ == LabelEffect::GLOW) {
        uniformEffectColor_ = program->getUniformLocation("u_effectColor");
    }
    uniformTextColor_ = program->getUniformLocation("u_textColor");
}

// ---- draw passes

void Label::drawAtlasPages()
{
    // Each batch node draws its page's quads with whatever program and uniforms the caller has
    // already set.
    for (SpriteBatchNode* batchNode : batchNodes_) batchNode->getTextureAtlas()->drawQuads();
}

// The shadow pass comes first so the text draws over it. After that, the builtins are reset to the
// label's own transform.
void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr) return;
    program->use();
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);

    if (shadowEnabled_) {
        // A bold shadow uses the text colour, so it reads as thicker text; a real shadow uses its
        // own colour.
        drawShadowWithoutBlur(program, boldEnabled_ ? textColorF_ : shadowColor4F_);
    }
    program->setUniformsForBuiltins(transform);
    // Letter sprites are refreshed after each transform change: once for the shadow pass and again
    // here.
    updateLettersTransform();

    if (currentLabelType_ == LabelType::TTF) {
        switch (currentLabelEffect_) {
        case LabelEffect::GLOW:
            program->setUniformLocationWith4f(uniformEffectColor_, effectColorF_.r,
                                              effectColorF_.g, effectColorF_.b, effectColorF_.a);
            break;
        // A TTF outline takes two passes: first with the outline effect type and colour, then with
        // the type reset to text. The second pass is the final draw below.
        case LabelEffect::OUTLINE:
            program->setUniformLocationWith1i(uniformEffectType_, kEffectOutline);
            program->setUniformLocationWith4f(uniformEffectColor_, effectColorF_.r,
                                              effectColorF_.g, effectColorF_.b, effectColorF_.a);
            drawAtlasPages();
            program->setUniformLocationWith1i(uniformEffectType_, kEffectText);
            break;
        default: break;
        }
        // The text colour uniform is set for each TTF effect that reaches here.
        if (currentLabelEffect_ == LabelEffect::NORMAL ||
            currentLabelEffect_ == LabelEffect::GLOW ||
            currentLabelEffect_ == LabelEffect::OUTLINE) {
            program->setUniformLocationWith4f(uniformTextColor_, textColorF_.r, textColorF_.g,
                                              textColorF_.b, textColorF_.a);
        }
    }
    drawAtlasPages();
}

void Label::drawShadowWithoutBlur(GLProgram* program, const Color4F& color)
{
    // Non-TTF programs have no effect uniforms. Instead, the opacity and colour are swapped for
    // the shadow's, the pages are drawn, and both are put back for the text pass. Example: shadow
    // alpha 0.5 at opacity 255 gives opacity 127.
    if (currentLabelType_ != LabelType::TTF) {
        const Color3B savedColor = realColor_;
        const uint8_t savedOpacity = displayedOpacity_;
        displayedOpacity_ = static_cast<uint8_t>(color.a * (savedOpacity / 255.0f) * 255);
        setColor(Color3B(colorFloatToByte(color.r), colorFloatToByte(color.g),
                         colorFloatToByte(color.b)));
        program->setUniformsForBuiltins(shadowTransform_);
        updateLettersTransform();
        drawAtlasPages();
        displayedOpacity_ = savedOpacity;
        setColor(savedColor);
        return;
    }
    // With an outline, the shadow uses effect type 2 and the effect colour. Otherwise it is drawn
    // as text in the shadow colour, and glow takes that colour too.
    if (currentLabelEffect_ == LabelEffect::OUTLINE) {
        program->setUniformLocationWith1i(uniformEffectType_, kEffectShadow);
        program->setUniformLocationWith4f(uniformEffectColor_, color.r, color.g, color.b,
                                          color.a);
    } else {
        program->setUniformLocationWith4f(uniformTextColor_, color.r, color.g, color.b, color.a);
        if (currentLabelEffect_ == LabelEffect::GLOW) {
            program->setUniformLocationWith4f(uniformEffectColor_, color.r, color.g, color.b,
                                              color.a);
        }
    }
    program->setUniformsForBuiltins(shadowTransform_);
    updateLettersTransform();
    drawAtlasPages();
}

void Label::drawTextDecoration()
{
    // underlineNode_ must be set. The lines are redrawn from scratch on each call.
    underlineNode_->clear();
    // A system-font label has no laid-out lines. It gets one line across the text sprite: at the
    // bottom, or at half height for strikethrough.
    if (layout_.numberOfLines == 0) {
        if (textSprite_ == nullptr) return;
        const Size size = textSprite_->getContentSize();
        underlineNode_->setLineWidth(size.height * kDecorationThickness);
        const float y = strikethroughEnabled_ ? size.height / 2 : 0;
        underlineNode_->drawLine(Vec2(0, y), Vec2(size.width, y),
                                 Color4F(textSprite_->getDisplayedColor(), 1.0f));
        return;
    }
    const float lineHeight = layout_.textDesiredHeight / static_cast<float>(layout_.numberOfLines);
    underlineNode_->setLineWidth(lineHeight * kDecorationThickness);
    for (int i = 0; i < layout_.numberOfLines; ++i) {
        const size_t line = static_cast<size_t>(i);
        // A line without a recorded offset or width falls back to 0.
        const float offsetX = line < layout_.lineOffsetsX.size() ? layout_.lineOffsetsX[line] : 0;
        const float width = line < layout_.lineWidths.size() ? layout_.lineWidths[line] : 0;
        // Lines are counted from the top, but y grows upward, hence numberOfLines - 1 - i.
        float y = lineHeight * static_cast<float>(layout_.numberOfLines - 1 - i);
        if (strikethroughEnabled_) y += lineHeight / 2;
        underlineNode_->drawLine(Vec2(offsetX, y), Vec2(width + offsetX, y),
                                 Color4F(displayedColor_, 1.0f));
    }
}

// ---- system-font text

FontDefinition Label::getFontDefinition() const
{
    FontDefinition definition;
    // The atlas's font name is preferred; the system font is used when there is no atlas or the
    // name is empty.
    const std::string atlasFont = fontAtlas_ != nullptr ? fontAtlas_->getFontName() : "";
    definition.fontName = atlasFont.empty() ? systemFont_ : atlasFont;
    // The size is truncated to an int, so 12.7 becomes 12.
    definition.fontSize = static_cast<int>(systemFontSize_);
    definition.alignment = layout_.hAlignment;
    definition.vertAlignment = layout_.vAlignment;
    definition.lineSpacing = layout_.lineSpacing;
    definition.dimensions = Size(layout_.labelWidth, layout_.labelHeight);
    definition.fillColor = Color3B(textColor_.r, textColor_.g, textColor_.b);
    definition.fillAlpha = textColor_.a;
    // The definition never carries a shadow; shadows are drawn by a separate sprite.
    definition.shadow.enabled = false;
    definition.enableWrap = layout_.enableWrap;
    definition.overflow = static_cast<int>(layout_.overflow);
    // A stroke is described only for an outline with a positive stored size.
    if (currentLabelEffect_ == LabelEffect::OUTLINE && outlineSize_ > 0) {
        definition.stroke.enabled = true;
        definition.stroke.color = Color3B(colorFloatToByte(effectColorF_.r),
                                          colorFloatToByte(effectColorF_.g),
                                          colorFloatToByte(effectColorF_.b));
        definition.stroke.alpha = colorFloatToByte(effectColorF_.a);
        definition.stroke.size = outlineSize_;
    }
    return definition;
}

void Label::setFontDefinition(const FontDefinition& definition)
{
    // The alignment goes straight into the layout, unlike dimensions and colour, which pass
    // through their setters.
    systemFont_ = definition.fontName;
    systemFontSize_ = static_cast<float>(definition.fontSize);
    layout_.hAlignment = definition.alignment;
    layout_.vAlignment = definition.vertAlignment;
    setDimensions(definition.dimensions.width, definition.dimensions.height);
    setTextColor(Color4B(definition.fillColor, definition.fillAlpha));
    if (definition.stroke.enabled && definition.stroke.size > 0) {
        enableOutline(Color4B(definition.stroke.color, definition.stroke.alpha),
                      static_cast<int>(definition.stroke.size));
    }
    if (definition.shadow.enabled) {
        // The shadow is always black. Its opacity is scaled from 0..1 to a byte, so 0.5 becomes
        // 127.
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(definition.shadow.opacity * 255)),
                     definition.shadow.offset, static_cast<int>(definition.shadow.blur));
    }
}

namespace {

// A text texture made by the device's text renderer; null when there is nothing to draw.
Texture2D* makeTextTexture(const std::string& text, const FontDefinition& definition)
{
    // On success the caller holds the one reference returned. On failure it is released here and
    // null is returned.
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return nullptr;
    if (!texture->initWithString(text.c_str(), definition)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

}  // namespace

void Label::createSpriteForSystemFont(const FontDefinition& definition)
{
    // The label is switched to system-font type first. A failed render leaves a zero content size.
    currentLabelType_ = LabelType::STRING_TEXTURE;
    Texture2D* texture = makeTextTexture(utf8Text_, definition);
    if (texture == nullptr) {
        setContentSize(Size());
        return;
    }
    textSprite_ = Sprite::createWithTexture(texture);
    // Drops the reference that makeTextTexture returned.
    texture->release();
    if (textSprite_ == nullptr) return;
    textSprite_->setCameraMask(getCameraMask(), true);
    textSprite_->setGlobalZOrder(getGlobalZOrder());
    textSprite_->setAnchorPoint(Vec2());
    // The blend function is copied only when one was set explicitly.
    if (blendFuncDirty_) textSprite_->setBlendFunc(blendFunc_);
    textSprite_->updateDisplayedColor(displayedColor_);
    textSprite_->updateDisplayedOpacity(displayedOpacity_);
    // Last: the size hook may update the label again and replace the sprite.
    setContentSize(textSprite_->getContentSize());
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& definition)
{
    if (textSprite_ == nullptr) return;
    // When the fill matches the shadow and there is no stroke, the text texture is reused.
    // Otherwise the text is rendered again with fill and stroke in the shadow colour.
    if (!definition.stroke.enabled && definition.fillColor == shadowColor3B_ &&
        definition.fillAlpha == shadowOpacity_) {
        shadowNode_ = Sprite::createWithTexture(textSprite_->getTexture());
    } else {
        FontDefinition shadowDefinition = definition;
        shadowDefinition.fillColor = shadowColor3B_;
        shadowDefinition.fillAlpha = shadowOpacity_;
        shadowDefinition.stroke.color = shadowColor3B_;
        shadowDefinition.stroke.alpha = shadowOpacity_;
        Texture2D* texture = makeTextTexture(utf8Text_, shadowDefinition);
        if (texture == nullptr) return;
        shadowNode_ = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (shadowNode_ == nullptr) return;
    if (blendFuncDirty_) shadowNode_->setBlendFunc(blendFunc_);
    shadowNode_->setCameraMask(getCameraMask(), true);
    shadowNode_->setGlobalZOrder(getGlobalZOrder());
    shadowNode_->setAnchorPoint(Vec2());
    // With a zero anchor, the offset is measured from the text sprite's origin.
    shadowNode_->setPosition(Vec2(shadowOffset_.width, shadowOffset_.height));
    shadowNode_->updateDisplayedColor(displayedColor_);
    shadowNode_->updateDisplayedOpacity(displayedOpacity_);
}

// ---- letters

Sprite* Label::getLetter(int letterIndex)
{
    // System-font text has no per-letter sprites.
    if (systemFontDirty_ || currentLabelType_ == LabelType::STRING_TEXTURE) return nullptr;
    // A layout that lacked a glyph page may be marked dirty here, so the update below lays it out
    // again.
    retryGlyphPage();
    if (contentDirty_) updateContent();
    // Every condition must hold: no text sprite, a letter inside the text, with a glyph that
    // was placed in a page.
    if (textSprite_ != nullptr || letterIndex < 0 || letterIndex >= layout_.lengthOfString ||
        static_cast<size_t>(letterIndex) >= layout_.letters.size()) {
        return nullptr;
    }
    const LetterInfo& info = layout_.letters[static_cast<size_t>(letterIndex)];
    // A letter that failed layout, or whose glyph has no slot in a page, gets no sprite.
    if (!info.valid || info.atlasIndex < 0) return nullptr;
    auto existing = letters_.find(letterIndex);
    // A letter already made is returned as is, so repeated calls give the same sprite.
    if (existing != letters_.end() && existing->second != nullptr) return existing->second;

    FontLetterDefinition def;
    layout_.letterDefinition(info.utf32Char, def);
    // A glyph on a page without a batch node has no atlas to draw from.
    if (def.textureID < 0 || def.textureID >= static_cast<int>(batchNodes_.size())) {
        return nullptr;
    }
    LabelLetter* letter = nullptr;
    // A zero-size glyph, such as a space, gets an empty letter. It is still a child and cached
    // like the others.
    if (def.width <= 0 || def.height <= 0) {
        letter = LabelLetter::create();
    } else {
        // Refreshes the bitmap-font scale before letterCentre and letterScale read it.
        updateBMFontScale();
        SpriteBatchNode* batchNode = batchNodes_.at(def.textureID);
        letter = LabelLetter::createWithTexture(fontAtlas_->getTexture(def.textureID),
                                                Rect(def.U, def.V, def.width, def.height));
        if (letter != nullptr) {
            letter->setTextureAtlas(batchNode->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
            letter->setPosition(letterCentre(letterIndex, def.width, def.height));
            letter->setOpacity(getOpacity());
        }
    }
    if (letter == nullptr) return nullptr;
    letter->setScale(letterScale());
    addChild(letter);
    // The map holds the letter weakly; the child list keeps it alive.
    letters_[letterIndex] = letter;
    return letter;
}

void Label::updateLetterSprites()
{
    // A letter past the text leaves the label, and its children's exit hooks may take letters
    // out or update the label again: the walk goes over the indices as they were and finds
    // each letter again, and stops once a nested update has placed the letters itself.
    const unsigned serial = updateSerial_;
    // Iterates a copy of the indices, because the map can change under the walk.
    std::vector<int> indices;
    indices.reserve(letters_.size());
    for (const auto& entry : letters_) indices.push_back(entry.first);
    for (const int index : indices) {
        if (overtaken(serial)) return;
        const auto it = letters_.find(index);
        if (it == letters_.end()) continue;
        Sprite* letter = it->second;
        // Past the end of the new text: the map entry is erased first, so re-entrant hooks no
        // longer find the letter. It is then detached from the atlas and removed.
        if (index >= layout_.lengthOfString) {
            letters_.erase(it);
            letter->setTextureAtlas(nullptr);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterInfo& info = layout_.letters[static_cast<size_t>(index)];
        FontLetterDefinition def;
        layout_.letterDefinition(info.utf32Char, def);
        const bool onPage =
            def.textureID >= 0 && def.textureID < static_cast<int>(batchNodes_.size());
        // A letter that is invalid or off every page is left without a texture atlas.
        if (!info.valid || !onPage) {
            letter->setTextureAtlas(nullptr);
        } else {
            SpriteBatchNode* batchNode = batchNodes_.at(def.textureID);
            letter->setTextureAtlas(batchNode->getTextureAtlas());
            letter->setTexture(fontAtlas_->getTexture(def.textureID));
            // The texture is still set, but a zero-size glyph is left without a texture atlas.
            if (def.width <= 0 || def.height <= 0) {
                letter->setTextureAtlas(nullptr);
            } else {
                const Rect rect(def.U, def.V, def.width, def.height);
                letter->setTextureRect(rect, false, rect.size);
                letter->setTextureAtlas(batchNode->getTextureAtlas());
                letter->setAtlasIndex(info.atlasIndex);
                letter->setPosition(letterCentre(index, def.width, def.height));
            }
        }
        // The scale is refreshed for every letter that stays.
        letter->setScale(letterScale());
    }
}

}  // namespace engine
