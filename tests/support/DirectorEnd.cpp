#include "tests/support/DirectorEnd.h"

#include "engine/foundation/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <utility>

namespace testsupport {

namespace {

// Runs its function when the last copy of what captured it goes.
struct RunWhenDropped {
    explicit RunWhenDropped(std::function<void()> function) : function(std::move(function)) {}
    ~RunWhenDropped() { function(); }
    std::function<void()> function;
};

}  // namespace

void endThroughTheMainLoop(engine::Director* director)
{
    director->end();
    director->mainLoop();
}

void framesOfTheNextDirector()
{
    engine::Director* next = engine::Director::getInstance();
    next->mainLoop(0.0f);
    next->mainLoop(0.0f);
    endThroughTheMainLoop(next);
}

void endWithTheWorkerAtTheLastStep(engine::Director* director, WorkerAt& worker)
{
    atTheDirectorsLastStep(director, [&worker] { worker.go(); });
    endThroughTheMainLoop(director);
    framesOfTheNextDirector();
}

void endWithAHookAsTheSceneLeaves(engine::Director* director, std::function<void()> hook)
{
    engine::Scene* scene = engine::Scene::create();
    scene->onExitCallback = std::move(hook);
    director->runWithScene(scene);
    director->mainLoop(0.0f);
    endThroughTheMainLoop(director);
}

void atTheDirectorsLastStep(engine::Director* director, std::function<void()> hook)
{
    auto dropped = std::make_shared<RunWhenDropped>(std::move(hook));
    engine::Node* node = engine::Node::create();
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    // The end removes every listener before the notification node leaves: one added then
    // stays with the dispatcher until the dispatcher goes.
    node->onExitCallback = [dispatcher, dropped] {
        dispatcher->addCustomEventListener("testsupport.last_step",
                                           [dropped](engine::EventCustom*) {});
    };
    director->setNotificationNode(node);
}

}  // namespace testsupport
