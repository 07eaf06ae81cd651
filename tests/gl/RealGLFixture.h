#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/gl/GLFixture.h"
#include "tests/gl/TestRenderHost.h"
#include "tests/support/HeadlessGLContext.h"

namespace gltest {

// A 64 x 64 headless ES 2 context with the built-in programs loaded, the state cache
// forgotten and a projection of one unit per pixel (origin bottom-left).
class RealGLTest : public testing::Test {
protected:
    static constexpr int kSize = 64;

    RealGLTest() : context(kSize, kSize)
    {
        if (!context.isValid()) {
            return;
        }
        host.gatherCapabilities();
        engine::RenderState::StateBlock::initialize();
        engine::GL::invalidateStateCache();
        engine::Mat4 projection;
        engine::Mat4::createOrthographicOffCenter(0, kSize, 0, kSize, -1024, 1024, &projection);
        host.loadProjectionMatrix(projection);
        programs = engine::GLProgramCache::getInstance();
    }

    ~RealGLTest() override { releaseRendererState(); }

    void SetUp() override
    {
        ASSERT_TRUE(context.isValid()) << context.error();
        ASSERT_NE(programs, nullptr);
    }

    void clearFrame()
    {
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // Channels within one step of each other (GPU rounding).
    static bool near(uint32_t actual, uint32_t expected)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > 1) {
                return false;
            }
        }
        return true;
    }

    testsupport::HeadlessGLContext context;
    TestRenderHost host;
    engine::GLProgramCache* programs = nullptr;  // weak: the singleton
};

}  // namespace gltest
