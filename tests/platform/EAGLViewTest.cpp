/*
 * Exercises the headless EAGLView through real GL calls: the context's buffer bit depths and
 * vertex array support, the row order of pixel readback, and a clock that moves only by the waits
 * it is given. Each test creates its own view and makes it current before issuing GL calls.
 */
#include "engine/platform/GLExtensions.h"
#include "engine/platform/linux/EAGLView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Each test asserts the returned view is non-null before using it.
std::unique_ptr<EAGLView> headlessView(int width, int height)
{
    EAGLView::Options options;
    options.width = width;
    options.height = height;
    options.headless = true;
    return EAGLView::create(options);
}

}  // namespace

TEST(EAGLView, HeadlessContextHasTheRequestedBuffers)
{
    auto view = headlessView(640, 960);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(view->makeCurrent());
    EXPECT_EQ(640, view->getWidth());
    EXPECT_EQ(960, view->getHeight());
    GLint depth = 0;
    GLint stencil = 0;
    GLint red = 0;
    GLint alpha = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(8, stencil);
    EXPECT_EQ(8, red);
    EXPECT_EQ(8, alpha);
    EXPECT_TRUE(glExtensions().hasVertexArrays());
}

TEST(EAGLView, ClearReadsBackTopRowFirst)
{
    auto view = headlessView(64, 32);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(view->makeCurrent());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top eight rows red: GL counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // With y counted from the bottom, y 24 and height 8 cover rows 24 to 31 of 32, the top eight.
    glScissor(0, 24, 64, 8);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(view->readPixels(&pixels, &width, &height));
    ASSERT_EQ(64, width);
    ASSERT_EQ(32, height);
    // readPixels returns rows top first, four bytes per pixel, so the last row starts at 31 * 64 *
    // 4 bytes.
    const uint8_t* top = &pixels[0];
    const uint8_t* bottom = &pixels[(31 * 64) * 4];
    EXPECT_EQ(255, top[0]);
    EXPECT_EQ(0, top[2]);
    EXPECT_EQ(0, bottom[0]);
    EXPECT_EQ(255, bottom[2]);
    EXPECT_EQ(255, bottom[3]);
    EXPECT_TRUE(view->swapBuffers(nullptr));
}

TEST(EAGLView, HeadlessTimeIsVirtual)
{
    auto view = headlessView(32, 32);
    ASSERT_NE(nullptr, view);
    const double start = view->now();
    // Each wait advances now() by exactly the seconds asked, so the sum is exact.
    view->waitEvents(0.25);
    view->waitEvents(1.0 / 60);
    EXPECT_DOUBLE_EQ(start + 0.25 + 1.0 / 60, view->now());
}
