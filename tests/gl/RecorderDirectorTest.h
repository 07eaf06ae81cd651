#pragma once

#include "engine/runtime/DirectorRenderHost.h"
#include "tests/gl/GLRecorder.h"
#include "tests/support/DirectorFixture.h"

namespace gltest {

// A director on a fake view with every GL call going to a recorder.
class RecorderDirectorTest : public testsupport::DirectorFixture {
protected:
    RecorderDirectorTest() : previousHost_(engine::setRenderHost(&host_)) {}
    ~RecorderDirectorTest() override { engine::setRenderHost(previousHost_); }

    GLRecorder gl;

private:
    // The director's answers, except that textures up to 4096 pixels are allowed: without a
    // context the configuration reads no limit.
    class RecorderHost : public engine::DirectorRenderHost {
    public:
        int getMaxTextureSize() const override { return 4096; }
    };
    RecorderHost host_;
    engine::RenderHost* previousHost_ = nullptr;
};

}  // namespace gltest
