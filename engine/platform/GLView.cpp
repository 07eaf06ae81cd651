/*
 * Implements the platform-independent half of the view. It maps frame pixels to design points
 * under a resolution policy, places the frame inside a window drawable that may differ in size,
 * and turns platform touch batches into Touch objects dispatched as events.
 * setDesignResolutionSize feeds updateDesignResolutionSize, which derives scaleX_, scaleY_ and
 * viewPortRect_. setDrawableSize adds a second uniform scale and centring offset, which
 * frameToDrawable, drawableToFrame and the viewport and scissor calls apply on top. Touch state
 * lives in file-level slots shared by every view: a bitmask, a Touch pointer per slot, and a map
 * from platform id to slot, filled on begin and emptied on end or cancel.
 */
#include "engine/platform/GLView.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Mat4.h"
#include "engine/foundation/Touch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

namespace engine {

namespace {

// Stored by setGLContextAttrs and returned by value from getGLContextAttrs; nothing else in this
// file reads it.
GLContextAttrs s_glContextAttrs;

// The touch slots, shared by every view (the program has one): a Touch per used slot, the mask
// of used slots and which platform touch is in which slot.
constexpr int kTouchSlots = EventTouch::kMaxTouches;
// Indexed by slot number. A non-null entry is the live Touch for that slot, released after its
// ended or cancelled dispatch.
Touch* s_touches[kTouchSlots] = {};
// Bit i set means slot i is taken, so the slot count can be no larger than the 32 bits of
// uint32_t.
uint32_t s_usedSlots = 0;
std::map<intptr_t, int>& touchSlots()
{
    static Lasting<std::map<intptr_t, int>> slots;
    return *slots;
}

// Claims the lowest free slot, so slot numbers are reused smallest first. With slots 0 and 2 taken
// (mask 0b101) it returns 1 and the mask becomes 0b111. When every slot is taken it returns -1 and
// leaves the mask unchanged.
int takeFreeSlot()
{
    for (int i = 0; i < kTouchSlots; ++i) {
        if ((s_usedSlots & (1u << i)) == 0) {
            s_usedSlots |= 1u << i;
            return i;
        }
    }
    return -1;
}

// Without a director or dispatcher the event is dropped, but the slot bookkeeping the caller has
// already done stays in place.
void dispatch(EventTouch& event)
{
    Director* director = Director::getInstance();
    if (director != nullptr && director->getEventDispatcher() != nullptr) {
        director->getEventDispatcher()->dispatchEvent(&event);
    }
}

// In frame pixels, until the view sets it.
Rect& defaultViewport()
{
    // A 1 x 1 rectangle at the origin until setViewPortInPoints or setDefaultViewport replaces it.
    static Rect viewport(0.0f, 0.0f, 1.0f, 1.0f);
    return viewport;
}

}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height)
{
    screenSize_ = Size(width, height);
    // Only a design size that is still unset is seeded here; this method never recomputes the
    // scales or the viewport.
    if (designResolutionSize_.width == 0.0f && designResolutionSize_.height == 0.0f) {
        designResolutionSize_ = screenSize_;
    }
}

Size GLView::getVisibleSize() const
{
    // Under NO_BORDER the frame shows only part of the design area. For example, a 1280x720 frame
    // with a 960x640 design takes scale max(1.333, 1.125) = 1.333, so the visible size is 960x540.
    // Every other policy reports the full design size.
    if (resolutionPolicy_ == ResolutionPolicy::NO_BORDER) {
        return Size(screenSize_.width / scaleX_, screenSize_.height / scaleY_);
    }
    return designResolutionSize_;
}

Vec2 GLView::getVisibleOrigin() const
{
    // Centres the cropped part: with the numbers above the origin is ((960-960)/2, (640-540)/2) =
    // (0, 50).
    if (resolutionPolicy_ == ResolutionPolicy::NO_BORDER) {
        return Vec2((designResolutionSize_.width - screenSize_.width / scaleX_) / 2.0f,
                    (designResolutionSize_.height - screenSize_.height / scaleY_) / 2.0f);
    }
    return Vec2();
}

Rect GLView::getVisibleRect() const
{
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    // Only exact zeros are refused here; negative sizes are stored and then stopped by the
    // positivity check in updateDesignResolutionSize.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    designResolutionSize_ = Size(width, height);
    resolutionPolicy_ = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    // Until both the frame and the design size are positive, the scales, viewport and GL viewport
    // keep their previous values.
    if (screenSize_.width <= 0.0f || screenSize_.height <= 0.0f ||
        designResolutionSize_.width <= 0.0f || designResolutionSize_.height <= 0.0f) {
        return;
    }
    scaleX_ = screenSize_.width / designResolutionSize_.width;
    scaleY_ = screenSize_.height / designResolutionSize_.height;
    switch (resolutionPolicy_) {
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        // FIXED_HEIGHT keeps the design height and resizes the design width to fill the frame,
        // rounded up. A 1280x720 frame with a 960x640 design gives scale 1.125 and width
        // ceil(1137.8) = 1138.
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            designResolutionSize_.width = std::ceil(screenSize_.width / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designResolutionSize_.height = std::ceil(screenSize_.height / scaleY_);
            break;
        // EXACT_FIT and UNKNOWN keep separate X and Y scales, stretching the design area over the
        // whole frame.
        default:
            break;
    }
    // Places the design area in frame pixels, centred. SHOW_ALL with a 1280x720 frame and a
    // 960x640 design gives scale 1.125 and an area of 1080x720 at (100, 0); under NO_BORDER the
    // offsets go negative.
    const float viewPortWidth = designResolutionSize_.width * scaleX_;
    const float viewPortHeight = designResolutionSize_.height * scaleY_;
    viewPortRect_ =
        Rect((screenSize_.width - viewPortWidth) / 2.0f,
             (screenSize_.height - viewPortHeight) / 2.0f, viewPortWidth, viewPortHeight);

    Director* director = Director::getInstanceIfExists();
    if (director != nullptr) {
        director->onDesignResolutionChanged(designResolutionSize_);
    }
    // The GL viewport covers the whole frame as shown in the drawable, not viewPortRect_; placing
    // the design area is left to setViewPortInPoints.
    const Rect shown = getFrameRectInDrawable();
    glViewport(static_cast<GLint>(shown.origin.x), static_cast<GLint>(shown.origin.y),
               static_cast<GLsizei>(shown.size.width), static_cast<GLsizei>(shown.size.height));
}

Size GLView::getDrawableSize() const
{
    // A drawable that was never set, or has a zero side, falls back to the frame, which gives a
    // shown scale of 1 and a zero offset.
    return drawableSize_.width > 0.0f && drawableSize_.height > 0.0f ? drawableSize_
                                                                     : screenSize_;
}

float GLView::getFrameShownScale() const
{
    const Size drawable = getDrawableSize();
    if (screenSize_.width <= 0.0f || screenSize_.height <= 0.0f) {
        return 1.0f;
    }
    // The smaller ratio keeps the frame's shape inside the drawable. A 1280x720 frame in a
    // 1920x1200 drawable gives min(1.5, 1.667) = 1.5, shown as 1920x1080 at (0, 60).
    return std::min(drawable.width / screenSize_.width, drawable.height / screenSize_.height);
}

Rect GLView::getFrameRectInDrawable() const
{
    const Size drawable = getDrawableSize();
    const float scale = getFrameShownScale();
    const float width = screenSize_.width * scale;
    const float height = screenSize_.height * scale;
    // On whole pixels, so the picture's edges are not smeared over two of them; the bar below
    // may be a pixel thinner than the one above.
    return Rect(std::floor((drawable.width - width) / 2.0f),
                std::floor((drawable.height - height) / 2.0f), width, height);
}

Rect GLView::frameToDrawable(const Rect& frame) const
{
    const Rect shown = getFrameRectInDrawable();
    const float scale = getFrameShownScale();
    // Scales from the frame's bottom-left corner, then shifts by the frame's offset; with the
    // numbers above, a frame rectangle at (100, 0) maps to (150, 60).
    return Rect(frame.origin.x * scale + shown.origin.x, frame.origin.y * scale + shown.origin.y,
                frame.size.width * scale, frame.size.height * scale);
}

Vec2 GLView::drawableToFrame(float x, float y) const
{
    const Size drawable = getDrawableSize();
    const Rect shown = getFrameRectInDrawable();
    const float scale = getFrameShownScale();
    // The frame's top edge, counted from the drawable's top.
    const float top = drawable.height - (shown.origin.y + shown.size.height);
    return Vec2((x - shown.origin.x) / scale, (y - top) / scale);
}

void GLView::setDrawableSize(float width, float height)
{
    // The negated comparisons also reject NaN sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;  // a minimised window: nothing is shown, the placement stays for its return
    }
    drawableSize_ = Size(width, height);
    const Rect shown = getFrameRectInDrawable();
    glViewport(static_cast<GLint>(shown.origin.x), static_cast<GLint>(shown.origin.y),
               static_cast<GLsizei>(shown.size.width), static_cast<GLsizei>(shown.size.height));
    // Re-places the last requested viewport, so the default viewport follows the new placement;
    // before any request it stays as it was.
    if (viewPortSet_) {
        setViewPortInPoints(viewPortInPoints_.origin.x, viewPortInPoints_.origin.y,
                            viewPortInPoints_.size.width, viewPortInPoints_.size.height);
    }
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    viewPortInPoints_ = Rect(x, y, w, h);
    viewPortSet_ = true;
    // Design points pass through the design scale and the viewPortRect_ offset into frame pixels,
    // then through frameToDrawable. With SHOW_ALL at 1.125 and the area at (100, 0), points (0, 0,
    // 960, 640) become frame pixels (100, 0, 1080, 720).
    setDefaultViewport(
        frameToDrawable(Rect(x * scaleX_ + viewPortRect_.origin.x,
                             y * scaleY_ + viewPortRect_.origin.y, w * scaleX_, h * scaleY_)));
}

void GLView::setDefaultViewport(const Rect& viewport)
{
    defaultViewport() = viewport;
}

const Rect& GLView::getDefaultViewport()
{
    return defaultViewport();
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    const Rect box = frameToDrawable(Rect(x * scaleX_ + viewPortRect_.origin.x,
                                          y * scaleY_ + viewPortRect_.origin.y, w * scaleX_,
                                          h * scaleY_));
    // The low edges are floored and the high edges ceiled, so fractional pixels widen the box;
    // max(0, ...) keeps the sizes from going negative.
    const float left = std::floor(box.origin.x);
    const float bottom = std::floor(box.origin.y);
    const float right = std::ceil(box.origin.x + box.size.width);
    const float top = std::ceil(box.origin.y + box.size.height);
    glScissor(static_cast<GLint>(left), static_cast<GLint>(bottom),
              static_cast<GLsizei>(std::max(0.0f, right - left)),
              static_cast<GLsizei>(std::max(0.0f, top - bottom)));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const
{
    GLfloat box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, box);
    const Rect shown = getFrameRectInDrawable();
    const float scale = getFrameShownScale();
    // Undoes the drawable placement and then the design mapping on the live GL box. The outward
    // rounding from setScissorInPoints stays in the result.
    const float x = (box[0] - shown.origin.x) / scale;
    const float y = (box[1] - shown.origin.y) / scale;
    return Rect((x - viewPortRect_.origin.x) / scaleX_, (y - viewPortRect_.origin.y) / scaleY_,
                box[2] / scale / scaleX_, box[3] / scale / scaleY_);
}

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    // Nothing is drawn until setSceneRenderFunction has installed a function.
    if (scene != nullptr && renderer != nullptr && sceneRender_ != nullptr) {
        sceneRender_(scene, renderer);
    }
}

void GLView::setMultipleTouchEnabled(bool enabled)
{
    // Switching mode forgets the tracked single touch; touches already holding slots keep them.
    multipleTouchEnabled_ = enabled;
    singleTouchActive_ = false;
    singleTouchId_ = -1;
}

Vec2 GLView::toDesign(float x, float y) const
{
    return Vec2((x - viewPortRect_.origin.x) / scaleX_, (y - viewPortRect_.origin.y) / scaleY_);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    // In single-touch mode a begin is ignored while a touch is tracked; otherwise only ids[0] of
    // the batch is taken and num is cut to 1.
    if (!multipleTouchEnabled_) {
        if (singleTouchActive_) {
            return;
        }
        if (num > 0) {
            singleTouchActive_ = true;
            singleTouchId_ = ids[0];
            num = 1;
        }
    }
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        // An id that already holds a slot is not begun a second time.
        if (touchSlots().count(ids[i]) != 0) {
            continue;
        }
        const int slot = takeFreeSlot();
        if (slot < 0) {
            continue;  // all slots taken: this finger is ignored for its whole life
        }
        Touch* touch = new (std::nothrow) Touch();
        if (touch == nullptr) {
            // Gives the slot back, so the mask stays in step with s_touches.
            s_usedSlots &= ~(1u << slot);
            continue;
        }
        const Vec2 point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        s_touches[slot] = touch;
        touchSlots()[ids[i]] = slot;
        event.addTouch(touch);
    }
    // A batch made up only of repeated, slotless or failed ids sends no event.
    if (event.getTouches().empty()) {
        return;
    }
    event.setEventCode(EventTouch::EventCode::BEGAN);
    dispatch(event);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[],
                               float ms[])
{
    if (!multipleTouchEnabled_ && !singleTouchActive_) {
        return;
    }
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        if (!multipleTouchEnabled_ && ids[i] != singleTouchId_) {
            continue;
        }
        auto found = touchSlots().find(ids[i]);
        if (found == touchSlots().end()) {
            continue;
        }
        Touch* touch = s_touches[found->second];
        if (touch == nullptr) {
            return;
        }
        const Vec2 point = toDesign(xs[i], ys[i]);
        // Force and maximum force are 0 when the platform sends none.
        touch->setTouchInfo(found->second, point.x, point.y, fs != nullptr ? fs[i] : 0.0f,
                            ms != nullptr ? ms[i] : 0.0f);
        event.addTouch(touch);
    }
    if (event.getTouches().empty()) {
        return;
    }
    event.setEventCode(EventTouch::EventCode::MOVED);
    dispatch(event);
}

void GLView::handleTouchesMoveWithoutForce(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs,
                               ys);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[])
{
    if (!multipleTouchEnabled_ && !singleTouchActive_) {
        return;
    }
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        // Ending the tracked single touch lets the next finger down be tracked, even when that id
        // never got a slot.
        if (!multipleTouchEnabled_) {
            if (ids[i] != singleTouchId_) {
                continue;
            }
            singleTouchActive_ = false;
            singleTouchId_ = -1;
        }
        auto found = touchSlots().find(ids[i]);
        if (found == touchSlots().end()) {
            continue;
        }
        const int slot = found->second;
        Touch* touch = s_touches[slot];
        if (touch == nullptr) {
            return;
        }
        const Vec2 point = toDesign(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y, 0.0f, 0.0f);
        event.addTouch(touch);
        // The slot, mask bit and id mapping are cleared before dispatch; only the event still
        // refers to the Touch until the release below.
        s_touches[slot] = nullptr;
        s_usedSlots &= ~(1u << slot);
        touchSlots().erase(found);
    }
    if (event.getTouches().empty()) {
        return;
    }
    event.setEventCode(static_cast<EventTouch::EventCode>(eventCode));
    dispatch(event);
    // A touch lives until its ended or cancelled dispatch is over.
    for (Touch* touch : event.getTouches()) {
        touch->release();
    }
}

}  // namespace engine
