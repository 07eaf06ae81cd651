/*
 * Describes one sprite image inside a texture, keeping every rect, offset and untrimmed size in
 * both pixels and points. The two forms are kept in step by dividing or multiplying by the
 * director's content scale factor. createWithTexture and clone build frames through
 * initWithTexture, which stores the texture and then resets all geometry together. The anchor
 * point and centre rect use NaN to mean "none".
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <cmath>
#include <limits>
#include <new>

namespace engine {

namespace {

// NaN marks an absent anchor point or centre rect, because any real number could be a valid value;
// since NaN never equals itself, the code tests for it with std::isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

float contentScaleFactor()
{
    // Read fresh on every conversion, so pixel and point values follow whatever factor is current
    // when a setter runs.
    return Director::getInstance()->getContentScaleFactor();
}

// With a factor of 2, pixels (10, 20, 64, 32) become points (5, 10, 32, 16).
Rect rectToPoints(const Rect& rectInPixels)
{
    const float f = contentScaleFactor();
    return Rect(rectInPixels.origin.x / f, rectInPixels.origin.y / f, rectInPixels.size.width / f,
                rectInPixels.size.height / f);
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                            bool rotated, const Vec2& offsetInPixels,
                                            const Size& untrimmedSizeInPixels)
{
    // On success the frame is autoreleased, so a caller that keeps it must retain it; a failed
    // init deletes it at once.
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame != nullptr &&
        frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels,
                               untrimmedSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::SpriteFrame() = default;

SpriteFrame::~SpriteFrame()
{
    // Balances the retain taken when the texture was assigned.
    if (texture_ != nullptr) {
        texture_->release();
    }
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels)
{
    setTexture(texture);
    storeGeometry(rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    return true;
}

void SpriteFrame::storeGeometry(const Rect& rectInPixels, bool rotated,
                                const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels)
{
    // The pixel values are stored as given and the point values are derived from them; with a
    // factor of 2, an offset of (4, -6) pixels becomes (2, -3) points.
    const float f = contentScaleFactor();
    rectInPixels_ = rectInPixels;
    rect_ = rectToPoints(rectInPixels);
    offsetInPixels_ = offsetInPixels;
    offset_ = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
    untrimmedSizeInPixels_ = untrimmedSizeInPixels;
    untrimmedSize_ = Size(untrimmedSizeInPixels.width / f, untrimmedSizeInPixels.height / f);
    rotated_ = rotated;
    // Every init clears the anchor point and centre rect back to none.
    anchorPoint_ = Vec2(kNone, kNone);
    centerRect_ = Rect(kNone, kNone, kNone, kNone);
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new (std::nothrow) SpriteFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // Going through initWithTexture resets the anchor point and centre rect, so the copy carries
    // the texture, the pixel geometry, the rotation and the mesh.
    copy->initWithTexture(texture_, rectInPixels_, rotated_, offsetInPixels_,
                          untrimmedSizeInPixels_);
    copy->mesh_ = mesh_;
    copy->autorelease();
    return copy;
}

Texture2D* SpriteFrame::getTexture() const
{
    if (texture_ != nullptr) {
        return texture_;
    }
    // The texture is looked up in the texture cache on each call and never stored, which keeps the
    // method const.
    if (!textureFilename_.empty()) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        return cache != nullptr ? cache->addImage(textureFilename_) : nullptr;
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    if (texture == texture_) {
        return;
    }
    assignRetained(texture_, texture);
}

// The inverse of setRectInPixels: points are given and pixels are derived by multiplying by the
// factor.
void SpriteFrame::setRect(const Rect& rect)
{
    const float f = contentScaleFactor();
    rect_ = rect;
    rectInPixels_ = Rect(rect.origin.x * f, rect.origin.y * f, rect.size.width * f,
                         rect.size.height * f);
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    rectInPixels_ = rectInPixels;
    rect_ = rectToPoints(rectInPixels);
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    const float f = contentScaleFactor();
    offset_ = offset;
    offsetInPixels_ = Vec2(offset.x * f, offset.y * f);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    const float f = contentScaleFactor();
    offsetInPixels_ = offsetInPixels;
    offset_ = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
}

bool SpriteFrame::hasAnchorPoint() const
{
    // Only x is tested, so an anchor whose x is NaN counts as none.
    return !std::isnan(anchorPoint_.x);
}

void SpriteFrame::setCenterRectInPixels(const Rect& rectInPixels)
{
    // Only the point form is kept; the pixel rect passed in is not stored.
    centerRect_ = rectToPoints(rectInPixels);
}

bool SpriteFrame::hasCenterRect() const
{
    return !std::isnan(centerRect_.origin.x);
}

}  // namespace engine
