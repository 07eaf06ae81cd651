#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"

#include <cstdint>
#include <string>

namespace engine {

class Renderer;
class Scene;

enum class ResolutionPolicy : int32_t {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// The GL surface the game asks for, in bits per channel and samples.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

// The surface the director draws into. It maps the device frame (pixels) to the game's design
// resolution (points) under a resolution policy, sets viewports and scissor boxes in points, and
// turns platform touches into Touch objects in 15 slots, dispatched as touch events. The
// platform implements the rest (GLViewImpl); code above the platform sees only this interface.
class GLView : public Ref {
public:
    // The attributes every view is made with; the game sets them before the view exists.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Ends the view: releases the surface and asks the platform's frame driver to stop.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Shows or hides the keyboard for text input; a view without one ignores it.
    virtual void setIMEKeyboardState(bool /*open*/) {}
    virtual bool shouldClose() { return false; }
    // Called by the director at the start of every frame.
    virtual void pollEvents() {}

    // ---- sizes
    virtual const Size& getFrameSize() const { return screenSize_; }
    // Stores the frame in pixels; a design size still unset becomes the frame (no rescaling).
    virtual void setFrameSize(float width, float height);
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    int getRetinaFactor() const { return 1; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    virtual Rect getSafeAreaRect() const { return getVisibleRect(); }

    // A zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // After a fixed-height or fixed-width policy, the recomputed size.
    virtual const Size& getDesignResolutionSize() const { return designResolutionSize_; }
    virtual ResolutionPolicy getResolutionPolicy() const { return resolutionPolicy_; }
    // Frame pixels per design point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design area lies in the frame, in pixels.
    const Rect& getViewPortRect() const { return viewPortRect_; }

    // ---- the window the frame is shown in
    // A window manager may give the window another size than the frame asked for (a tiling
    // one, a forced maximise). The frame then keeps its size and its design resolution and is
    // shown scaled to fit the window's drawable, keeping its shape, centred between bars;
    // viewports, scissor boxes and their reading, and touches go through the same placement.
    // Sizes in drawable pixels; a drawable of the frame's size shows the frame as it is.
    void setDrawableSize(float width, float height);
    // The frame's size until the platform says otherwise.
    Size getDrawableSize() const;
    // Where the frame shows in the drawable, in pixels, with GL's origin at the bottom left.
    Rect getFrameRectInDrawable() const;
    // Drawable pixels per frame pixel.
    float getFrameShownScale() const;
    // A drawable point as a frame point, both in pixels with the origin at the top left. A
    // point on a bar lies outside the frame.
    Vec2 drawableToFrame(float x, float y) const;

    // ---- viewport and scissor, in design points
    // Sets the cameras' default viewport in drawable pixels, where the frame shows.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The box is rounded outward to whole pixels, so nothing inside the points is cut.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;

    void setViewName(const std::string& name) { viewName_ = name; }
    const std::string& getViewName() const { return viewName_; }

    // Renders the scene through its cameras. The view knows scenes only by name: whoever
    // hands it scenes (the director) also tells it how one is rendered.
    virtual void renderScene(Scene* scene, Renderer* renderer);
    using SceneRenderFunction = void (*)(Scene* scene, Renderer* renderer);
    void setSceneRenderFunction(SceneRenderFunction function) { sceneRender_ = function; }

    // The process-wide default viewport, in drawable pixels: the view sets it with its own
    // viewport, cameras apply it.
    static void setDefaultViewport(const Rect& viewport);
    static const Rect& getDefaultViewport();

    // ---- touch intake: ids are the platform's, points frame pixels with the origin top left
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    // Either force array may be null, meaning 0.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[],
                                   float ms[]);
    virtual void handleTouchesMoveWithoutForce(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    // Off by default: only the first finger down is tracked until it lifts.
    void setMultipleTouchEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }

protected:
    GLView();
    ~GLView() override;
    void updateDesignResolutionSize();

    Size screenSize_;            // the frame, in pixels
    Size designResolutionSize_;  // in points
    Rect viewPortRect_;          // in frame pixels
    std::string viewName_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    ResolutionPolicy resolutionPolicy_ = ResolutionPolicy::UNKNOWN;
    Size drawableSize_;      // the window's drawable, in pixels; zero: the frame's own
    Rect viewPortInPoints_;  // the last viewport asked for, placed again when the window changes
    bool viewPortSet_ = false;

private:
    // A rectangle of frame pixels as drawable pixels (both with GL's origin at the bottom left).
    Rect frameToDrawable(const Rect& frame) const;
    // Ended and cancelled touches leave their slots the same way.
    void handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[], float ys[]);
    Vec2 toDesign(float x, float y) const;

    bool multipleTouchEnabled_ = false;
    bool singleTouchActive_ = false;
    intptr_t singleTouchId_ = -1;
    SceneRenderFunction sceneRender_ = nullptr;
};

}  // namespace engine
