#pragma once

#include "engine/scene/Sprite.h"

namespace engine {

// One character of an atlas label as a sprite: it writes its quad straight into the label's
// batch atlas instead of drawing itself, so moving, fading or hiding it changes that letter.
class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    // rect in points of the page texture.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect,
                                          bool rotated = false);

    void setVisible(bool visible) override;
    bool isVisible() const override { return letterVisible_; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;

protected:
    LabelLetter() = default;
    void updateColor() override;

private:
    // The letter's quad as it stands in the atlas, or the sprite's own without a slot.
    V3F_C4B_T2F_Quad currentQuad() const;

    bool letterVisible_ = true;
};

}  // namespace engine
