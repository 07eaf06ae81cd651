/*
 * Checks that the GL:: state cache skips calls whose effect is already in place and forgets what
 * deletion or invalidation makes stale, and that RenderState::StateBlock applies only the states
 * that differ. Each test runs on the RecorderTest fixture and checks gl.calls or its counts; the
 * two aliases only name the suites.
 */
#include <gtest/gtest.h>

#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/gl/GLFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using gltest::RecorderTest;

using GLStateCache = RecorderTest;
using StateBlock = RecorderTest;

// Only two of the four binds reach GL, because each repeat matches what the cache already holds.
// The first bind still sets unit 0, since the cache does not take the active unit for granted.
TEST_F(GLStateCache, SameTextureTwiceBindsOnceAndSecondUnitSwitchesOnce)
{
    GL::bindTexture2D(7);
    GL::bindTexture2D(7);
    GL::bindTexture2DN(1, 7);
    GL::bindTexture2DN(1, 7);
    const std::vector<std::string> expected = {
        call("activeTexture", {GL_TEXTURE0}), call("bindTexture", {GL_TEXTURE_2D, 7}),
        call("activeTexture", {GL_TEXTURE1}), call("bindTexture", {GL_TEXTURE_2D, 7})};
    EXPECT_EQ(gl.calls, expected);
}

// Units 0 to 15 are accepted; unit 16 makes no GL call and logs one line that names it.
TEST_F(GLStateCache, UnitBeyondFifteenIsRefused)
{
    testsupport::LogCapture logs;
    GL::bindTexture2DN(16, 3);
    EXPECT_TRUE(gl.calls.empty());
    EXPECT_EQ(logs.count("texture unit 16"), 1);
    GL::bindTexture2DN(15, 3);
    EXPECT_EQ(gl.count("bindTexture"), 1);
}

TEST_F(GLStateCache, DeletedTextureIsForgottenOnEveryUnit)
{
    GL::bindTexture2DN(0, 9);
    GL::bindTexture2DN(3, 9);
    // Deleting the texture clears it from units 0 and 3 alike, so each rebind after the clear
    // reaches GL again.
    GL::deleteTexture(9);
    gl.clear();
    GL::bindTexture2DN(0, 9);
    GL::bindTexture2DN(3, 9);
    EXPECT_EQ(gl.count("bindTexture"), 2);
}

TEST_F(GLStateCache, InvalidateForgetsTheActiveUnit)
{
    GL::bindTexture2DN(2, 5);
    GL::invalidateStateCache();
    gl.clear();
    GL::bindTexture2DN(2, 6);
    // GL may have been switched to another unit behind the cache: the unit is set again.
    EXPECT_EQ(gl.calls.front(), call("activeTexture", {GL_TEXTURE2}));
}

// The pair GL_ONE, GL_ZERO counts as blending off: it disables GL_BLEND and sends no blendFunc.
// Any other pair enables blending and sets the pair, and the default state block follows the
// change.
TEST_F(GLStateCache, BlendOneZeroDisablesAndOtherPairsEnable)
{
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<std::string> expected = {
        call("disable", {GL_BLEND}), call("enable", {GL_BLEND}),
        call("blendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA})};
    EXPECT_EQ(gl.calls, expected);
    const RenderState::StateBlock* block = RenderState::StateBlock::getDefaultStateBlock();
    EXPECT_TRUE(block->getBlend());
    EXPECT_EQ(block->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
}

TEST_F(GLStateCache, AttribArraysChangeOnlyWhereBitsDiffer)
{
    host.setSupportsVAO(true);
    GL::bindVAO(4);
    GL::enableVertexAttribs(1);
    gl.clear();
    // The mask 7 enables attributes 0, 1 and 2, while 1 had already enabled attribute 0, so only
    // bits 1 and 2 differ and become calls. VAO 4 was already unbound by the first enable, before
    // the clear.
    GL::enableVertexAttribs(7);
    const std::vector<std::string> expected = {call("enableVertexAttribArray", {1}),
                                               call("enableVertexAttribArray", {2})};
    EXPECT_EQ(gl.calls, expected);
}

TEST_F(GLStateCache, EnablingAttribsUnbindsTheVAOFirst)
{
    host.setSupportsVAO(true);
    GL::bindVAO(4);
    gl.clear();
    GL::enableVertexAttribs(1);
    EXPECT_EQ(gl.calls.front(), call("bindVertexArray", {0}));
}

TEST_F(GLStateCache, VAOBindingNeedsSupport)
{
    // Without VAO support the bind is dropped rather than sent.
    GL::bindVAO(3);
    EXPECT_TRUE(gl.calls.empty());
    host.setSupportsVAO(true);
    GL::bindVAO(3);
    GL::bindVAO(3);
    EXPECT_EQ(gl.count("bindVertexArray"), 1);
}

TEST_F(GLStateCache, ProgramIsUsedOnceAndForgottenWhenDeleted)
{
    GL::useProgram(5);
    GL::useProgram(5);
    GL::deleteProgram(5);
    GL::useProgram(5);
    EXPECT_EQ(gl.count("useProgram 5"), 2);
}

TEST_F(StateBlock, RestoreCoveredByOverrideMakesNoCall)
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultStateBlock();
    defaults->setCullFace(true);
    defaults->setDepthWrite(true);
    // Cull face and depth write are marked changed on the default block, and passing their bits as
    // overrides leaves both alone.
    RenderState::StateBlock::restore(RenderState::StateBlock::RS_CULL_FACE |
                                     RenderState::StateBlock::RS_DEPTH_WRITE);
    EXPECT_TRUE(gl.calls.empty());
    // With no overrides, both go back to cull off and depth writes off, and the dirty bits clear.
    RenderState::StateBlock::restore(0);
    const std::vector<std::string> expected = {call("disable", {GL_CULL_FACE}),
                                               call("depthMask", {GL_FALSE})};
    EXPECT_EQ(gl.calls, expected);
    EXPECT_EQ(defaults->getDirtyBits(), 0);
}

TEST_F(StateBlock, BindAppliesOnlyStatesThatDifferFromGL)
{
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    block->setCullFace(true);
    block->setDepthFunction(GL_LEQUAL);
    block->bind();
    // The second bind finds GL already in the block's states.
    block->bind();
    const std::vector<std::string> expected = {call("enable", {GL_CULL_FACE}),
                                               call("depthFunc", {GL_LEQUAL})};
    EXPECT_EQ(gl.calls, expected);
    const RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultStateBlock();
    // The applied states are marked dirty on the default block, so a later restore can undo them.
    EXPECT_EQ(defaults->getDirtyBits(),
              RenderState::StateBlock::RS_CULL_FACE | RenderState::StateBlock::RS_DEPTH_FUNC);
}
