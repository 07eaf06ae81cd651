/*
 * Checks how nested StencilStateManager objects share the stencil buffer: each nesting level is a
 * layer that takes one stencil bit, and the static getCurrentLayer counter follows the nesting.
 * When a level needs more bits than GL_STENCIL_BITS, that level is refused, logged, and sends no
 * stencil calls, while the outer layer keeps working. A second layer writes only its own bit, and
 * its drawing test needs the bits of both layers.
 */
#include <gtest/gtest.h>

#include "engine/renderer/StencilStateManager.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

using StencilLayers = gltest::RecorderTest;

TEST_F(StencilLayers, NestingBeyondTheStencilBitsIsRefused)
{
    testsupport::LogCapture logs;
    // With a single stencil bit only layer 0 fits, so the inner manager has to be refused.
    gl.integers[GL_STENCIL_BITS] = 1;
    StencilStateManager outer, inner;
    outer.onBeforeVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
    // Drops the outer layer's recorded calls, so the empty check below sees only the inner layer's
    // calls.
    gl.clear();
    inner.onBeforeVisit();
    inner.onAfterDrawStencil();
    inner.onAfterVisit();
    EXPECT_TRUE(gl.matching("stencil").empty());
    EXPECT_EQ(logs.count("needs more than the 1 stencil bits"), 1);
    // The refused layer leaves the counter at the outer layer's 0; the -1 after the outer layer
    // ends means no layer is active.
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
    outer.onAfterDrawStencil();
    outer.onAfterVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
}

TEST_F(StencilLayers, SecondLayerUsesTheNextBitAndTestsBoth)
{
    StencilStateManager outer, inner;
    outer.onBeforeVisit();
    outer.onAfterDrawStencil();
    gl.clear();
    inner.setInverted(true);
    inner.onBeforeVisit();
    inner.onAfterDrawStencil();
    // Layer 1 owns bit 1 << 1 = 2, so the mask and the written value are 2. The final EQUAL test
    // with reference and mask 3 (binary 11) passes only where layer 0's bit and layer 1's bit are
    // both set.
    const std::vector<std::string> expected = {call("stencilMask", {2}),
                                               call("stencilFunc", {GL_NEVER, 2, 2}),
                                               call("stencilOp", {GL_REPLACE, GL_KEEP, GL_KEEP}),
                                               call("stencilFunc", {GL_NEVER, 2, 2}),
                                               call("stencilOp", {GL_ZERO, GL_KEEP, GL_KEEP}),
                                               call("stencilFunc", {GL_EQUAL, 3, 3}),
                                               call("stencilOp", {GL_KEEP, GL_KEEP, GL_KEEP})};
    EXPECT_EQ(gl.matching("stencil"), expected);
    inner.onAfterVisit();
    outer.onAfterVisit();
}
