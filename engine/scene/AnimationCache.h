#pragma once

#include "engine/foundation/Ref.h"
#include "engine/foundation/Vector.h"

#include <string>
#include <unordered_map>

namespace engine {

class SpriteFrame;

// One frame entry of an animation.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame);

    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }

protected:
    AnimationFrame() = default;
    ~AnimationFrame() override;

private:
    SpriteFrame* spriteFrame_ = nullptr;  // retained
};

// An ordered list of frame entries.
class Animation : public Ref {
public:
    static Animation* create(const Vector<AnimationFrame*>& frames);

    const Vector<AnimationFrame*>& getFrames() const { return frames_; }

protected:
    Animation() = default;
    ~Animation() override = default;

private:
    Vector<AnimationFrame*> frames_;
};

// The process-wide registry of animations by name.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Retains the animation; an earlier one of the name is released.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when none is registered under the name.
    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache() = default;
    ~AnimationCache() override;

private:
    std::unordered_map<std::string, Animation*> animations_;  // each retained
};

}  // namespace engine
