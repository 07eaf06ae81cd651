/*
 * Opacity tweens for scene nodes. FadeTo moves a node's opacity in a straight line from its value
 * at start to a stored target, and FadeIn and FadeOut fix that target at 255 or 0. Reversing a
 * FadeIn or FadeOut gives the opposite fade, which keeps a retained reference to its source. When
 * the reversed fade starts, the source's start opacity becomes its target.
 */
#include "engine/scene/FadeTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

}  // namespace

// ---- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    // Allocation failure returns null. The new fade is handed to autorelease, so a caller that
    // keeps it must retain it.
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

FadeTo::~FadeTo()
{
    // Gives back the reference held on the fade this one was reversed from, if any.
    setReversedFade(nullptr);
}

// Holding the fade it reads keeps a reversed fade safe when its origin is dropped first.
void FadeTo::setReversedFade(FadeTo* fade)
{
    assignRetained(reversedFade_, fade);
}

uint8_t FadeTo::targetOpacity(uint8_t otherwise) const
{
    // Reads the other fade's start opacity at the moment it is asked. A source that has never
    // started still reports its default start of 0.
    return reversedFade_ != nullptr ? reversedFade_->getStartOpacity() : otherwise;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start opacity is read when the fade starts, not when it is created, so a fade placed
    // later in a sequence begins from wherever earlier actions left the node.
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float progress)
{
    if (target_ == nullptr) {
        return;
    }
    // The difference is computed in int and can be negative. For example, a fade from 200 to 0 at
    // progress 0.25 gives 200 - 50 = 150.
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

FadeIn* FadeIn::clone() const
{
    return FadeIn::create(duration_);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* fade = FadeOut::create(duration_);
    if (fade != nullptr) {
        // Hands this fade to the reversed one, which retains it.
        fade->setReversedFade(const_cast<FadeIn*>(this));
    }
    return fade;
}

void FadeIn::startWithTarget(Node* target)
{
    // The target is chosen at start, so a reversed fade returns to where its source began when it
    // ran.
    toOpacity_ = targetOpacity(kOpaque);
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

FadeOut* FadeOut::clone() const
{
    return FadeOut::create(duration_);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* fade = FadeIn::create(duration_);
    if (fade != nullptr) {
        fade->setReversedFade(const_cast<FadeOut*>(this));
    }
    return fade;
}

void FadeOut::startWithTarget(Node* target)
{
    toOpacity_ = targetOpacity(kTransparent);
    FadeTo::startWithTarget(target);
}

}  // namespace engine
