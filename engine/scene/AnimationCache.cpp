/*
 * Keeps named animations in one process-wide cache, with animations and frame entries held by
 * reference counts. The cache object is made on the first request. It lives until destroyInstance
 * lets go of its reference, and its destructor then releases every stored animation.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/scene/SpriteFrame.h"

#include <new>

namespace engine {

namespace {

AnimationCache* gAnimationCache = nullptr;

}  // namespace

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    // Retained here and released in the destructor, so the sprite frame lives at least as long as
    // this entry.
    spriteFrame->retain();
    frame->spriteFrame_ = spriteFrame;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame()
{
    if (spriteFrame_ != nullptr) {
        spriteFrame_->release();
    }
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames)
{
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr) {
        return nullptr;
    }
    animation->frames_ = frames;
    animation->autorelease();
    return animation;
}

AnimationCache* AnimationCache::getInstance()
{
    if (gAnimationCache == nullptr) {
        gAnimationCache = new (std::nothrow) AnimationCache();
    }
    return gAnimationCache;
}

void AnimationCache::destroyInstance()
{
    if (gAnimationCache != nullptr) {
        gAnimationCache->release();
        gAnimationCache = nullptr;
    }
}

AnimationCache::~AnimationCache()
{
    for (auto& entry : animations_) {
        entry.second->release();
    }
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (animation == nullptr) {
        return;
    }
    // Retained before the old entry is released, so adding the animation already stored under the
    // same name leaves its count unchanged instead of freeing it.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto it = animations_.find(name);
    return it != animations_.end() ? it->second : nullptr;
}

}  // namespace engine
