#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/builtin/BuiltinImages.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/FrameCompare.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

constexpr int kSize = 64;

// A headless Mesa context with the director drawing on it and a generated sheet's frames in
// the cache; the director ends with the test.
class SheetRenderGL : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isValid()) << context.error();
        ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
        ASSERT_TRUE(spritetest::writeSheet(dir.file("sheet.plist"), 3, "page.png"));
        director = Director::getInstance();
        view = testsupport::attachContextView(director, kSize, kSize);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("sheet.plist"));
    }
    void TearDown() override
    {
        if (director == nullptr) {
            return;
        }
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        view->release();
    }

    // A sprite of the named frame with its bottom-left corner at (x, y).
    static Sprite* place(Node* parent, const char* frame, float x, float y)
    {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite != nullptr) {
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(x, y);
            parent->addChild(sprite);
        }
        return sprite;
    }

    testsupport::HeadlessGLContext context{kSize, kSize};
    testsupport::TempDir dir;
    Director* director = nullptr;
    testsupport::FakeGLView* view = nullptr;
};

// A scene of sprites cut from a generated sheet, drawn by the director for one frame on a
// headless Mesa context and read back; every pixel is compared with boxes of the frames'
// colours on black.
TEST_F(SheetRenderGL, SheetSpritesDrawWhereTheyBelong)
{
    Renderer* renderer = director->getRenderer();
    Scene* scene = Scene::create();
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
        {4, 4, 20, 20, 0xFF0000FF},  {30, 4, 38, 28, 0x0000FFFF},  {4, 40, 24, 50, 0xFFFF00FF},
        {44, 4, 60, 20, 0xFF0000FF}, {36, 36, 52, 44, 0x00FF00FF}, {44, 44, 60, 60, 0xFF0000FF},
    };
    EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, boxes), 0);
}

// The statistics of an empty scene, drawn on a headless context: the frame-rate line "00.0"
// sits at the bottom left, each '0' the strip's '0' cell (within the 4-bit rounding of the
// glyph texture), and nothing is drawn right of the widest line, "00000".
TEST(SpriteRenderGL, StatisticsGlyphsAreTheStripCells)
{
    constexpr int kWidth = 96;
    constexpr int kHeight = 80;
    constexpr int kCellWidth = 12;
    constexpr int kCellHeight = 32;
    constexpr int kZeroCell = '0' - '.';
    constexpr int kLineSpacing = 22;
    constexpr int kTolerance = 24;  // two 4-bit channels multiplied
    testsupport::HeadlessGLContext context(kWidth, kHeight);
    ASSERT_TRUE(context.isValid()) << context.error();
    Image* strip = new Image();
    ASSERT_TRUE(strip->initWithImageData(kStatsGlyphImage.png,
                                         static_cast<int64_t>(kStatsGlyphImage.size)));

    Director* director = Director::getInstance();
    auto* view = testsupport::attachContextView(director, kWidth, kHeight);
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    director->mainLoop();

    // The cell is drawn with its edges half a texel inward, so 11 x 31 texels spread over
    // 12 x 32 pixels: each pixel is the linear blend of the texels around its sample point.
    const auto texel = [strip](int column, int row, int channel) -> float {
        column = std::clamp(column, 0, kCellWidth - 1);
        row = std::clamp(row, 0, kCellHeight - 1);
        return strip
            ->getData()[(row * strip->getWidth() + kZeroCell * kCellWidth + column) * 4 + channel];
    };
    const auto sample = [&texel](float u, float v, int channel) {
        const int c = static_cast<int>(std::floor(u - 0.5f));
        const int r = static_cast<int>(std::floor(v - 0.5f));
        const float fu = u - 0.5f - c;
        const float fv = v - 0.5f - r;
        return (texel(c, r, channel) * (1 - fu) + texel(c + 1, r, channel) * fu) * (1 - fv) +
               (texel(c, r + 1, channel) * (1 - fu) + texel(c + 1, r + 1, channel) * fu) * fv;
    };
    int wrong = 0;
    int ink = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int expected = 0;
            // The third character of "00.0" is the point.
            const int glyph = x / kCellWidth;
            if (y < kLineSpacing && glyph < 4 && glyph != 2) {
                const float u = 0.5f + (x % kCellWidth + 0.5f) * (kCellWidth - 1) / kCellWidth;
                const float v = 0.5f + (kCellHeight - y - 0.5f) * (kCellHeight - 1) / kCellHeight;
                const float red = sample(u, v, 0);
                expected = static_cast<int>(std::lround(
                    strip->hasPremultipliedAlpha() ? red : red * sample(u, v, 3) / 255));
                ink += expected;
            } else if (x < 5 * kCellWidth) {
                continue;  // the point and the lines above, which overlap this one
            }
            const int red = static_cast<int>(context.pixel(x, y) >> 24);
            if (std::abs(red - expected) > kTolerance && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << red << ", expected "
                              << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, 0);

    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
    strip->release();
}

// The renderer keeps what it sent for each run of sprites and sends again only what changed:
// after still frames, a sprite that moves, turns black or shows another frame, and a colour
// layer between the two runs that grows, must all draw as they now are, in the frame of the
// change and in the still frame after it.
TEST_F(SheetRenderGL, ChangesAfterStillFramesDrawWhereTheyNowAre)
{
    Scene* scene = Scene::create();
    Sprite* red = place(scene, "plain.png", 4, 4);
    Sprite* blue = place(scene, "tall.png", 24, 4);
    // Drawn by its own command, so the sprites before and after it are two runs.
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 8, 8);
    layer->setPosition(40, 4);
    scene->addChild(layer);
    Sprite* yellow = place(scene, "turned.png", 4, 40);
    Sprite* second = place(scene, "plain.png", 40, 40);
    ASSERT_TRUE(red && blue && yellow && second);

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<testsupport::PixelBox> boxes;
    };
    const std::vector<Step> steps = {
        {"still",
         [] {},
         {{4, 4, 20, 20, 0xFF0000FF},
          {24, 4, 32, 28, 0x0000FFFF},
          {40, 4, 48, 12, 0xFFFFFFFF},
          {4, 40, 24, 50, 0xFFFF00FF},
          {40, 40, 56, 56, 0xFF0000FF}}},
        {"the first sprite moves up",
         [red] { red->setPosition(4, 20); },
         {{4, 20, 20, 36, 0xFF0000FF},
          {24, 4, 32, 28, 0x0000FFFF},
          {40, 4, 48, 12, 0xFFFFFFFF},
          {4, 40, 24, 50, 0xFFFF00FF},
          {40, 40, 56, 56, 0xFF0000FF}}},
        {"the tall sprite turns black",
         [blue] { blue->setColor(Color3B::BLACK); },
         {{4, 20, 20, 36, 0xFF0000FF},
          {40, 4, 48, 12, 0xFFFFFFFF},
          {4, 40, 24, 50, 0xFFFF00FF},
          {40, 40, 56, 56, 0xFF0000FF}}},
        {"the turned sprite shows the plain frame",
         [yellow] { yellow->setSpriteFrameByName("plain.png"); },
         {{4, 20, 20, 36, 0xFF0000FF},
          {40, 4, 48, 12, 0xFFFFFFFF},
          {4, 40, 20, 56, 0xFF0000FF},
          {40, 40, 56, 56, 0xFF0000FF}}},
        {"the layer grows and the last sprite moves",
         [layer, second] {
             layer->setContentSize(Size(16, 8));
             second->setPosition(44, 44);
         },
         {{4, 20, 20, 36, 0xFF0000FF},
          {40, 4, 56, 12, 0xFFFFFFFF},
          {4, 40, 20, 56, 0xFF0000FF},
          {44, 44, 60, 60, 0xFF0000FF}}},
    };

    director->runWithScene(scene);
    director->mainLoop();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (int frame = 0; frame < 2; ++frame) {
            director->mainLoop();
            EXPECT_EQ(testsupport::countWrongPixels(kSize, kSize, step.boxes), 0)
                << "frame " << frame;
        }
    }
}

}  // namespace
