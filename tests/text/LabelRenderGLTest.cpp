#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TestData.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 64;
constexpr const char* kLiberation =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Ink {
    int inside = 0;   // bright pixels inside the label's box
    int outside = 0;  // bright pixels anywhere else
    int columns = 0;  // columns of the box holding ink
};

// Draws one white label on black at (8, 8), anchored bottom-left, in a scene that the director
// draws for one frame, and counts ink: glyphs must leave marks across the box and nothing
// outside it.
class LabelRenderGL : public testing::Test {
protected:
    Ink render(const std::function<Node*()>& make, Rect* box)
    {
        Ink ink;
        testsupport::HeadlessGLContext context(kWidth, kHeight);
        if (!context.isValid()) {
            ADD_FAILURE() << context.error();
            return ink;
        }
        Director* director = Director::getInstance();
        auto* view = testsupport::attachContextView(director, kWidth, kHeight);

        Scene* scene = Scene::create();
        Node* label = make();
        if (label != nullptr) {
            label->setAnchorPoint(Vec2(0, 0));
            label->setPosition(8, 8);
            scene->addChild(label);
            const Size size = label->getContentSize();
            *box = Rect(8, 8, size.width, size.height);
        }
        director->runWithScene(scene);
        director->mainLoop();

        std::vector<unsigned char> rgba(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<bool> inkColumn(kWidth, false);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (rgba[(y * kWidth + x) * 4] < 128) continue;
                // One pixel of slack for filtering at the box's edges.
                const bool in = x >= box->origin.x - 1 && x <= box->getMaxX() + 1 &&
                                y >= box->origin.y - 1 && y <= box->getMaxY() + 1;
                (in ? ink.inside : ink.outside) += 1;
                if (in) inkColumn[x] = true;
            }
        }
        for (bool marked : inkColumn) ink.columns += marked ? 1 : 0;

        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        view->release();
        return ink;
    }

    void expectLegible(const Ink& ink, const Rect& box)
    {
        EXPECT_GT(box.size.width, 20);
        EXPECT_GT(box.size.height, 8);
        EXPECT_EQ(ink.outside, 0);
        // Strokes, not a filled box: some ink, well under the whole box.
        EXPECT_GT(ink.inside, 30);
        EXPECT_LT(ink.inside, box.size.width * box.size.height * 0.7f);
        // Several separate letters spread across the width.
        EXPECT_GT(ink.columns, box.size.width * 0.3f);
    }
};

// The harness itself: a white untextured sprite fills its box.
TEST_F(LabelRenderGL, PlainSpriteFillsItsBox)
{
    Rect box;
    const Ink ink = render(
        []() -> Node* {
            Sprite* sprite = Sprite::create();
            sprite->setTextureRect(Rect(0, 0, 30, 20));
            return sprite;
        },
        &box);
    EXPECT_GE(ink.inside, 30 * 20);
    EXPECT_EQ(ink.outside, 0);
}

TEST_F(LabelRenderGL, SystemFontLabelDrawsItsText)
{
    Rect box;
    const Ink ink = render(
        []() -> Node* { return Label::createWithSystemFont("Parvo", "Helvetica", 20); }, &box);
    expectLegible(ink, box);
}

Node* makeTrueTypeLabel()
{
    Label* label = Label::createWithSystemFont("", "Helvetica", 12);
    EXPECT_TRUE(label->setTTFConfig(TTFConfig(kLiberation, 20)));
    label->setString("Parvo");
    return label;
}

Node* makeBitmapFontLabel()
{
    const std::string fnt =
        std::string(PARVOLUX_TEST_SAMPLE_BUNDLE_DIR) + "/images/hd/sample-font.fnt";
    Label* label = Label::createWithSystemFont("", "Helvetica", 12);
    EXPECT_TRUE(label->setBMFontFilePath(fnt, Vec2(), 20));
    label->setString("Parvo");
    return label;
}

TEST_F(LabelRenderGL, TrueTypeLabelDrawsItsText)
{
    Rect box;
    const Ink ink = render(makeTrueTypeLabel, &box);
    expectLegible(ink, box);
}

TEST_F(LabelRenderGL, BitmapFontLabelDrawsItsText)
{
    Rect box;
    const Ink ink = render(makeBitmapFontLabel, &box);
    expectLegible(ink, box);
}

// Its glyphs lie on the second of two pages; the first is empty.
TEST_F(LabelRenderGL, BitmapFontOfTwoPagesDrawsFromItsLastPage)
{
    Rect box;
    const Ink ink = render(
        []() -> Node* {
            Label* label = Label::createWithSystemFont("", "Helvetica", 12);
            EXPECT_TRUE(label->setBMFontFilePath(testsupport::dataFile("two-pages.fnt")));
            label->setString("ABAB");
            return label;
        },
        &box);
    expectLegible(ink, box);
}

// A label that outlives its director keeps its atlas, which rebuilds its page when the director
// purges the font caches; that page's texture must not bring back a program cache whose
// programs belong to the ending context, or the next context draws nothing.
TEST_F(LabelRenderGL, NextContextDrawsAfterALabelOutlivedItsDirector)
{
    Rect box;
    Node* held = nullptr;
    const Ink first = render(
        [&held]() {
            held = makeTrueTypeLabel();
            held->retain();
            return held;
        },
        &box);
    expectLegible(first, box);
    held->release();
    const Ink second = render(makeBitmapFontLabel, &box);
    expectLegible(second, box);
}

}  // namespace
