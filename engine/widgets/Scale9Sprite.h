#pragma once

#include "engine/foundation/Rect.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace engine {

class SpriteBatchNode;

namespace ui {

// A sprite that stretches like a panel: cap insets cut its image into nine parts; corners keep
// their size, edges stretch along one axis and the centre along both. The insets are kept in
// untrimmed image points (from the top-left corner) so they survive a change of image.
class Scale9Sprite : public Sprite {
public:
    enum class RenderingType : int { SIMPLE = 0, SLICE = 1 };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets);

    bool init() override;
    // These keep the current insets.
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    bool initWithSpriteFrameName(const std::string& name) override;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& untrimmedSize, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect,
                                   const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                  const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                  const Vec2& offset, const Size& untrimmedSize,
                                  const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    using Sprite::setSpriteFrame;

    // (left, top, untrimmed width - left - right, untrimmed height - top - bottom).
    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return renderingType_; }
    void setScale9Enabled(bool enabled)
    {
        setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    }
    bool isScale9Enabled() const { return renderingType_ == RenderingType::SLICE; }
    void updateCapInset();
    bool isPatch9() const { return isPatch9_; }
    float getInsetLeft() const { return insetLeft_; }
    float getInsetRight() const { return insetRight_; }
    float getInsetTop() const { return insetTop_; }
    float getInsetBottom() const { return insetBottom_; }

protected:
    Scale9Sprite() = default;

    // Takes nine-patch insets from the texture when it has them, else the given ones.
    void setupSlice9(Texture2D* texture, const Rect& capInsets);

    bool isPatch9_ = false;
    float insetLeft_ = 0.0f;  // untrimmed points
    float insetRight_ = 0.0f;
    float insetTop_ = 0.0f;
    float insetBottom_ = 0.0f;
    int brightState_ = 0;
    RenderingType renderingType_ = RenderingType::SLICE;
};

}  // namespace ui
}  // namespace engine
