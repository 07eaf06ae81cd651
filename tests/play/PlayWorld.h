#pragma once

#include "engine/foundation/Vec2.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Director;
class Node;
}  // namespace engine

class Block;
class Game;

namespace playtest {

// A board cell's side in design points (the plain sheet's blocks are this long per cell).
constexpr float kCell = 50.0f;

// The build's bundle (puzzles.db, users.db, string tables).
std::string bundleDirectory();

// The play screen as the program runs it: a director drawing on a headless Mesa context at the
// design size, the game's data booted over a fresh writable folder, and a sheet of plain frames
// under every name the play screens ask for (blocks the size of their cells).
class PlayWorld {
public:
    PlayWorld();
    ~PlayWorld();
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    // Why the world could not be made (empty when it is ready).
    const std::string& error() const { return error_; }

    // The profile's mode, pack and puzzle, then a new play scene run and drawn twice.
    Game* startGame(int mode, int pack, int puzzle);
    // Frames of 1/60 s.
    void frames(int count);

    // One finger, in design points with the origin bottom left (the engine's world).
    void touchDown(const engine::Vec2& point, intptr_t id = 1);
    void touchMove(const engine::Vec2& point, intptr_t id = 1);
    void touchUp(const engine::Vec2& point, intptr_t id = 1);
    void backKey();

    // The block of the puzzle whose left/top end is on the cell; null when none is.
    Block* blockAt(int column, int row) const;

    testsupport::TempDir temp;
    std::string folder;  // with a trailing "/"
    std::unique_ptr<testsupport::HeadlessGLContext> context;
    engine::Director* director = nullptr;
    testsupport::FakeGLView* view = nullptr;  // retained
    Game* game = nullptr;                      // weak: the running scene's

private:
    bool addPlainSheet();

    std::string error_;
};

}  // namespace playtest
