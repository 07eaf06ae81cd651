/*
 * Drives a two-sprite progress bar over a list of sprite sheets. startLoading stores the list,
 * queues each sheet's texture for preloading and schedules loadNextFile every frame. Each step
 * adds one sheet's frames to the cache, and advance widens the fill by one share; the share that
 * reaches the count calls finish. finish unschedules the step and runs the completion at most
 * once, guarded by loading_.
 */
#include "game/ui/LoadingBar.h"

#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"

#include <new>

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteBatchNode;

LoadingBar* LoadingBar::create()
{
    auto* bar = new (std::nothrow) LoadingBar();
    if (bar != nullptr && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool LoadingBar::init()
{
    if (!Node::init()) {
        return false;
    }
    fileCount_ = loadedCount_ = 0.0f;
    SpriteBatchNode* batch = SpriteBatchNode::create(kImageFile, kBatchCapacity);
    if (batch == nullptr || batch->getTexture() == nullptr) {
        // Loading goes on without a picture of it.
        engine::log("LoadingBar::init: cannot load %s", kImageFile);
        return true;
    }
    addChild(batch, 0, kBatchTag);
    const Size size = batch->getTexture()->getContentSize();
    fullWidth_ = size.width;
    // The image stacks two bars, so the bar is half the texture's height: a 200x40 image gives a
    // 200x20 bar.
    halfHeight_ = size.height / 2.0f;
    setContentSize(Size(fullWidth_, halfHeight_));

    Sprite* background = Sprite::createWithTexture(batch->getTexture(),
                                                   Rect(0.0f, 0.0f, fullWidth_, halfHeight_));
    // The fill reads the lower half and starts zero wide; only setFillWidth widens its texture
    // rect afterwards.
    Sprite* fill =
        Sprite::createWithTexture(batch->getTexture(), Rect(0.0f, halfHeight_, 0.0f, halfHeight_));
    if (background == nullptr || fill == nullptr) {
        return false;
    }
    fill->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // Anchored at its left middle and placed half the full width left of the origin, so the fill
    // grows rightwards from the bar's left end.
    fill->setPosition(engine::Vec2(-fullWidth_ / 2.0f, 0.0f));
    batch->addChild(background, 0, kBackgroundTag);
    batch->addChild(fill, 1, kFillTag);
    return true;
}

void LoadingBar::startLoading(const std::vector<std::string>& files,
                              std::function<void()> completion)
{
    completion_ = std::move(completion);
    files_ = files;
    fileCount_ = static_cast<float>(files_.size());
    loadedCount_ = 0.0f;
    loading_ = true;
    // Finishes before anything is scheduled, so advance never divides by a zero count.
    if (files_.empty()) {
        finish();
        return;
    }
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& file : files_) {
        frames->preloadSheetTexture(file);
    }
    schedule(static_cast<engine::SchedulerSelector>(&LoadingBar::loadNextFile), 0.0f);
}

void LoadingBar::loadNextFile(float /*dt*/)
{
    const auto index = static_cast<size_t>(loadedCount_);
    if (index >= files_.size()) {
        finish();
        return;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(files_[index]);
    advance();
}

void LoadingBar::advance()
{
    loadedCount_ += 1.0f;
    // The share loaded times the full width: with 4 sheets, the third one gives 0.75 of it.
    setFillWidth(fullWidth_ * (loadedCount_ / fileCount_));
    if (loadedCount_ >= fileCount_) {
        finish();
    }
}

void LoadingBar::finish()
{
    // Stops the per-frame step first; the loading_ check then turns any later finish into a no-op,
    // so the completion runs only once.
    unschedule(static_cast<engine::SchedulerSelector>(&LoadingBar::loadNextFile));
    if (!loading_) {
        return;
    }
    loading_ = false;
    // Taken first: the completion may replace the scene, and this bar with it.
    std::function<void()> completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion();
    }
}

void LoadingBar::setFillWidth(float width)
{
    auto* batch = getChildByTag(kBatchTag);
    // Returns quietly when init found no image, since the batch and fill were then never added.
    auto* fill = batch != nullptr ? dynamic_cast<Sprite*>(batch->getChildByTag(kFillTag)) : nullptr;
    if (fill == nullptr) {
        return;
    }
    Rect rect = fill->getTextureRect();
    rect.size.width = width;
    engine::log("width: %f", width);
    fill->setTextureRect(rect);
}
