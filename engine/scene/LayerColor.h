#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vec3.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer drawn as a solid rectangle of its colour and opacity.
class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black over the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // Over the window.
    static LayerColor* create(const Color4B& color);

    std::string getDescription() const override;
    bool init() override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }

    // Corners in the order bottom-left, bottom-right, top-left, top-right.
    static constexpr int kCorners = 4;
    const Vec2* getCornerPositions() const { return squareVertices_; }
    const Color4F* getCornerColors() const { return squareColors_; }
    // In the node's model-view space, as of the last draw.
    const Vec3* getTransformedCorners() const { return noMVPVertices_; }

protected:
    LayerColor();
    ~LayerColor() override;

    void updateColor() override;

    Color4F squareColors_[kCorners];

private:
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc blendFunc_{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    Vec2 squareVertices_[kCorners];
    CustomCommand customCommand_;
    Vec3 noMVPVertices_[kCorners];
};

// A layer drawn as a gradient from its start colour (the node's colour) to an end colour
// along a direction.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();

    std::string getDescription() const override;
    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& along);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return realColor_; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor_; }
    // The direction from start to end; (0, 0) shows the plain start colour.
    void setVector(const Vec2& along);
    const Vec2& getVector() const { return alongVector_; }

protected:
    LayerGradient();
    ~LayerGradient() override;

    void updateColor() override;

private:
    Color3B endColor_;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 alongVector_{0.0f, -1.0f};
    bool compressedInterpolation_ = true;
};

}  // namespace engine
