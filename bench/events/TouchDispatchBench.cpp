/*
 * Times how long the engine's event dispatcher takes to offer touch events to 500 touch listeners,
 * each bound to a node of its own in a running scene. The director first gets an empty scene and
 * one main loop pass. The nodes and listeners are then added, and the same began and ended events
 * are dispatched again in each iteration. Afterwards the touch is released, the director ended and
 * the current autorelease pool cleared.
 */
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

constexpr int kListeners = 500;

// A began and an ended event for one touch, offered to 500 scene-graph listeners of which none
// claims it, so every listener is asked; the order is sorted once and stays clean.
void BM_TouchDispatchTo500SceneGraphListeners(benchmark::State& state)
{
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.0f);

    int offered = 0;
    for (int i = 0; i < kListeners; ++i) {
        Node* node = Node::create();
        // Local z orders run from -3 to 3, so the listeners are spread over seven orders: i = 0
        // gives -3, i = 10 gives 0, i = 13 gives 3.
        scene->addChild(node, i % 7 - 3);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&offered](Touch*, Event*) {
            ++offered;
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    // Both events share this one touch, made with new and released after the timed loop.
    Touch* touch = new Touch();
    touch->setTouchInfo(0, 100.0f, 100.0f);
    EventTouch began;
    began.setEventCode(EventTouch::EventCode::BEGAN);
    began.addTouch(touch);
    EventTouch ended;
    ended.setEventCode(EventTouch::EventCode::ENDED);
    ended.addTouch(touch);

    for (auto _ : state) {
        dispatcher->dispatchEvent(&began);
        dispatcher->dispatchEvent(&ended);
    }
    benchmark::DoNotOptimize(offered);
    // Each iteration counts as 500 items, so the items-per-second figure reads as listeners per
    // second.
    state.SetItemsProcessed(state.iterations() * kListeners);

    touch->release();
    // The director ends, then runs one more main loop pass before the pool is cleared of what the
    // benchmark created.
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

BENCHMARK(BM_TouchDispatchTo500SceneGraphListeners);

}  // namespace
