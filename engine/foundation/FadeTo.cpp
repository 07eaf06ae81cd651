/*
 * Opacity fades run as interval actions: FadeTo reads the target's opacity at start and
 * interpolates toward a fixed value on each update, and FadeIn and FadeOut fix that value at 255
 * or 0. Reversing either makes the opposite kind, which retains the fade it came from and, when it
 * starts, takes that fade's start opacity as its own target instead. The link is set through
 * replaceRetained and dropped in each destructor.
 */
#include "engine/foundation/FadeTo.h"

#include "engine/scene/Node.h"

#include <new>

namespace engine {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

// Holding the fade it reads keeps a reversed fade safe when its origin is dropped first.
void replaceRetained(FadeTo*& slot, FadeTo* fade)
{
    // Retaining before releasing keeps the object alive when the slot already holds this same
    // fade.
    if (fade != nullptr) {
        fade->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = fade;
}

// A reversed fade returns to where the fade it was made from began.
uint8_t targetOpacity(const FadeTo* reversedFade, uint8_t otherwise)
{
    return reversedFade != nullptr ? reversedFade->getStartOpacity() : otherwise;
}

}  // namespace

// ---- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    // On allocation failure null is returned and nothing is initialised.
    auto* fade = new (std::nothrow) FadeTo();
    if (fade != nullptr) {
        fade->initWithDuration(duration);
        fade->toOpacity_ = opacity;
        fade->autorelease();
    }
    return fade;
}

FadeTo* FadeTo::clone() const
{
    return FadeTo::create(duration_, toOpacity_);
}

FadeTo* FadeTo::reverse() const
{
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float progress)
{
    if (target_ == nullptr) {
        return;
    }
    // Worked: from 0 to 255 at progress 0.5 gives 127.5, stored as 127; the uint8_t operands
    // promote to int, so a fade down gets a negative difference.
    const float value = fromOpacity_ + (toOpacity_ - fromOpacity_) * progress;
    target_->setOpacity(static_cast<uint8_t>(static_cast<int>(value)));
}

// ---- FadeIn

FadeIn* FadeIn::create(float duration)
{
    auto* fade = new (std::nothrow) FadeIn();
    if (fade != nullptr) {
        fade->initWithDuration(duration);
        fade->toOpacity_ = kOpaque;
        fade->autorelease();
    }
    return fade;
}

FadeIn::~FadeIn()
{
    replaceRetained(reversedFade_, nullptr);
}

void FadeIn::setReverseAction(FadeTo* fade)
{
    replaceRetained(reversedFade_, fade);
}

FadeIn* FadeIn::clone() const
{
    // Only the duration is copied: a clone of a reversed fade has no link and goes to 255.
    return FadeIn::create(duration_);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* fade = FadeOut::create(duration_);
    if (fade != nullptr) {
        fade->setReverseAction(const_cast<FadeIn*>(this));
    }
    return fade;
}

void FadeIn::startWithTarget(Node* target)
{
    // The target is set before the base start runs; the linked fade's start opacity is read now,
    // so if that fade never started, its default of 0 is used.
    toOpacity_ = targetOpacity(reversedFade_, kOpaque);
    FadeTo::startWithTarget(target);
}

// ---- FadeOut

FadeOut* FadeOut::create(float duration)
{
    auto* fade = new (std::nothrow) FadeOut();
    if (fade != nullptr) {
        fade->initWithDuration(duration);
        fade->toOpacity_ = kTransparent;
        fade->autorelease();
    }
    return fade;
}

FadeOut::~FadeOut()
{
    replaceRetained(reversedFade_, nullptr);
}

void FadeOut::setReverseAction(FadeTo* fade)
{
    replaceRetained(reversedFade_, fade);
}

FadeOut* FadeOut::clone() const
{
    return FadeOut::create(duration_);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* fade = FadeIn::create(duration_);
    if (fade != nullptr) {
        fade->setReverseAction(const_cast<FadeOut*>(this));
    }
    return fade;
}

void FadeOut::startWithTarget(Node* target)
{
    toOpacity_ = targetOpacity(reversedFade_, kTransparent);
    FadeTo::startWithTarget(target);
}

}  // namespace engine
