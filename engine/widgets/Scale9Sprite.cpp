/*
 * Adds nine-slice scaling to a sprite. Cap insets, given in the sprite's untrimmed size, mark the
 * corners and edges that keep their size. setCapInsets turns them into a centre rect in the
 * texture rect's space, which the base sprite stretches. Each init loads the image through the
 * Sprite base and then calls setupSlice9. That call prefers insets stored in a nine-patch texture,
 * stripping the image's border, and otherwise uses the given insets, where a zero rect means a
 * thirds split.
 */
#include "engine/widgets/Scale9Sprite.h"

#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <new>

namespace engine {
namespace ui {

namespace {

// The one-pixel border of a nine-patch image is dropped with this margin against bleeding.
constexpr float kNinePatchBorderInset = 1.3f;  // points of the texture rect
// The inset moves the rect's origin past the border, and the total trims both sides. Example: a
// 100 by 50 rect at the origin becomes (1.3, 1.3, 98, 48).
constexpr float kNinePatchBorderTotal = 2.0f;  // points

bool isZeroRect(const Rect& rect)
{
    return rect.equals(Rect());
}

}  // namespace

Scale9Sprite* Scale9Sprite::create()
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Every factory follows the same pattern: a failed init deletes the sprite and returns null, and a
// successful one is autoreleased.
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect,
                                   const Rect& capInsets)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithFile(file, rect, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithFile(capInsets, file)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithSpriteFrame(frame, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets)
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite != nullptr && sprite->initWithSpriteFrameName(name, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool Scale9Sprite::init()
{
    if (!Sprite::init()) {
        return false;
    }
    setupSlice9(getTexture(), Rect());
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    // Read before the base init replaces the image, so the previous insets, as a rect in the old
    // size, are applied to the new image.
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file);
    // Runs even when loading failed; with no texture it returns at once, and the result reported
    // is the base init's.
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithFile(file, rect);
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    const Rect insets = getCapInsets();
    const bool ok = Sprite::initWithSpriteFrameName(name);
    setupSlice9(getTexture(), insets);
    return ok;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    const bool ok = isZeroRect(rect) ? Sprite::initWithFile(file)
                                     : Sprite::initWithFile(file, rect);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    const bool ok = Sprite::initWithFile(file);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrame(frame);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets)
{
    const bool ok = Sprite::initWithSpriteFrameName(name);
    setupSlice9(getTexture(), capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& untrimmedSize, const Rect& capInsets)
{
    if (sprite == nullptr) {
        const bool ok = Sprite::initWithTexture(nullptr, rect, rotated);
        // Without a sprite, a sprite with isPatch9_ set keeps its insets; otherwise the given
        // insets are applied to the empty sprite.
        if (!isPatch9_) {
            setCapInsets(capInsets);
        }
        return ok;
    }
    Texture2D* texture = sprite->getTexture();
    if (texture == nullptr) {
        return false;
    }
    Rect area = rect;
    if (isZeroRect(area)) {
        const Size size = texture->getContentSize();
        area = Rect(0.0f, 0.0f, size.width, size.height);
    }
    // The shorter forms pass the rect's size, which is zero for the whole texture.
    const Size untrimmed = untrimmedSize.equals(Size()) ? area.size : untrimmedSize;
    // Rects and sizes are given in points and converted to texture pixels. Example: with a factor
    // of 2, the rect (10, 10, 50, 20) becomes (20, 20, 100, 40).
    const float f = director_->getContentScaleFactor();
    SpriteFrame* frame = SpriteFrame::createWithTexture(
        texture, Rect(area.origin.x * f, area.origin.y * f, area.size.width * f,
                      area.size.height * f),
        rotated, offset * f, untrimmed * f);
    // The slices are set up even when the frame could not be made, so the returned flag is the
    // only sign of failure.
    const bool ok = frame != nullptr && Sprite::initWithSpriteFrame(frame);
    setupSlice9(texture, capInsets);
    return ok;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return init(sprite, rect, rotated, Vec2(), rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets)
{
    if (batchNode == nullptr) {
        return false;
    }
    Sprite* sprite = Sprite::createWithTexture(batchNode->getTexture());
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect,
                                     const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                    const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2(), rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                    const Vec2& offset, const Size& untrimmedSize,
                                    const Rect& capInsets)
{
    // Unlike init, this neither expands a zero rect nor checks for nine-patch data. It swaps the
    // frame and reapplies the given insets.
    if (sprite == nullptr || sprite->getTexture() == nullptr) {
        return false;
    }
    const float f = director_->getContentScaleFactor();
    SpriteFrame* frame = SpriteFrame::createWithTexture(
        sprite->getTexture(),
        Rect(rect.origin.x * f, rect.origin.y * f, rect.size.width * f, rect.size.height * f),
        rotated, offset * f, untrimmedSize * f);
    if (frame == nullptr) {
        return false;
    }
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
}

void Scale9Sprite::setupSlice9(Texture2D* texture, const Rect& capInsets)
{
    // An image that failed to load has nothing to slice.
    if (texture == nullptr) {
        return;
    }
    if (texture->isContain9PatchInfo()) {
        // Insets stored in the texture for this frame take precedence over the caller's.
        const Rect patchInsets = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!isZeroRect(patchInsets)) {
            isPatch9_ = true;
            const float inset = kNinePatchBorderInset;
            const float total = kNinePatchBorderTotal;
            const Rect r = getTextureRect();
            setTextureRect(Rect(r.origin.x + inset, r.origin.y + inset, r.size.width - total,
                                r.size.height - total));
            setCapInsets(patchInsets);
        }
    }
    // Once a sprite is a nine-patch, the caller's insets are ignored here and in the sprite-less
    // init.
    if (!isPatch9_) {
        setCapInsets(capInsets);
    }
}

Rect Scale9Sprite::getCapInsets() const
{
    // Example: an untrimmed size of 90 by 60 with left, top, right and bottom insets of 30, 20, 30
    // and 20 gives the rect (30, 20, 30, 20).
    const Size& size = getUntrimmedSize();
    return Rect(insetLeft_, insetTop_, size.width - insetLeft_ - insetRight_,
                size.height - insetTop_ - insetBottom_);
}

void Scale9Sprite::setCapInsets(const Rect& capInsetsIn)
{
    const float W = getUntrimmedSize().width;
    const float H = getUntrimmedSize().height;
    Rect insets = capInsetsIn;
    if (isZeroRect(insets)) {
        // A zero rect means a thirds split: 90 by 60 gives (30, 20, 30, 20).
        insets = Rect(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f);
    }
    // An origin past the size falls back to 0, and an oversized width or height falls back to 1.
    if (insets.origin.x > W) {
        insets.origin.x = 0.0f;
    }
    if (insets.origin.y > H) {
        insets.origin.y = 0.0f;
    }
    if (insets.size.width > W) {
        insets.size.width = 1.0f;
    }
    if (insets.size.height > H) {
        insets.size.height = 1.0f;
    }
    insetLeft_ = insets.origin.x;
    insetTop_ = insets.origin.y;
    // Right and bottom are what is left after origin and size. Example: W 90, origin 30 and width
    // 30 give a right inset of 30.
    insetRight_ = W - insets.origin.x - insets.size.width;
    insetBottom_ = H - insets.origin.y - insets.size.height;

    const float w = getTextureRect().size.width;
    const float h = getTextureRect().size.height;
    // Moves the insets from the untrimmed size into the trimmed texture rect, which sits centred
    // inside it and is shifted by the unflipped offset, with y shifted the other way. Example: W
    // 100, w 80 and offset 0 shift x by 10, so an inset at 30 starts at 20.
    float x = insets.origin.x - ((W - w) / 2.0f + getUnflippedOffset().x);
    float y = insets.origin.y - ((H - h) / 2.0f - getUnflippedOffset().y);
    // The centre rect is clipped to the texture rect, so insets that reach into the trimmed-away
    // border shrink it.
    const float clippedX = std::max(x, 0.0f);
    const float clippedY = std::max(y, 0.0f);
    const float clippedW = std::min(x + insets.size.width, w) - clippedX;
    const float clippedH = std::min(y + insets.size.height, h) - clippedY;
    // Only slicing outside polygon mode sets a centre rect. The stored insets are kept either way
    // for a later updateCapInset.
    if (renderingType_ == RenderingType::SLICE && getRenderMode() != RenderMode::POLYGON) {
        setCenterRect(Rect(clippedX, clippedY, clippedW, clippedH));
    }
}

void Scale9Sprite::setRenderingType(RenderingType type)
{
    // A polygon-rendered sprite keeps its type, and setting the current type again does nothing.
    if (getRenderMode() == RenderMode::POLYGON || type == renderingType_) {
        return;
    }
    renderingType_ = type;
    if (type == RenderingType::SIMPLE) {
        // Using the whole normalized rect as the centre makes the entire image stretch uniformly.
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    } else {
        updateCapInset();
    }
}

void Scale9Sprite::updateCapInset()
{
    if (renderingType_ == RenderingType::SLICE) {
        // Round-trips the stored insets so the centre rect is recomputed for the current frame and
        // type.
        setCapInsets(getCapInsets());
    }
}

}  // namespace ui
}  // namespace engine
