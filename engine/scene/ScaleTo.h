#pragma once

#include "engine/foundation/ActionInterval.h"

namespace engine {

// Scales the target to the given factors over the duration.
class ScaleTo : public ActionInterval {
public:
    // The same factor on all three axes.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    // None: null.
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    ScaleTo() = default;
    ~ScaleTo() override = default;

private:
    float startScaleX_ = 1.0f;
    float startScaleY_ = 1.0f;
    float startScaleZ_ = 1.0f;
    float endScaleX_ = 1.0f;
    float endScaleY_ = 1.0f;
    float endScaleZ_ = 1.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
    float deltaZ_ = 0.0f;
};

}  // namespace engine
