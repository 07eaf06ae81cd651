#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/gl/GLRecorder.h"
#include "tests/gl/TestRenderHost.h"

namespace gltest {

// Drops what the renderer's singletons hold, so the next test starts from nothing.
inline void releaseRendererState()
{
    if (engine::AutoreleasePool* pool = engine::PoolManager::getInstance()->getCurrentPool()) {
        pool->clear();
    }
    engine::GLProgramStateCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    engine::RenderState::StateBlock::finalize();
    engine::GL::invalidateStateCache();
}

// Every recorder test starts from a forgotten state cache and a fresh default state block, and
// leaves no program caches behind.
class RecorderTest : public testing::Test {
protected:
    RecorderTest()
    {
        host.setMaxTextureSize(4096);
        engine::RenderState::StateBlock::initialize();
        engine::GL::invalidateStateCache();
    }
    ~RecorderTest() override { releaseRendererState(); }

    static std::string call(const char* name, std::initializer_list<long long> args)
    {
        std::string text = name;
        for (long long arg : args) {
            text += ' ' + std::to_string(arg);
        }
        return text;
    }

    GLRecorder gl;
    TestRenderHost host;
};

}  // namespace gltest
