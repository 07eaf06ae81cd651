#pragma once

#include "engine/foundation/Color.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine {

class Texture2D;
class TextureAtlas;

// A row of equal cells cut from a texture grid, all quads of one atlas drawn with one quad
// command. Subclasses fill the quads. Draws nothing until initialised.
class AtlasNode : public Node, public TextureProtocol {
public:
    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight,
                                 int64_t capacity);

    // Fills the quads; nothing here.
    virtual void updateAtlasValues() {}

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    Texture2D* getTexture() const override;
    // A null texture is refused.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    int64_t getQuadsToDraw() const { return quadsToDraw_; }
    void setQuadsToDraw(int64_t quadsToDraw) { quadsToDraw_ = quadsToDraw; }
    int getItemsPerRow() const { return itemsPerRow_; }
    int getItemsPerColumn() const { return itemsPerColumn_; }
    // When set, cells are measured in texture pixels instead of points.
    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor_ = ignore; }

protected:
    AtlasNode() = default;
    ~AtlasNode() override;

    void updateBlendFunc();
    void computeItemGrid();

    int itemsPerRow_ = 0;
    int itemsPerColumn_ = 0;
    int itemWidth_ = 0;   // points
    int itemHeight_ = 0;  // points
    Color3B colorUnmodified_ = Color3B::WHITE;
    TextureAtlas* textureAtlas_ = nullptr;  // owned (a retained Ref)
    bool opacityModifyRGB_ = false;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    int64_t quadsToDraw_ = 0;
    bool ignoreContentScaleFactor_ = false;
    QuadCommand quadCommand_;
};

}  // namespace engine
