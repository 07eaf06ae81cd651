#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/widgets/Layout.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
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

struct Box {
    int x0, y0, x1, y1;  // pixels, y up, end exclusive
    uint32_t colour;     // 0xRRGGBBAA
};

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

    const Box boxes[] = {{0, 0, 32, 32, 0x0000FFFF}, {16, 16, 32, 32, 0xFF0000FF}};
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint32_t expected = 0x000000FF;
            for (const Box& box : boxes) {
                if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
                    expected = box.colour;
                }
            }
            const unsigned char* p = &rgba[(y * kSize + x) * 4];
            for (int channel = 0; channel < 4; ++channel) {
                const int e = static_cast<int>((expected >> (24 - 8 * channel)) & 0xFF);
                if (std::abs(p[channel] - e) > 2) {
                    if (wrong++ < 5) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << channel
                                      << " is " << int(p[channel]) << ", expected " << e;
                    }
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);

    root->release();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}

}  // namespace
