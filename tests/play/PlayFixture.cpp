/*
 * Implements the shared play fixture. Each test gets a fresh PlayWorld, games start through it,
 * and taps and drags are sent as touches with a frame run after each event; worldBox turns a
 * node's local box into world points.
 */
#include "tests/play/PlayFixture.h"

#include "engine/scene/Node.h"

#include <algorithm>

using namespace engine;

namespace playtest {

// Both corners are converted and then sorted per axis, so a transform that flips an axis still
// gives a non-negative width and height.
Rect worldBox(Node* node, float bottom, float top)
{
    const Vec2 a = node->convertToWorldSpace(Vec2(0, bottom));
    const Vec2 b = node->convertToWorldSpace(Vec2(node->getContentSize().width, top));
    const Vec2 low(std::min(a.x, b.x), std::min(a.y, b.y));
    return Rect(low, Size(std::max(a.x, b.x) - low.x, std::max(a.y, b.y) - low.y));
}

Rect worldBox(Node* node)
{
    return worldBox(node, 0, node->getContentSize().height);
}

void PlayFixture::SetUp()
{
    world = std::make_unique<PlayWorld>();
    ASSERT_TRUE(world->error().empty()) << world->error();
}

void PlayFixture::TearDown()
{
    // The game pointer is cleared before the world that owns its scene is destroyed.
    game = nullptr;
    world.reset();
}

Game* PlayFixture::startGame(int mode, int pack, int puzzle)
{
    game = world->startGame(mode, pack, puzzle);
    EXPECT_NE(game, nullptr);
    return game;
}

void PlayFixture::drag(const Vec2& from, const Vec2& to, int steps)
{
    touchDown(from);
    frames(1);
    // The moves are evenly spaced and the last one lands exactly on the target: with the default 6
    // steps and a 50-point drag, each move advances about 8.33 points.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
        frames(1);
    }
    touchUp(to);
    frames(1);
}

void PlayFixture::tap(Node* node)
{
    // A null node fails here, but the failure returns only from tap, not from the calling test.
    ASSERT_NE(node, nullptr);
    const Size& size = node->getContentSize();
    const Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    touchDown(centre);
    frames(1);
    touchUp(centre);
    frames(1);
}

}  // namespace playtest
