#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/FrameCompare.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TempDir.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

constexpr int kSize = 64;

// A scene of sprites cut from a generated sheet, drawn by the director for one frame on a
// headless Mesa context and read back; every pixel is compared with boxes of the frames'
// colours on black.
TEST(SpriteRenderGL, SheetSpritesDrawWhereTheyBelong)
{
    testsupport::HeadlessGLContext context(kSize, kSize);
    ASSERT_TRUE(context.isValid()) << context.error();
    testsupport::TempDir dir;
    ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
    ASSERT_TRUE(spritetest::writeSheet(dir.file("sheet.plist"), 3, "page.png"));

    Director* director = Director::getInstance();
    auto* view = testsupport::FakeGLView::create(kSize, kSize);
    view->retain();
    view->contextReady = true;
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    Renderer* renderer = director->getRenderer();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("sheet.plist"));

    Scene* scene = Scene::create();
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
    place(scene, "plain.png", 4, 4);
    place(scene, "tall.png", 30, 4);
    place(scene, "turned.png", 4, 40);
    Sprite* flipped = place(scene, "plain.png", 44, 4);
    flipped->setFlippedY(true);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(flipped->getTexture());
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    // Trimmed 16 x 8 out of 24 x 16 at offset (2, -2): the quad starts 6 across, 2 up.
    place(batch, "trimmed.png", 30, 34);
    place(batch, "plain.png", 44, 44);

    director->runWithScene(scene);
    director->mainLoop();
    // Four sprites of one texture merge into one call; the batch node adds one.
    EXPECT_EQ(renderer->getDrawnBatches(), 2);

    const std::vector<testsupport::PixelBox> boxes = {
        {4, 4, 20, 20, 0xFF0000FF},    {30, 4, 38, 28, 0x0000FFFF}, {4, 40, 24, 50, 0xFFFF00FF},
        {44, 4, 60, 20, 0xFF0000FF},   {36, 36, 52, 44, 0x00FF00FF},
        {44, 44, 60, 60, 0xFF0000FF},
    };
    EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, boxes), 0);

    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}

}  // namespace
