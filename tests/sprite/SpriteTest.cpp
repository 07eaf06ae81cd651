/*
 * Tests how sprites built from a generated sprite sheet map texels to corners and points under
 * content scale, flips, trimming and rotation, and how nine-slice grids follow the content size.
 * They also cover calls the sprite refuses, the shared white texture, sprites made from base64
 * text, and the default camera on still frames. The fixture writes the page and a layout-3 sheet
 * before each test. Frame-based tests must call loadSheet first, because it fills the shared
 * sprite frame cache that the frame-name factories read.
 */
#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/SpriteUtils.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace {

class SpriteTest : public spritetest::SceneTest {
protected:
    void SetUp() override
    {
        // Starts the director and fake view before any file is written into the temporary
        // directory.
        SceneTest::SetUp();
        ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
        // Layout 3 is the one that keeps the rotated "turned.png" frame and writes "rotated"
        // flags, so every frame in kSheetFrames is available.
        ASSERT_TRUE(spritetest::writeSheet(dir.file("sheet.plist"), 3, "page.png"));
    }
    void loadSheet(float contentScale)
    {
        // Set before the sheet is loaded, since the tests expect frame sizes in points at this
        // scale (for example 16 pixels becoming 8 points at scale 2).
        director->setContentScaleFactor(contentScale);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("sheet.plist"));
    }
    // Goes through the texture cache, so repeated calls in one test give the page texture already
    // loaded.
    Texture2D* page() { return director->getTextureCache()->addImage(dir.file("page.png")); }
};

// Texture coordinates in texels of the 64-pixel page, per corner.
struct Corners {
    float blU, blV, brU, brV, tlU, tlV, trU, trV;
};

// Scales normalized coordinates back to texels so the expected values can be written as
// whole-texel edges plus or minus half a texel.
void expectTexCoords(const V3F_C4B_T2F_Quad& quad, const Corners& texels)
{
    const float page = spritetest::kPageSize;
    EXPECT_FLOAT_EQ(quad.bl.texCoords.u * page, texels.blU);
    EXPECT_FLOAT_EQ(quad.bl.texCoords.v * page, texels.blV);
    EXPECT_FLOAT_EQ(quad.br.texCoords.u * page, texels.brU);
    EXPECT_FLOAT_EQ(quad.br.texCoords.v * page, texels.brV);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u * page, texels.tlU);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v * page, texels.tlV);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.u * page, texels.trU);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.v * page, texels.trV);
}

TEST_F(SpriteTest, TextureCoordinatesAtContentScaleTwo)
{
    struct Case {
        const char* frame;
        bool flipX, flipY;
        Corners texels;  // half a texel inside every edge
    };
    // Rows follow kSheetFrames in page pixels. "plain.png" covers texels 0 to 16, so its corners
    // sit at 0.5 and 15.5. Bottom corners take the larger v because v grows downward on the page.
    // Flipping in X swaps left and right u values, and flipping in Y swaps top and bottom v
    // values.
    const Case cases[] = {
        {"plain.png", false, false, {0.5f, 15.5f, 15.5f, 15.5f, 0.5f, 0.5f, 15.5f, 0.5f}},
        {"plain.png", true, false, {15.5f, 15.5f, 0.5f, 15.5f, 15.5f, 0.5f, 0.5f, 0.5f}},
        {"plain.png", false, true, {0.5f, 0.5f, 15.5f, 0.5f, 0.5f, 15.5f, 15.5f, 15.5f}},
        {"trimmed.png", false, false, {16.5f, 7.5f, 31.5f, 7.5f, 16.5f, 0.5f, 31.5f, 0.5f}},
        // Stored turned: 10 texels across, 20 down.
        {"turned.png", false, false, {32.5f, 0.5f, 32.5f, 19.5f, 41.5f, 0.5f, 41.5f, 19.5f}},
        {"turned.png", true, false, {32.5f, 19.5f, 32.5f, 0.5f, 41.5f, 19.5f, 41.5f, 0.5f}},
        {"turned.png", false, true, {41.5f, 0.5f, 41.5f, 19.5f, 32.5f, 0.5f, 32.5f, 19.5f}},
    };
    // At scale 2 the texel coordinates stay in page pixels; only vertex positions and sizes are
    // halved.
    loadSheet(2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " flip " << c.flipX << c.flipY);
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        expectTexCoords(sprite->getQuad(), c.texels);
    }
}

// Worked numbers: the 16 x 8 pixel frame with offset (2, -2) becomes 8 x 4 points with offset (1,
// -1). Inside the 12 x 8 content it is centred, giving bl x = (12 - 8) / 2 + 1 = 3 and bl y = (8 -
// 4) / 2 - 1 = 1. Adding the size gives tr = (11, 5). Flipped, x = 2 - 1 = 1 and tr x = 9.
TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInPoints)
{
    loadSheet(2.0f);
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    // 16 x 8 pixels trimmed from 24 x 16, offset (2, -2): points are halves.
    EXPECT_TRUE(sprite->getContentSize().equals(Size(12, 8)));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(8, 0, 8, 4)));
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 3.0f);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 1.0f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 11.0f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 5.0f);
    // Flipping mirrors the offset too.
    sprite->setFlippedX(true);
    quad = sprite->getQuad();
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 1.0f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 9.0f);
}

TEST_F(SpriteTest, NineSliceGridFollowsContentSizeAndFlip)
{
    struct Case {
        Size content;
        bool flipX;
        float xs[4], ys[4];  // grid columns and rows, points
        float u0;            // texels at vertex 0
    };
    // A 30 x 30 texel rect with the centre at normalized thirds leaves 10-point borders on every
    // side. For 60 x 40 the columns are 0, 10, 60 - 10 and 60. In the flipped case vertex 0
    // samples the right edge of the texture, half a texel inside 30, which is 29.5.
    const Case cases[] = {
        {Size(60, 40), false, {0, 10, 50, 60}, {0, 10, 30, 40}, 0.5f},
        {Size(30, 30), false, {0, 10, 20, 30}, {0, 10, 20, 30}, 0.5f},
        // Smaller than both borders: each border takes half, the centre nothing.
        {Size(12, 40), false, {0, 6, 6, 12}, {0, 10, 30, 40}, 0.5f},
        // Flipped: the texture's right border is drawn at the left edge.
        {Size(60, 40), true, {0, 10, 50, 60}, {0, 10, 30, 40}, 29.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.width << "x" << c.content.height << " flip "
                                        << c.flipX);
        // Each case starts from a fresh sprite so that an earlier case's flip or centre rect
        // cannot carry over.
        Sprite* sprite = Sprite::createWithTexture(page(), Rect(0, 0, 30, 30));
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setCenterRectNormalized(Rect(1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3));
        sprite->setContentSize(c.content);
        ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::NINE_SLICE);
        const TrianglesCommand::Triangles& grid = sprite->getPolygonMesh().getTriangles();
        ASSERT_EQ(grid.vertCount, Sprite::kSliceVertexCount);
        ASSERT_EQ(grid.indexCount, Sprite::kSliceIndexCount);
        // Vertices are laid out row by row, four per row, so i % 4 selects the column and i / 4
        // the row.
        for (int i = 0; i < Sprite::kSliceVertexCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(grid.verts[i].vertices.x, c.xs[i % 4], 1e-4);
            EXPECT_NEAR(grid.verts[i].vertices.y, c.ys[i / 4], 1e-4);
        }
        EXPECT_FLOAT_EQ(grid.verts[0].texCoords.u * spritetest::kPageSize, c.u0);
    }
}

TEST_F(SpriteTest, CentreRectBackToWholeIsAQuadAgain)
{
    Sprite* sprite = Sprite::createWithTexture(page(), Rect(0, 0, 30, 30));
    ASSERT_NE(sprite, nullptr);
    // The centre is given in texels of the 30 x 30 rect and is expected back in the same units.
    sprite->setCenterRect(Rect(10, 10, 10, 10));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::NINE_SLICE);
    const Rect centre = sprite->getCenterRect();
    EXPECT_NEAR(centre.origin.x, 10, 1e-4);
    EXPECT_NEAR(centre.origin.y, 10, 1e-4);
    EXPECT_NEAR(centre.size.width, 10, 1e-4);
    EXPECT_NEAR(centre.size.height, 10, 1e-4);
    // A centre covering the whole rect leaves no borders, so the sprite falls back to a plain
    // four-vertex quad.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_EQ(sprite->getPolygonMesh().getVertCount(), 4);
}

// Seven refused calls, each expected to log exactly one line and to leave the frame, render mode
// and texture rect unchanged. The refusals are: a null frame, an unknown frame name, a centre with
// zero width, a centre with negative height, out-of-range indexes 1 and -1 into the one-frame
// "walk" animation, and the unknown animation "run".
TEST_F(SpriteTest, RefusedCallsLeaveTheSpriteAsItWas)
{
    loadSheet(1.0f);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    SpriteFrame* shown = sprite->getSpriteFrame();
    Vector<AnimationFrame*> frames;
    frames.pushBack(AnimationFrame::create(
        SpriteFrameCache::getInstance()->getSpriteFrameByName("tall.png")));
    AnimationCache::getInstance()->addAnimation(Animation::create(frames), "walk");

    testsupport::LogCapture log;
    sprite->setSpriteFrame(nullptr);
    sprite->setSpriteFrameByName("missing.png");
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.0f, 0.5f));
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, -1.0f));
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_EQ(log.lines().size(), 7u);
    EXPECT_EQ(log.count("missing.png"), 1);
    EXPECT_EQ(log.count("run"), 1);
    EXPECT_EQ(sprite->getSpriteFrame(), shown);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(0, 0, 16, 16)));

    // Index 0 is the only valid index into "walk", and it shows "tall.png".
    sprite->setDisplayFrameWithAnimationName("walk", 0);
    EXPECT_EQ(sprite->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("tall.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);
}

TEST_F(SpriteTest, NullTextureShowsTheOneWhiteTexture)
{
    // Both the null-texture factory and the no-argument factory must land on the same texture
    // cached under kWhiteTextureKey, rather than each making its own.
    Sprite* first = Sprite::createWithTexture(nullptr);
    Sprite* second = Sprite::create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Texture2D* white = director->getTextureCache()->getTextureForKey(Sprite::kWhiteTextureKey);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->getTexture(), white);
    EXPECT_EQ(second->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
}

TEST_F(SpriteTest, SpritesFromBase64)
{
    std::ifstream in(dir.file("page.png"), std::ios::binary);
    // Reads the page file's bytes so they can be base64-encoded below.
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Standard base64 encoding. Each group of up to three bytes is packed into 24 bits and split
    // into four 6-bit indexes into kAlphabet. When only one or two bytes remain, the missing
    // trailing characters become '='. For example, with two bytes left the third character comes
    // from bits 6 to 11 and the fourth is '='.
    for (size_t i = 0; i < png.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(png[i]) << 16) |
                           (i + 1 < png.size() ? static_cast<unsigned char>(png[i + 1]) << 8 : 0) |
                           (i + 2 < png.size() ? static_cast<unsigned char>(png[i + 2]) : 0);
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += i + 1 < png.size() ? kAlphabet[(n >> 6) & 63] : '=';
        text += i + 2 < png.size() ? kAlphabet[n & 63] : '=';
    }
    Sprite* own = utils::createSpriteFromBase64(text.c_str());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->getContentSize().equals(Size(64, 64)));
    // The uncached factory must not leave the texture in the cache under the key used next.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("page-key"), nullptr);

    Sprite* cached = utils::createSpriteFromBase64Cached(text.c_str(), "page-key");
    ASSERT_NE(cached, nullptr);
    // The text here is not an image, yet a sprite still comes back. The key is already cached, so
    // the cached texture is reused without the text being decoded.
    Sprite* again = utils::createSpriteFromBase64Cached("not an image", "page-key");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), cached->getTexture());
    // Without a cache key, text that yields no image gives no sprite.
    EXPECT_EQ(utils::createSpriteFromBase64("bm90IGFuIGltYWdl"), nullptr);
}

}  // namespace

namespace {

// A still screen must not cost a re-cull of every node: the default camera is handed the same
// eye transform each frame and only reports a changed view when something really moved.
TEST_F(SpriteTest, StillSceneLeavesTheDefaultCameraUnchanged)
{
    loadSheet(1.0f);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // runScene already draws one frame, and the extra frame lets any first-frame camera update
    // pass before the still frames are checked.
    runScene(scene);
    frame();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_FALSE(camera->isViewProjectionUpdated()) << "still frame " << i;
    }
    // A 5-point move must be enough to mark the view projection as updated on the next frame.
    camera->setPosition(camera->getPosition() + Vec2(5, 0));
    frame();
    EXPECT_TRUE(camera->isViewProjectionUpdated());
}

}  // namespace
