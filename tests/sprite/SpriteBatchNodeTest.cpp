/*
 * Checks that a sprite batch node keeps its texture atlas in step with its sprite tree. The
 * fixture loads one generated sheet page as a shared texture. expectInvariants rebuilds the
 * expected drawing order by walking the children with drawingOrder, then requires the batch's
 * descendant list, each sprite's atlas index and each atlas quad to match it slot for slot. A
 * seeded random run of adds, removals and reorders applies that check every tenth step. Shorter
 * tests cover how atlas capacity grows, which children are refused, and what happens when a sprite
 * that has children is removed.
 */
#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace engine;

namespace {

class SpriteBatchNodeTest : public spritetest::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The page must be written before addImage reads it, and a failed ASSERT here stops the
        // test before any test body runs.
        ASSERT_TRUE(spritetest::writeSheetPage(dir.file("page.png")));
        texture = director->getTextureCache()->addImage(dir.file("page.png"));
        ASSERT_NE(texture, nullptr);
    }
    Sprite* makeSprite(float x = 0.0f)
    {
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 16, 16));
        // Passing the step number as x in the random test gives each sprite a different position,
        // so a sprite left in the wrong atlas slot makes the quad memcmp fail.
        sprite->setPosition(x, 2 * x);
        return sprite;
    }

    Texture2D* texture = nullptr;  // weak: the texture cache keeps it
};

// Drawing order: a sprite after its children of negative z, before its others.
void drawingOrder(Node* node, std::vector<Sprite*>* out)
{
    // Non-sprite nodes start as already placed and are never pushed. A sprite is pushed just
    // before its first child of z >= 0, or after all its children if every child has negative z.
    bool placed = dynamic_cast<Sprite*>(node) == nullptr;
    for (Node* child : node->getChildren()) {
        if (!placed && child->getLocalZOrder() >= 0) {
            out->push_back(static_cast<Sprite*>(node));
            placed = true;
        }
        drawingOrder(child, out);
    }
    if (!placed) {
        out->push_back(static_cast<Sprite*>(node));
    }
}

void expectInvariants(SpriteBatchNode* batch)
{
    // drawingOrder reads getChildren in its stored order, so the batch's children are sorted first
    // and that order means z order.
    batch->sortAllChildren();
    for (Node* child : batch->getChildren()) {
        // Transforms are refreshed before the comparison, so each sprite's quad and its atlas copy
        // are built from the current positions.
        child->updateTransform();
    }
    const std::vector<Sprite*>& descendants = batch->getDescendants();
    TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), static_cast<int64_t>(descendants.size()));
    std::vector<Sprite*> expected;
    for (Node* child : batch->getChildren()) {
        drawingOrder(child, &expected);
    }
    ASSERT_EQ(descendants, expected);
    for (size_t i = 0; i < descendants.size(); ++i) {
        SCOPED_TRACE(i);
        Sprite* sprite = descendants[i];
        EXPECT_EQ(sprite->getAtlasIndex(), static_cast<int64_t>(i));
        EXPECT_EQ(sprite->getBatchNode(), batch);
        const V3F_C4B_T2F_Quad quad = sprite->getQuad();
        // The comparison is byte for byte, so the vertices, colours and texture coordinates must
        // all match.
        EXPECT_EQ(std::memcmp(&atlas->getQuads()[i], &quad, sizeof(quad)), 0);
    }
}

TEST_F(SpriteBatchNodeTest, SlotsFollowDrawingOrderAfterRandomChanges)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 2);
    ASSERT_NE(batch, nullptr);
    batch->retain();
    // The fixed seed makes the 300-step sequence the same on every run, so the step named by
    // SCOPED_TRACE can be replayed.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const std::vector<Sprite*> present = batch->getDescendants();
        // With no sprites present, op is forced to 0 (add to the batch). Otherwise 0 and 1 add, 2
        // removes and 3 reorders, so adds take half of the picks.
        const int op = present.empty() ? 0 : pick(4);
        if (op <= 1) {
            Node* parent = present.empty() || op == 0
                               ? static_cast<Node*>(batch)
                               : present[static_cast<size_t>(pick(static_cast<int>(present.size())))];
            // z ranges from -2 to 2, so children land on both sides of their parent in drawing
            // order.
            parent->addChild(makeSprite(static_cast<float>(step)), pick(5) - 2);
        } else if (op == 2) {
            present[static_cast<size_t>(pick(static_cast<int>(present.size())))]
                ->removeFromParent();
        } else {
            Sprite* sprite = present[static_cast<size_t>(pick(static_cast<int>(present.size())))];
            sprite->getParent()->reorderChild(sprite, pick(5) - 2);
        }
        // Steps 9, 19, … 299 are checked, so the final state is checked too.
        if (step % 10 == 9) {
            expectInvariants(batch);
            // An ASSERT inside expectInvariants only returns from that helper, so the loop must
            // stop here itself.
            if (HasFatalFailure()) {
                break;
            }
        }
    }
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    batch->release();
}

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThird)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 2);
    batch->addChild(makeSprite());
    batch->addChild(makeSprite());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 2);
    batch->addChild(makeSprite());
    // Adding a third sprite to a full atlas of capacity 2 leaves it at capacity 4.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 4);
    // A requested capacity of 0 falls back to the default.
    EXPECT_EQ(SpriteBatchNode::createWithTexture(texture, 0)->getTextureAtlas()->getCapacity(),
              SpriteBatchNode::kDefaultCapacity);
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotDraw)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* inside = makeSprite();
    batch->addChild(inside);
    Sprite* white = Sprite::create();
    Node* plain = Node::create();
    Sprite* carrier = makeSprite();
    carrier->addChild(Node::create());

    testsupport::LogCapture log;
    batch->addChild(plain);
    batch->addChild(white);
    batch->addChild(carrier);
    inside->addChild(Node::create());
    inside->addChild(Sprite::create());
    batch->setTexture(nullptr);
    // Six refused calls give six lines: the plain node, the textureless sprite, the sprite
    // carrying a plain node, both children given to inside, and the null texture.
    EXPECT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(inside->getChildrenCount(), 0);
    EXPECT_EQ(batch->getDescendants().size(), 1u);
    EXPECT_EQ(batch->getTexture(), texture);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteBatchNodeTest, RemovingASpriteTakesItsChildrenAlong)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* parent = makeSprite();
    batch->addChild(makeSprite());
    batch->addChild(parent);
    parent->addChild(makeSprite(), -1);
    parent->addChild(makeSprite(), 1);
    batch->addChild(makeSprite());
    expectInvariants(batch);
    // Worked order: first sprite 0, parent's z -1 child 1, parent 2, its z 1 child 3, last sprite
    // 4.
    EXPECT_EQ(parent->getAtlasIndex(), 2);
    batch->removeChild(parent, true);
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(parent->getRenderMode(), Sprite::RenderMode::QUAD);
    expectInvariants(batch);
    // Of the five sprites, the parent and its two children leave together, so two remain.
    EXPECT_EQ(batch->getDescendants().size(), 2u);
}

}  // namespace
