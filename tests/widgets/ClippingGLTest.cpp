#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/widgets/Layout.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/FrameCompare.h"
#include "tests/support/HeadlessGLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using engine::ui::Layout;

namespace {

constexpr int kSize = 64;

Layout* clipper(Node* parent, const Rect& frame, Layout::ClippingType type, const Color3B& fill)
{
    Layout* layout = Layout::create();
    layout->setContentSize(frame.size);
    layout->setPosition(frame.origin);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(fill);
    parent->addChild(layout);
    return layout;
}

// Nested scissor clipping drawn on a headless Mesa context and read back: an inner layout
// under a plain node stays inside the outer box, and one wholly outside draws nothing, even
// at a fractional position.
TEST(ClippingGL, NestedScissorsIntersect)
{
    testsupport::HeadlessGLContext context(kSize, kSize);
    ASSERT_TRUE(context.isValid()) << context.error();
    Director* director = Director::getInstance();
    auto* view = testsupport::FakeGLView::create(kSize, kSize);
    view->retain();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    Renderer* renderer = director->getRenderer();
    renderer->setDepthTest(false);

    Node* root = Node::create();
    root->retain();
    Layout* outer = clipper(root, Rect(0, 0, 32, 32), Layout::ClippingType::SCISSOR,
                            Color3B(0, 0, 255));
    Node* plain = Node::create();
    outer->addChild(plain);
    clipper(plain, Rect(16, 16, 48, 48), Layout::ClippingType::SCISSOR, Color3B(255, 0, 0));
    clipper(outer, Rect(40.5f, 4, 10, 10), Layout::ClippingType::SCISSOR, Color3B(0, 255, 0));

    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    root->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();

    const std::vector<testsupport::PixelBox> boxes = {{0, 0, 32, 32, 0x0000FFFF},
                                                      {16, 16, 32, 32, 0xFF0000FF}};
    EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, boxes), 0);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);

    root->release();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}

}  // namespace
