#pragma once

#include "engine/renderer/DirectorRenderHost.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFreeType.h"
#include "tests/gl/GLRecorder.h"
#include "tests/support/DirectorFixture.h"

namespace texttest {

// A director on a fake view with every GL call going to a recorder; the text caches are
// emptied after each test.
class LabelTest : public testsupport::DirectorFixture {
protected:
    LabelTest() : previousHost_(engine::setRenderHost(&host_)) {}
    ~LabelTest() override { engine::setRenderHost(previousHost_); }

    gltest::GLRecorder gl;

private:
    // Without a context the configuration reads no texture limit.
    class RecorderHost : public engine::DirectorRenderHost {
    public:
        int getMaxTextureSize() const override { return 4096; }
    };
    RecorderHost host_;
    engine::RenderHost* previousHost_ = nullptr;
};

}  // namespace texttest
