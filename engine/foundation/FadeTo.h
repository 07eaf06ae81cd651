#pragma once

#include "engine/foundation/ActionInterval.h"

#include <cstdint>

namespace engine {

// Changes the target's opacity (0..255) to a value over the duration.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // None: null.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // Truncates toward zero, so a fade up reaches its target only at progress 1.
    void update(float progress) override;

    uint8_t getStartOpacity() const { return fromOpacity_; }

protected:
    FadeTo() = default;
    ~FadeTo() override = default;

    uint8_t toOpacity_ = 0;
    uint8_t fromOpacity_ = 0;
};

// Fades to 255, or back to where the fade out it was reversed from began.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    // A fade out that returns to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade whose start opacity this one returns to; retained.
    void setReverseAction(FadeTo* fade);

protected:
    FadeIn() = default;
    ~FadeIn() override;

private:
    FadeTo* reversedFade_ = nullptr;  // retained
};

// Fades to 0, or back to where the fade in it was reversed from began.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    // A fade in that returns to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // The fade whose start opacity this one returns to; retained.
    void setReverseAction(FadeTo* fade);

protected:
    FadeOut() = default;
    ~FadeOut() override;

private:
    FadeTo* reversedFade_ = nullptr;  // retained
};

}  // namespace engine
