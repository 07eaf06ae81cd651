#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"

#include <cstdint>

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

// The surface the director draws into: design resolution, frame size and the touch intake.
// The platform implements it (GLViewImpl); code above the platform only sees this interface.
class GLView : public Ref {
public:
    // Ends the view: releases the surface and asks the platform's frame driver to stop.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Called by the director at the start of every frame.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const = 0;
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy) = 0;
    virtual const Size& getDesignResolutionSize() const = 0;
    virtual ResolutionPolicy getResolutionPolicy() const = 0;
    virtual Size getVisibleSize() const = 0;
    virtual Vec2 getVisibleOrigin() const = 0;
    virtual Rect getVisibleRect() const = 0;
    // In design points; sets the cameras' default viewport in frame pixels.
    virtual void setViewPortInPoints(float x, float y, float w, float h) = 0;

    // Renders the scene through its cameras.
    virtual void renderScene(Scene* scene, Renderer* renderer);

    // Touch intake, points in frame pixels with the origin top left.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) = 0;
    virtual void handleTouchesMoveWithoutForce(int num, intptr_t ids[], float xs[],
                                               float ys[]) = 0;
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) = 0;
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) = 0;

protected:
    GLView();
    ~GLView() override;
};

}  // namespace engine
