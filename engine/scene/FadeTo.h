#pragma once

#include <cstdint>

#include "engine/foundation/ActionInterval.h"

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
    // For a fade made by reversing the opposite fade: it returns to where that one began.
    // Retained; only FadeIn and FadeOut read it.
    void setReversedFade(FadeTo* fade);

protected:
    FadeTo() = default;
    ~FadeTo() override;

    // The reversed fade's start opacity when there is one, else the given value.
    uint8_t targetOpacity(uint8_t otherwise) const;

    uint8_t toOpacity_ = 0;
    uint8_t fromOpacity_ = 0;

private:
    // retained: only FadeIn and FadeOut made by reverse set it; read when they start
    FadeTo* reversedFade_ = nullptr;
};

// Fades to 255, or back to where the fade out it was reversed from began.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    // A fade out that returns to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;
    ~FadeIn() override = default;
};

// Fades to 0, or back to where the fade in it was reversed from began.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    // A fade in that returns to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;
    ~FadeOut() override = default;
};

}  // namespace engine
