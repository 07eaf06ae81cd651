/*
 * Fakes the engine's GL view for tests. create gives an autoreleased view holding a design size.
 * The resolution setters keep that size and policy, viewport calls are counted and then passed to
 * the base view, and each touch handler records its phase and first point. attachContextView
 * builds such a view, takes an extra reference and hands it to the director with the 2D
 * projection.
 */
#include "tests/support/FakeGLView.h"

#include "engine/foundation/Director.h"

#include <new>

namespace testsupport {

FakeGLView* FakeGLView::create(float width, float height)
{
    auto* view = new (std::nothrow) FakeGLView();
    if (view == nullptr) {
        return nullptr;
    }
    view->designSize_ = engine::Size(width, height);
    view->autorelease();
    return view;
}

void FakeGLView::setDesignResolutionSize(float width, float height,
                                         engine::ResolutionPolicy policy)
{
    // A zero width or height is ignored, so the earlier size and policy stay.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    designSize_ = engine::Size(width, height);
    policy_ = policy;
}

void FakeGLView::setViewPortInPoints(float x, float y, float w, float h)
{
    ++viewportCalls;
    engine::GLView::setViewPortInPoints(x, y, w, h);
}

void FakeGLView::record(const char* phase, int num, float xs[], float ys[])
{
    if (num < 1) {
        return;
    }
    // Only the first point is kept, and its coordinates are cast to int: a touch at (10.9, 20.2)
    // records as "begin 10 20".
    touchCalls.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(xs[0])) +
                         " " + std::to_string(static_cast<int>(ys[0])));
    touchXs.push_back(xs[0]);
    touchYs.push_back(ys[0]);
}

void FakeGLView::handleTouchesBegin(int num, intptr_t[], float xs[], float ys[])
{
    record("begin", num, xs, ys);
}

void FakeGLView::handleTouchesMoveWithoutForce(int num, intptr_t[], float xs[], float ys[])
{
    record("move", num, xs, ys);
}

void FakeGLView::handleTouchesEnd(int num, intptr_t[], float xs[], float ys[])
{
    record("end", num, xs, ys);
}

void FakeGLView::handleTouchesCancel(int num, intptr_t[], float xs[], float ys[])
{
    record("cancel", num, xs, ys);
}

FakeGLView* attachContextView(engine::Director* director, float width, float height)
{
    FakeGLView* view = FakeGLView::create(width, height);
    if (view == nullptr) {
        return nullptr;
    }
    // This reference outlives the autorelease, so the caller releases it.
    view->retain();
    view->contextReady = true;
    director->setOpenGLView(view);
    director->setProjection(engine::Director::Projection::_2D);
    return view;
}

}  // namespace testsupport
