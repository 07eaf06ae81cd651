#include "engine/foundation/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"
#include "game/data/PlayMode.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "tests/play/PlayWorld.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// The expert pack's puzzles fill the board most.
constexpr int kPack = 3;
constexpr int kPuzzle = 0;

// A movable block of the puzzle with room to slide, or null.
Block* movableBlock(Game* game, float* room)
{
    for (Node* child : game->getPuzzle()->getChildren()) {
        auto* block = dynamic_cast<Block*>(child);
        if (block == nullptr || block->isFixed()) {
            continue;
        }
        const auto range = game->getBoard()->getMoveRange(*block);
        if (range.second > 0) {
            *room = block->isHorizontal() ? range.second : -range.second;
            return block;
        }
    }
    return nullptr;
}

// One frame, with the software renderer made to finish its raster work: the headless view's
// present does not wait for it, and the figure would leave it out.
void drawnFrame(playtest::PlayWorld& world)
{
    world.frames(1);
    glFinish();
}

void reportFrame(benchmark::State& state, playtest::PlayWorld& world, Game* game)
{
    Renderer* renderer = world.director->getRenderer();
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.counters["vertices"] = static_cast<double>(renderer->getDrawnVertices());
    state.counters["blocks"] = static_cast<double>(game->getPuzzle()->getBlockCount());
}

// The challenge puzzle on screen with its slide-in over, or null after marking the run as
// skipped.
Game* startSettledGame(benchmark::State& state, playtest::PlayWorld& world)
{
    if (!world.error().empty()) {
        state.SkipWithError(world.error().c_str());
        return nullptr;
    }
    Game* game = world.startGame(kPlayModeChallenge, kPack, kPuzzle);
    world.frames(30);
    return game;
}

// One frame of the play screen in challenge mode with nothing moving.
void BM_PlayScreenIdleFrame(benchmark::State& state)
{
    playtest::PlayWorld world;
    Game* game = startSettledGame(state, world);
    if (game == nullptr) {
        return;
    }
    for (auto _ : state) {
        drawnFrame(world);
    }
    reportFrame(state, world, game);
}
BENCHMARK(BM_PlayScreenIdleFrame)->Unit(benchmark::kMicrosecond);

// One frame with a block following the finger: the move event, the clamp and the draw.
void BM_PlayScreenDragFrame(benchmark::State& state)
{
    playtest::PlayWorld world;
    Game* game = startSettledGame(state, world);
    if (game == nullptr) {
        return;
    }
    float room = 0.0f;
    Block* block = movableBlock(game, &room);
    if (block == nullptr) {
        state.SkipWithError("no block can move");
        return;
    }
    const Vec2 start = game->getPuzzle()->convertToWorldSpace(block->getPosition());
    const Vec2 axis = block->isHorizontal() ? Vec2(room, 0) : Vec2(0, room);
    world.touchDown(start);
    world.frames(1);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over the free range, past it at the ends (clamped).
        const float t = static_cast<float>(step % 32) / 16.0f;
        world.touchMove(start + axis * (t <= 1.0f ? t * 1.2f : (2.0f - t) * 1.2f));
        drawnFrame(world);
        ++step;
    }
    world.touchUp(start);
    world.frames(1);
    reportFrame(state, world, game);
}
BENCHMARK(BM_PlayScreenDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
