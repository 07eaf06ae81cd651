#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Vec2.h"
#include "tests/play/PlayWorld.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
class Node;
}

namespace playtest {

// Two points equal to the last bit, printed on failure.
inline ::testing::AssertionResult samePoint(const engine::Vec2& a, const engine::Vec2& b)
{
    if (a.x == b.x && a.y == b.y) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") != (" << b.x << ", " << b.y << ")";
}

// A node's box in world points; with bottom and top, the band of it between those heights of
// its own.
engine::Rect worldBox(engine::Node* node);
engine::Rect worldBox(engine::Node* node, float bottom, float top);

// A play world for each test (see PlayWorld), with the log captured.
class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Game* startGame(int mode, int pack, int puzzle);
    void frames(int count) { world->frames(count); }
    // Runs frames until the condition holds or the limit passes; true when it held.
    template <class Condition>
    bool runUntil(Condition condition, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            frames(1);
        }
        return condition();
    }

    void touchDown(const engine::Vec2& point, intptr_t id = 1) { world->touchDown(point, id); }
    void touchMove(const engine::Vec2& point, intptr_t id = 1) { world->touchMove(point, id); }
    void touchUp(const engine::Vec2& point, intptr_t id = 1) { world->touchUp(point, id); }
    // Down on from, one move per frame to to, up; frames drawn in between.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 6);
    // Down and up on the centre of the node, a frame apart.
    void tap(engine::Node* node);
    void backKey() { world->backKey(); }
    Block* blockAt(int column, int row) const { return world->blockAt(column, row); }

    testsupport::LogCapture log;
    std::unique_ptr<PlayWorld> world;
    Game* game = nullptr;  // weak: the running scene's
};

}  // namespace playtest
