#pragma once

#include "engine/renderer/RenderHost.h"

namespace gltest {

// A render host whose capabilities a test sets; installs itself while it lives.
class TestRenderHost : public engine::RenderHost {
public:
    TestRenderHost() : previous_(engine::setRenderHost(this)) {}
    ~TestRenderHost() override { engine::setRenderHost(previous_); }

    void setSupportsVAO(bool on) { supportsVAO_ = on; }
    void setSupportsPVRTC(bool on) { supportsPVRTC_ = on; }
    void setMaxTextureSize(int size) { maxTextureSize_ = size; }

private:
    engine::RenderHost* previous_;
};

}  // namespace gltest
