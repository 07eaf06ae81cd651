#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/runtime/DirectorRenderHost.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/gl/GLRecorder.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kSprites = 1000;

class RecorderHost : public DirectorRenderHost {
public:
    int getMaxTextureSize() const override { return 4096; }
};

// A director on a fake view with GL calls recorded (and the record cleared as it grows), and
// one generated sheet in the frame cache.
struct World {
    World()
    {
        previousHost = setRenderHost(&host);
        spritetest::writeSheetPage(dir.file("page.png"));
        spritetest::writeSheet(dir.file("sheet.plist"), 3, "page.png");
        director = Director::getInstance();
        view = testsupport::FakeGLView::create();
        view->retain();
        director->setOpenGLView(view);
    }
    ~World()
    {
        SpriteFrameCache::destroyInstance();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        view->release();
        setRenderHost(previousHost);
    }

    gltest::GLRecorder gl;
    RecorderHost host;
    RenderHost* previousHost = nullptr;
    testsupport::TempDir dir;
    Director* director = nullptr;
    testsupport::FakeGLView* view = nullptr;
};

const char* const kFrames[] = {"plain.png", "trimmed.png", "tall.png", "turned.png"};

// One frame (visit and render) of 1,000 sprites from one sheet, loose or in a batch node; the
// counter reports the draw calls after batching.
void frameOfSprites(benchmark::State& state, bool batched)
{
    World world;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(world.dir.file("sheet.plist"));
    Node* root = Node::create();
    root->retain();
    Node* parent = root;
    if (batched) {
        Sprite* first = Sprite::createWithSpriteFrameName(kFrames[0]);
        parent = SpriteBatchNode::createWithTexture(first->getTexture(), kSprites);
        root->addChild(parent);
    }
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(kFrames[i % 4]);
        sprite->setPosition(static_cast<float>(i % 40) * 16, static_cast<float>(i / 40) * 16);
        parent->addChild(sprite);
    }
    Renderer* renderer = world.director->getRenderer();
    for (auto _ : state) {
        renderer->clearDrawStats();
        root->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
        world.gl.calls.clear();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    root->release();
}

void BM_ThousandSpritesLoose(benchmark::State& state)
{
    frameOfSprites(state, false);
}
BENCHMARK(BM_ThousandSpritesLoose)->Unit(benchmark::kMicrosecond);

void BM_ThousandSpritesBatched(benchmark::State& state)
{
    frameOfSprites(state, true);
}
BENCHMARK(BM_ThousandSpritesBatched)->Unit(benchmark::kMicrosecond);

// Whole frames of the director (update, visit with culling, render) over 1,000 sprites: a still
// scene against the same scene with every sprite moved each frame. A still screen should cost a
// small fraction of a moving one, since nothing has to be transformed or culled again.
void sceneFrames(benchmark::State& state, bool moving)
{
    World world;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(world.dir.file("sheet.plist"));
    Scene* scene = Scene::create();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(kFrames[i % 4]);
        sprite->setPosition(static_cast<float>(i % 40) * 8, static_cast<float>(i / 40) * 16);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    world.director->runWithScene(scene);
    world.director->mainLoop();
    float step = 0.5f;
    for (auto _ : state) {
        if (moving) {
            step = -step;
            for (Sprite* sprite : sprites) {
                sprite->setPositionX(sprite->getPositionX() + step);
            }
        }
        world.director->mainLoop();
        world.gl.calls.clear();
    }
    state.counters["draw_calls"] =
        static_cast<double>(world.director->getRenderer()->getDrawnBatches());
}

void BM_SceneStill(benchmark::State& state)
{
    sceneFrames(state, false);
}
BENCHMARK(BM_SceneStill)->Unit(benchmark::kMicrosecond);

void BM_SceneMoving(benchmark::State& state)
{
    sceneFrames(state, true);
}
BENCHMARK(BM_SceneMoving)->Unit(benchmark::kMicrosecond);

// Reading and registering one sheet (its texture stays cached between rounds).
void BM_LoadOneSheet(benchmark::State& state)
{
    World world;
    const std::string sheet = world.dir.file("sheet.plist");
    for (auto _ : state) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        world.gl.calls.clear();
    }
}
BENCHMARK(BM_LoadOneSheet)->Unit(benchmark::kMicrosecond);

}  // namespace
