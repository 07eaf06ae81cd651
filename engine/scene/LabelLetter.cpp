/*
 * Builds label letters as sprites whose quad lives in a slot of a texture atlas, so the empty draw
 * leaves rendering to that slot. updateTransform rewrites the slot's positions and texture
 * coordinates but keeps its colours. updateColor rewrites only its colours, so the two can run in
 * either order. Every write first checks the atlas index against the quad count and does nothing
 * without a valid slot.
 */
#include "engine/scene/LabelLetter.h"

#include "engine/renderer/TextureAtlas.h"

#include <new>

namespace engine {

LabelLetter* LabelLetter::create()
{
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->init()) {
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter != nullptr && letter->initWithTexture(texture, rect, rotated)) {
        // The batch node draws the quad; the letter's visibility is its own flag.
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

void LabelLetter::setVisible(bool visible)
{
    // Hiding keeps the letter's slot and only writes alpha 0 into it through updateColor.
    letterVisible_ = visible;
    updateColor();
}

void LabelLetter::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

V3F_C4B_T2F_Quad LabelLetter::currentQuad() const
{
    TextureAtlas* atlas = getTextureAtlas();
    const int64_t index = getAtlasIndex();
    // A negative index or one at or past the quad count means no slot, so the sprite's own quad is
    // returned.
    if (atlas != nullptr && index >= 0 && index < atlas->getTotalQuads()) {
        return atlas->getQuads()[index];
    }
    return getQuad();
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        const Mat4& toBatch = getNodeToParentTransform();
        const float x1 = getOffsetPosition().x;
        const float y1 = getOffsetPosition().y;
        const float x2 = x1 + getTextureRect().size.width;
        const float y2 = y1 + getTextureRect().size.height;
        const float* m = toBatch.m;
        const float z = getPositionZ();
        auto corner = [&](float x, float y) {
            // Uses only the 2D affine part of the column-major matrix (x column m[0], m[1]; y
            // column m[4], m[5]; translation m[12], m[13]), with z from getPositionZ. Example:
            // translation (10, 20), offset (0, 0), rect 8 by 12 gives bottom-left (10, 20) and
            // top-right (18, 32).
            return Vec3(m[12] + x * m[0] + y * m[4], m[13] + x * m[1] + y * m[5], z);
        };
        TextureAtlas* atlas = getTextureAtlas();
        const int64_t index = getAtlasIndex();
        if (atlas != nullptr && index >= 0 && index < atlas->getTotalQuads()) {
            // Starts from the slot's quad so colours written by updateColor survive.
            V3F_C4B_T2F_Quad quad = atlas->getQuads()[index];
            const V3F_C4B_T2F_Quad own = getQuad();
            quad.bl.texCoords = own.bl.texCoords;
            quad.br.texCoords = own.br.texCoords;
            quad.tl.texCoords = own.tl.texCoords;
            quad.tr.texCoords = own.tr.texCoords;
            quad.bl.vertices = corner(x1, y1);
            quad.br.vertices = corner(x2, y1);
            quad.tl.vertices = corner(x1, y2);
            quad.tr.vertices = corner(x2, y2);
            atlas->updateQuad(&quad, index);
        }
        setDirtyRecursively(false);
        setDirty(false);
    }
    // Children are updated even when this letter was not dirty.
    for (Node* child : getChildren()) child->updateTransform();
}

void LabelLetter::updateColor()
{
    TextureAtlas* atlas = getTextureAtlas();
    const int64_t index = getAtlasIndex();
    if (atlas == nullptr || index < 0 || index >= atlas->getTotalQuads()) return;
    // A hidden letter gets alpha 0 whatever its displayed opacity.
    const uint8_t alpha = letterVisible_ ? getDisplayedOpacity() : 0;
    const Color4B color(
        isOpacityModifyRGB() ? scaledByOpacity(getDisplayedColor(), alpha) : getDisplayedColor(),
        alpha);
    V3F_C4B_T2F_Quad quad = currentQuad();
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;
    atlas->updateQuad(&quad, index);
}

}  // namespace engine
