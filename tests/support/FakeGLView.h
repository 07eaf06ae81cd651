#pragma once

#include "engine/platform/GLView.h"

#include <string>
#include <vector>

namespace engine {
class Director;
}

namespace testsupport {

// A GL view without a surface of its own: it keeps a design resolution at one pixel per point
// and records what the director and the console ask of it, so the frame loop runs headless in
// a test. A test that made a context current (HeadlessGLContext) sets contextReady, and the
// director then reads the context's capabilities as it does for a real window.
class FakeGLView : public engine::GLView {
public:
    static FakeGLView* create(float width = 320.0f, float height = 480.0f);

    void end() override { ++endCalls; }
    bool isOpenGLReady() override { return contextReady; }
    void swapBuffers() override { ++swapCalls; }
    void pollEvents() override { ++pollCalls; }

    const engine::Size& getFrameSize() const override { return designSize_; }
    void setDesignResolutionSize(float width, float height,
                                 engine::ResolutionPolicy policy) override;
    const engine::Size& getDesignResolutionSize() const override { return designSize_; }
    engine::ResolutionPolicy getResolutionPolicy() const override { return policy_; }
    engine::Size getVisibleSize() const override { return designSize_; }
    engine::Vec2 getVisibleOrigin() const override { return engine::Vec2(); }
    engine::Rect getVisibleRect() const override
    {
        return engine::Rect(engine::Vec2(), designSize_);
    }
    // Counted, and passed on: the cameras draw into the default viewport it sets.
    void setViewPortInPoints(float x, float y, float w, float h) override;

    // Each touch call is recorded as "begin 10 20" (phase and the first point, truncated).
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override;
    void handleTouchesMoveWithoutForce(int num, intptr_t ids[], float xs[], float ys[]) override;
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override;
    void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) override;

    bool contextReady = false;
    int endCalls = 0;
    int swapCalls = 0;
    int pollCalls = 0;
    int viewportCalls = 0;
    std::vector<std::string> touchCalls;
    std::vector<float> touchXs;
    std::vector<float> touchYs;

private:
    FakeGLView() = default;
    void record(const char* phase, int num, float xs[], float ys[]);

    engine::Size designSize_;
    engine::ResolutionPolicy policy_ = engine::ResolutionPolicy::UNKNOWN;
};

// For pixel tests on a current headless context: a view of that size, retained, set on the
// director with the flat projection. The caller releases it once the director has ended.
FakeGLView* attachContextView(engine::Director* director, float width, float height);

}  // namespace testsupport
