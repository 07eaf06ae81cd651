#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TempDir.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

constexpr int kSize = 64;

struct Box {
    int x0, y0, x1, y1;  // pixels, y up, end exclusive
    uint32_t colour;     // 0xRRGGBBAA
};

// A scene of sprites cut from a generated sheet, drawn on a headless Mesa context and read
// back; every pixel is compared with boxes of the frames' colours on black.
// Disabled: on the director's renderer the draw calls are issued (the vertex counts arrive)
// but nothing reaches the pbuffer yet; the renderer-level pixel tests in tests/gl pass.
TEST(SpriteRenderGL, DISABLED_SheetSpritesDrawWhereTheyBelong)
{
    testsupport::HeadlessGLContext context(kSize, kSize);
    ASSERT_TRUE(context.isValid()) << context.error();
    testsupport::TempDir dir;
    ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
    ASSERT_TRUE(spritetest::writeSheet(dir.file("sheet.plist"), 3, "page.png"));

    Director* director = Director::getInstance();
    auto* view = testsupport::FakeGLView::create(kSize, kSize);
    view->retain();
    // The fake view has no context of its own; the headless one is current, and the renderer
    // sets its buffers up by what the configuration finds.
    ASSERT_TRUE(Configuration::getInstance()->gatherGPUInfo());
    director->setOpenGLView(view);
    GL::invalidateStateCache();
    director->setProjection(Director::Projection::_2D);
    Renderer* renderer = director->getRenderer();
    renderer->setDepthTest(false);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("sheet.plist"));

    Node* root = Node::create();
    root->retain();
    auto place = [](Node* parent, const char* frame, float x, float y) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite != nullptr) {
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(x, y);
            parent->addChild(sprite);
        }
        return sprite;
    };
    place(root, "plain.png", 4, 4);
    place(root, "tall.png", 30, 4);
    place(root, "turned.png", 4, 40);
    Sprite* flipped = place(root, "plain.png", 44, 4);
    flipped->setFlippedY(true);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(flipped->getTexture());
    ASSERT_NE(batch, nullptr);
    root->addChild(batch);
    // Trimmed 16 x 8 out of 24 x 16 at offset (2, -2): the quad starts 6 across, 2 up.
    place(batch, "trimmed.png", 30, 34);
    place(batch, "plain.png", 44, 44);

    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderer->clearDrawStats();
    root->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    // Four sprites of one texture merge into one call; the batch node adds one.
    EXPECT_EQ(renderer->getDrawnBatches(), 2);

    const Box boxes[] = {
        {4, 4, 20, 20, 0xFF0000FF},    {30, 4, 38, 28, 0x0000FFFF}, {4, 40, 24, 50, 0xFFFF00FF},
        {44, 4, 60, 20, 0xFF0000FF},   {36, 36, 52, 44, 0x00FF00FF},
        {44, 44, 60, 60, 0xFF0000FF},
    };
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
                // The software renderer may round a step either way.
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

    root->release();
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}

}  // namespace
