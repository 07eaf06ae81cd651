/*
 * Renders into a real 64 by 64 headless context to check the stencil layers drawn by
 * StencilStateManager. Each test calls onBeforeVisit, fills the stencil shape, calls
 * onAfterDrawStencil, fills the whole view and calls onAfterVisit; nested layers open and close in
 * stack order. The result is read back by sampling one pixel at the centre of each quadrant, which
 * must be exactly red or black.
 */
#include <gtest/gtest.h>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/StencilStateManager.h"
#include "tests/gl/RealGLFixture.h"

using namespace engine;

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlack = 0x000000FF;

class StencilGL : public gltest::RealGLTest {
protected:
    // Fills the rectangle (clip coordinates) with opaque red through the plain colour program.
    void fill(float x0, float y0, float x1, float y1)
    {
        // The fill is drawn in plain red through the built-in program with identity matrices, so
        // its corners act as clip coordinates.
        GLProgram* program = programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
        program->use();
        program->setUniformsForBuiltins(Mat4());
        const GLfloat red[] = {1, 0, 0, 1};
        program->setUniformLocationWith4fv(program->getUniformLocation("u_color"), red, 1);
        const GLfloat corners[] = {x0, y0, x1, y0, x1, y1, x0, y1};
        // With no array buffer bound, the attribute pointer reads the corners straight from client
        // memory.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }

    // Which quadrants (bottom-left, bottom-right, top-left, top-right) came out red.
    std::vector<bool> redQuadrants() const
    {
        const int q = kSize / 4;
        // The centre of each quadrant, 16 or 48 pixels in, stays away from the edges the fills
        // share.
        const int points[4][2] = {{q, q}, {3 * q, q}, {q, 3 * q}, {3 * q, 3 * q}};
        std::vector<bool> red;
        for (const auto& p : points) {
            const uint32_t colour = context.pixel(p[0], p[1]);
            EXPECT_TRUE(colour == kRed || colour == kBlack) << std::hex << colour;
            red.push_back(colour == kRed);
        }
        return red;
    }

    void SetUp() override
    {
        gltest::RealGLTest::SetUp();
        // Projection and model-view stay identity: the fills are in clip coordinates.
        host.loadProjectionMatrix(Mat4());
        clearFrame();
        glDisable(GL_DEPTH_TEST);
        // Blending with one and zero makes each fill overwrite the pixel, so read-backs are
        // exactly red or black.
        GL::blendFunc(GL_ONE, GL_ZERO);
    }
};

}  // namespace

TEST_F(StencilGL, ChildrenDrawInsideTheStencil)
{
    StencilStateManager clip;
    clip.onBeforeVisit();
    fill(-1, -1, 0, 1);  // the left half is the stencil
    clip.onAfterDrawStencil();
    fill(-1, -1, 1, 1);
    clip.onAfterVisit();
    EXPECT_EQ(redQuadrants(), (std::vector<bool>{true, false, true, false}));
    // Closing the only layer turns the stencil test off again.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(StencilGL, InvertedLayerDrawsOutsideTheStencil)
{
    StencilStateManager clip;
    clip.setInverted(true);
    clip.onBeforeVisit();
    fill(-1, -1, 0, 1);
    clip.onAfterDrawStencil();
    fill(-1, -1, 1, 1);
    clip.onAfterVisit();
    // Inverted, the full fill lands only where the stencil shape was not drawn: the right half.
    EXPECT_EQ(redQuadrants(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(StencilGL, NestedLayersDrawWhereBothPass)
{
    StencilStateManager outer, inner;
    outer.onBeforeVisit();
    fill(-1, -1, 0, 1);  // left half
    outer.onAfterDrawStencil();
    inner.onBeforeVisit();
    fill(-1, -1, 1, 0);  // bottom half
    inner.onAfterDrawStencil();
    fill(-1, -1, 1, 1);
    inner.onAfterVisit();
    outer.onAfterVisit();
    // Only the bottom-left quadrant lies inside both the left and bottom halves; after both layers
    // close, no layer is current.
    EXPECT_EQ(redQuadrants(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
}
