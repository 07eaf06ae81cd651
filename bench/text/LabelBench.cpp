/*
 * Sets up a headless GL context, a fake view and the director's renderer, then builds 100 labels
 * under one retained root. It draws one frame outside the timing, then times frames while counting
 * labels whose content is dirty before each visit. Teardown releases the root, ends the director
 * and empties the current pool before letting go of the view.
 */
#include <benchmark/benchmark.h>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Label.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"

#include <string>
#include <vector>

namespace {

const char* const kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// One frame of 100 labels whose text never changes: after the first frame no label may lay
// out again; the "relayouts" counter reports how many did.
void BM_HundredStaticLabelsFrame(benchmark::State& state)
{
    testsupport::HeadlessGLContext context(256, 256);
    if (!context.isValid()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    using namespace engine;
    Director* director = Director::getInstance();
    auto* view = testsupport::FakeGLView::create(256, 256);
    view->retain();
    director->setOpenGLView(view);
    Configuration::getInstance()->gatherGPUInfo();
    Renderer* renderer = director->getRenderer();

    Node* root = Node::create();
    root->retain();
    std::vector<Label*> labels;
    for (int i = 0; i < 100; ++i) {
        Label* label = Label::createWithSystemFont("", "Helvetica", 12);
        // Each label starts as a system-font label and is switched to the TrueType file; a false
        // return means the font could not be used.
        if (!label->setTTFConfig(TTFConfig(kLiberation, 14))) {
            state.SkipWithError("font missing");
            break;
        }
        label->setString("Label number " + std::to_string(i));
        // Four columns 60 points apart and 25 rows 10 points apart: label 5 sits at (60, 10) and
        // label 99 at (180, 240), inside the 256-point view.
        label->setPosition(static_cast<float>(i % 4) * 60, static_cast<float>(i / 4) * 10);
        root->addChild(label);
        labels.push_back(label);
    }
    root->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();

    int64_t relayouts = 0;
    for (auto _ : state) {
        for (Label* label : labels) relayouts += label->isContentDirty() ? 1 : 0;
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
    state.counters["relayouts"] = static_cast<double>(relayouts);

    root->release();
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    view->release();
}

BENCHMARK(BM_HundredStaticLabelsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
