/*
 * Draws a byte string with a fixed-width character-map texture held in the atlas node's quad
 * storage. initWithString sizes that storage to the text length and records the start character;
 * setString then stores the text, rebuilds every quad through updateAtlasValues and sets the
 * content size to one item width per byte. updateAtlasValues maps each byte to a grid cell and
 * writes its texture coordinates, vertices and displayed colour. updateColor later recolours those
 * same quads in place. Every step needs the texture atlas that initialisation creates, and each
 * returns early without it.
 */
#include "engine/scene/LabelAtlas.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/StringUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

#include <new>

namespace engine {

namespace {

// Character codes wrap within one byte.
constexpr int kCellCount = 256;

}  // namespace

LabelAtlas* LabelAtlas::create()
{
    // A failed allocation returns null as it is; only a made object is handed to the autorelease
    // pool.
    auto* label = new (std::nothrow) LabelAtlas();
    if (label != nullptr) {
        label->autorelease();
    }
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth,
                                int itemHeight, int startChar)
{
    // The starting quad capacity is the first text's byte count; setString grows it when a longer
    // text arrives.
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight,
                                    static_cast<int64_t>(text.size()))) {
        return false;
    }
    // Must be stored before setString, because the quad rebuild reads it to map bytes to cells.
    mapStartChar_ = startChar;
    setString(text);
    return true;
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", getTag(), text_.c_str());
}

void LabelAtlas::setString(const std::string& text)
{
    // Before initialisation there is no atlas to write into.
    if (textureAtlas_ == nullptr) {
        return;
    }
    const auto length = static_cast<int64_t>(text.size());
    // Grows only when the new text needs more quads than are in use and more than the capacity. If
    // the resize fails, the old text, quads and size stay.
    if (length > textureAtlas_->getTotalQuads() && length > textureAtlas_->getCapacity() &&
        !textureAtlas_->resizeCapacity(length)) {
        return;
    }
    text_ = text;
    updateAtlasValues();
    // Only the first length quads are drawn. A shorter text leaves older quads in the atlas, but
    // they are not drawn.
    quadsToDraw_ = length;
    // Last: the size hook may set another text.
    setContentSize(Size(static_cast<float>(length * itemWidth_), static_cast<float>(itemHeight_)));
}

void LabelAtlas::updateAtlasValues()
{
    // A zero row count would divide by zero in the cell arithmetic below.
    if (itemsPerRow_ == 0 || textureAtlas_ == nullptr) {
        return;
    }
    Texture2D* texture = textureAtlas_->getTexture();
    if (texture == nullptr) {
        return;
    }
    const auto length = static_cast<int64_t>(text_.size());
    if (length > textureAtlas_->getCapacity()) {
        return;
    }
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // Cells are measured in texture pixels: an item size in points times the content scale. For
    // example, 16 points at a factor of 2 is 32 pixels.
    const float scale =
        ignoreContentScaleFactor_ ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float cellWidth = itemWidth_ * scale;
    const float cellHeight = itemHeight_ * scale;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    const auto iw = static_cast<float>(itemWidth_);
    const auto ih = static_cast<float>(itemHeight_);

    V3F_C4B_T2F_Quad* quads = textureAtlas_->getQuads();
    for (int64_t i = 0; i < length; ++i) {
        const int byte = static_cast<unsigned char>(text_[static_cast<size_t>(i)]);
        // The double modulo keeps the cell in 0..255 for bytes below the start character. With
        // startChar 48, '5' (53) gives cell 5, while ' ' (32) gives -16 % 256 = -16, then +256 =
        // 240.
        const int cell = ((byte - mapStartChar_) % kCellCount + kCellCount) % kCellCount;
        const int row = cell / itemsPerRow_;
        const int column = cell % itemsPerRow_;
        V3F_C4B_T2F_Quad& quad = quads[i];
        const float x = static_cast<float>(i);
        if (row >= itemsPerColumn_) {
            // Outside the grid: a blank quad rather than texels beyond the image.
            quad = V3F_C4B_T2F_Quad();
            continue;
        }
        // Half-texel inset on every edge.
        const float left = (2.0f * column * cellWidth + 1.0f) / (2.0f * atlasWidth);
        const float right = left + (2.0f * cellWidth - 2.0f) / (2.0f * atlasWidth);
        const float top = (2.0f * row * cellHeight + 1.0f) / (2.0f * atlasHeight);
        const float bottom = top + (2.0f * cellHeight - 2.0f) / (2.0f * atlasHeight);
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        // Vertices are in points and unscaled. Byte i spans x from i*itemWidth to (i+1)*itemWidth,
        // with the baseline at y 0.
        quad.bl.vertices = Vec3(x * iw, 0.0f, 0.0f);
        quad.br.vertices = Vec3((x + 1.0f) * iw, 0.0f, 0.0f);
        quad.tl.vertices = Vec3(x * iw, ih, 0.0f);
        quad.tr.vertices = Vec3((x + 1.0f) * iw, ih, 0.0f);
        quad.tl.colors = color;
        quad.tr.colors = color;
        quad.bl.colors = color;
        quad.br.colors = color;
    }
    // New quads past the old total are counted in, so the atlas draws them.
    if (length > textureAtlas_->getTotalQuads()) {
        textureAtlas_->increaseTotalQuadsWith(length - textureAtlas_->getTotalQuads());
    }
}

void LabelAtlas::updateColor()
{
    if (textureAtlas_ == nullptr) {
        return;
    }
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Premultiplies the colour by the opacity. For example, red 200 at opacity 128 becomes 200 *
    // 0.502 = 100.
    if (opacityModifyRGB_) {
        const float share = getDisplayedOpacity() / 255.0f;
        color.r = static_cast<uint8_t>(color.r * share);
        color.g = static_cast<uint8_t>(color.g * share);
        color.b = static_cast<uint8_t>(color.b * share);
    }
    const auto length = static_cast<int64_t>(text_.size());
    for (int64_t i = 0; i < length && i < textureAtlas_->getTotalQuads(); ++i) {
        // The quad is copied out, recoloured, then written back through updateQuad.
        V3F_C4B_T2F_Quad quad = textureAtlas_->getQuads()[i];
        // A blank cell stays blank.
        if (quad.tl.vertices.x == quad.tr.vertices.x) {
            continue;
        }
        quad.tl.colors = color;
        quad.tr.colors = color;
        quad.bl.colors = color;
        quad.br.colors = color;
        textureAtlas_->updateQuad(&quad, i);
    }
}

}  // namespace engine
