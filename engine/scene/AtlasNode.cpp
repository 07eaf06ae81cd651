/*
 * Implements a node that draws cells of a texture grid from one texture atlas with a single quad
 * command. Initialisation builds the atlas, then derives the blending and the cell grid from the
 * atlas's texture. When opacity modifies RGB, the colour and opacity setters keep the unscaled
 * colour aside and hand the node base a colour scaled by the displayed opacity.
 */
#include "engine/scene/AtlasNode.h"

#include "engine/foundation/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/AtlasTexture.h"

namespace engine {

AtlasNode::~AtlasNode()
{
    if (textureAtlas_ != nullptr) {
        textureAtlas_->release();
    }
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                int64_t capacity)
{
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    colorUnmodified_ = Color3B::WHITE;
    opacityModifyRGB_ = true;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    // Done before the blend function and the grid are derived, because both read the texture
    // through the new atlas.
    if (!atlastexture::replaceAtlas(textureAtlas_, texture, capacity)) {
        return false;
    }
    updateBlendFunc();
    computeItemGrid();
    quadsToDraw_ = capacity;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    return true;
}

void AtlasNode::updateBlendFunc()
{
    blendFunc_ = atlastexture::blendFuncFor(getTexture());
    // A texture with premultiplied alpha, or no texture at all, makes opacity scale the colour.
    setOpacityModifyRGB(blendFunc_ == BlendFunc::ALPHA_PREMULTIPLIED);
}

void AtlasNode::computeItemGrid()
{
    Texture2D* texture = getTexture();
    if (texture == nullptr || itemWidth_ <= 0 || itemHeight_ <= 0) {
        itemsPerRow_ = 0;
        itemsPerColumn_ = 0;
        return;
    }
    const Size size =
        ignoreContentScaleFactor_ ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Whole cells only: a texture 100 points wide with 32-point cells gives 3 per row.
    itemsPerRow_ = static_cast<int>(size.width / itemWidth_);
    itemsPerColumn_ = static_cast<int>(size.height / itemHeight_);
}

Texture2D* AtlasNode::getTexture() const
{
    return atlastexture::textureOf(textureAtlas_);
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (atlastexture::replaceTexture(textureAtlas_, texture, "AtlasNode::setTexture")) {
        updateBlendFunc();
    }
}

const Color3B& AtlasNode::getColor() const
{
    // In that mode the base colour holds the opacity-scaled value, so the stored unscaled colour
    // is returned instead.
    return opacityModifyRGB_ ? colorUnmodified_ : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color)
{
    colorUnmodified_ = color;
    Node::setColor(opacityModifyRGB_ ? scaledByOpacity(color, getDisplayedOpacity()) : color);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    if (opacityModifyRGB_) {
        // Re-applied so that the scaled colour follows the new opacity.
        setColor(colorUnmodified_);
    }
}

void AtlasNode::setOpacityModifyRGB(bool modify)
{
    // Read before the flag changes, so the unscaled colour survives the switch in either
    // direction.
    const Color3B color = getColor();
    opacityModifyRGB_ = modify;
    setColor(color);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Nothing to draw before initialisation gave the node an atlas.
    if (textureAtlas_ == nullptr || renderer == nullptr) {
        return;
    }
    if (!quadCommand_.init(getGlobalZOrder(), textureAtlas_->getTexture(), getGLProgramState(),
                           blendFunc_, textureAtlas_->getQuads(),
                           static_cast<int>(quadsToDraw_), transform, flags)) {
        return;
    }
    renderer->addCommand(&quadCommand_);
}

}  // namespace engine
