#include <benchmark/benchmark.h>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kParents = 40;
constexpr int kChildrenPerParent = 49;  // 40 + 40 x 49 = 2,000 nodes

// One visit of 2,000 nodes none of which changed since the last frame: no child is sorted
// and no model-view matrix is multiplied, so this measures the walk itself.
void BM_VisitTwoThousandUnchangedNodes(benchmark::State& state)
{
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    scene->retain();
    for (int p = 0; p < kParents; ++p) {
        Node* parent = Node::create();
        parent->setPosition(static_cast<float>(p), 10.0f);
        scene->addChild(parent, p % 3 - 1);
        for (int c = 0; c < kChildrenPerParent; ++c) {
            Node* child = Node::create();
            child->setPosition(static_cast<float>(c), static_cast<float>(p));
            child->setRotation(static_cast<float>(c));
            parent->addChild(child, c % 5 - 2);
        }
    }
    Renderer* renderer = director->getRenderer();
    // The first visit sorts and builds every transform.
    scene->visit(renderer, Mat4::IDENTITY, 0);

    for (auto _ : state) {
        scene->visit(renderer, Mat4::IDENTITY, 0);
    }
    state.SetItemsProcessed(state.iterations() * (kParents * (kChildrenPerParent + 1)));

    scene->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

BENCHMARK(BM_VisitTwoThousandUnchangedNodes);

}  // namespace
