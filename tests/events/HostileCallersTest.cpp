// Listeners that do what callers do from inside a dispatch: drop the dispatcher, their node or
// another listener, replace their own callback, clear every listener, end the director, or
// dispatch again after reordering the tree. Each row runs through the director's own
// dispatcher and scene (or a dispatcher of its own where the row drops it) and compares what
// was heard; under AddressSanitizer a row that reads freed memory fails outright.

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/RowNames.h"
#include "tests/support/SelfReplacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Heard = std::vector<std::string>;

// What a row works with: the running director's dispatcher and scene.
struct Stage {
    // Used by the row that ends the director from inside a dispatch.
    Director* director;
    EventDispatcher* dispatcher;
    Scene* scene;
    // Names in the order listeners ran, plus the "let go of" lines from LastReference; the test
    // compares it with the row's expected list.
    Heard heard;

    // A custom listener on "x" at the fixed priority, recording its name.
    EventListenerCustom* fixed(const std::string& name, int priority,
                               std::function<void()> act = nullptr)
    {
        // Fixed priorities run in ascending order here, so priority 1 is heard before 2 within one
        // dispatch.
        EventListenerCustom* listener = recorder(name, std::move(act));
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
    // A custom listener on "x" with the node's drawing order, recording its name.
    EventListenerCustom* onNode(const std::string& name, Node* node,
                                std::function<void()> act = nullptr)
    {
        EventListenerCustom* listener = recorder(name, std::move(act));
        // Scene-graph listeners run by their node's drawing order, so a child at z 3 is heard
        // before one at z 2.
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    // Records its name, then acts.
    EventListenerCustom* recorder(const std::string& name, std::function<void()> act)
    {
        // The lambda captures this, so the Stage must outlive every dispatch that can reach the
        // listener; name and act are copied in.
        return EventListenerCustom::create("x", [this, name, act](EventCustom*) {
            heard.push_back(name);
            if (act) {
                act();
            }
        });
    }
    Node* child(int z)
    {
        Node* node = Node::create();
        scene->addChild(node, z);
        return node;
    }
    // Dispatches the custom event "x" through the director's dispatcher, returning only once every
    // listener reached has run.
    void x() { dispatcher->dispatchCustomEvent("x"); }
};

void drainPool()
{
    // Releases what only the current pool still held, so afterwards a listener or node made with
    // create is kept alive by the dispatcher or scene alone.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Lets go of one reference when the last copy of what captured it goes, and says so.
struct LastReference {
    LastReference(Ref* object, Heard* heard, std::string name)
        : object(object), heard(heard), name(std::move(name))
    {
    }
    ~LastReference()
    {
        object->release();
        heard->push_back("let go of " + name);
    }
    Ref* object;
    Heard* heard;
    std::string name;
};

// Builds a one-touch event with the given phase on the stack and dispatches it at once.
void touchEvent(Stage& stage, EventTouch::EventCode code, Touch* touch)
{
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    stage.dispatcher->dispatchEvent(&event);
}

struct HostileRow {
    const char* name;
    std::function<void(Stage&)> run;
    Heard expected;
};

const HostileRow kRows[] = {
    {"a listener lets go of the last reference to its dispatcher",
     [](Stage& stage) {
         // Made with new and held by nothing else, so the release inside the first listener drops
         // the last reference mid-dispatch; "second" still being heard shows the dispatch goes on
         // until it returns.
         auto* own = new EventDispatcher();
         own->setEnabled(true);
         own->addCustomEventListener("x", [&](EventCustom*) {
             stage.heard.push_back("first");
             own->release();
         });
         own->addCustomEventListener("x", [&](EventCustom*) { stage.heard.push_back("second"); });
         own->dispatchCustomEvent("x");
     },
     {"first", "second"}},
    {"a listener removes every listener",
     [](Stage& stage) {
         // The removal cuts off "second" in the same dispatch, and the second x finds no listener
         // at all, so only one "first" is heard.
         stage.fixed("first", 1, [&] { stage.dispatcher->removeAllEventListeners(); });
         stage.fixed("second", 2);
         stage.x();
         stage.x();
     },
     {"first"}},
    {"a listener ends the director",
     [](Stage& stage) {
         // Ending the director does not stop the dispatch already under way: "second" is still
         // heard.
         stage.fixed("first", 1, [&] { stage.director->end(); });
         stage.fixed("second", 2);
         stage.x();
     },
     {"first", "second"}},
    {"a listener pauses its own node, then the node resumes",
     [](Stage& stage) {
         Node* node = stage.child(1);
         // Each dispatch ends at "first", which pauses the node before "second" is reached; after
         // the resume, the next dispatch pauses it again, giving "first" twice.
         stage.onNode("first", node,
                      [&stage, node] { stage.dispatcher->pauseEventListenersForTarget(node); });
         stage.onNode("second", node);
         stage.x();
         stage.dispatcher->resumeEventListenersForTarget(node);
         stage.x();
     },
     {"first", "first"}},
    {"a listener removes the next one, which only the dispatcher holds",
     [](Stage& stage) {
         EventListenerCustom* second = nullptr;
         stage.fixed("first", 1, [&] {
             stage.dispatcher->removeEventListener(second);
             // Reset so the second dispatch passes nullptr to removeEventListener, which the row
             // expects to be harmless.
             second = nullptr;
         });
         second = stage.fixed("second", 2);
         stage.fixed("third", 3);
         // After draining, the dispatcher holds the only reference to "second", so the removal
         // frees it mid-dispatch; "third" is still heard both times.
         drainPool();
         stage.x();
         stage.x();
     },
     {"first", "third", "first", "third"}},
    {"a listener replaces its own callback",
     [](Stage& stage) {
         using Callback = std::function<void(EventCustom*)>;
         auto* listener = EventListenerCustom::create("x", nullptr);
         // Lets the callback assign a new onCustomEvent to its own listener while that very
         // function is running.
         std::function<void(Callback)> install = [listener](Callback next) {
             listener->onCustomEvent = std::move(next);
         };
         listener->onCustomEvent = testsupport::startStop<Callback>(install, &stage.heard);
         stage.dispatcher->addEventListenerWithFixedPriority(listener, 1);
         stage.x();
         stage.x();
         stage.x();
     },
     testsupport::startStopRuns(3)},
    {"a listener moves its node behind the others and dispatches again",
     [](Stage& stage) {
         Node* top = stage.child(3);
         bool moved = false;
         // moved limits this to one nested dispatch. Trace: the outer dispatch hears top; the
         // inner one, with top now at z -1, hears middle, bottom and top, whose act is skipped;
         // the outer one then goes on with middle and bottom.
         stage.onNode("top", top, [&stage, &moved, top] {
             if (!moved) {
                 moved = true;
                 top->setLocalZOrder(-1);
                 stage.x();
             }
         });
         stage.onNode("middle", stage.child(2));
         stage.onNode("bottom", stage.child(1));
         stage.x();
     },
     // The inner dispatch hears the new order; the outer one goes on with the order it began
     // with, each listener once.
     {"top", "middle", "bottom", "top", "middle", "bottom"}},
    {"removing an event's listeners drops one holding the last reference to another's node",
     [](Stage& stage) {
         Node* kept = stage.child(1);
         Node* held = stage.child(2);
         // The extra retain keeps held alive after removeFromParent; LastReference balances it.
         held->retain();
         held->removeFromParent();
         auto owner = std::make_shared<LastReference>(held, &stage.heard, "held");
         stage.onNode("kept", kept, [owner] {});
         stage.onNode("held", held);
         // From here the only copy of owner lives in the "kept" callback, so removing that
         // listener is what destroys owner and releases held, while the "held" listener is still
         // attached to held.
         owner.reset();
         drainPool();
         stage.dispatcher->removeCustomEventListeners("x");
         // Both listeners on "x" are gone, so this dispatch adds nothing after "let go of held".
         stage.x();
     },
     {"let go of held"}},
    {"a touch listener takes its node, held only by the scene, out of the tree",
     [](Stage& stage) {
         Node* node = stage.child(1);
         auto* listener = EventListenerTouchOneByOne::create();
         listener->onTouchBegan = [&stage, node](Touch*, Event*) {
             // After draining, the scene is the node's only holder, so this removal can free the
             // node inside its own listener's callback.
             node->removeFromParent();
             stage.heard.push_back("began");
             return true;
         };
         listener->onTouchEnded = [&stage](Touch*, Event*) { stage.heard.push_back("ended"); };
         stage.dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
         drainPool();
         auto* touch = new Touch();
         touch->setTouchInfo(0, 10.0f, 10.0f);
         touchEvent(stage, EventTouch::EventCode::BEGAN, touch);
         // The end phase reaches no callback: "ended" is absent from the expected list.
         touchEvent(stage, EventTouch::EventCode::ENDED, touch);
         touch->release();
     },
     {"began"}},
    // The engine callers fuzzer's finding: a layer claims a touch, is taken out of the tree
    // without cleanup and lives on; the end of the touch came to it as a cancel out there.
    {"a touch claimer's node leaves the tree and lives on until the touch ends",
     [](Stage& stage) {
         Node* node = stage.child(1);
         auto* listener = EventListenerTouchOneByOne::create();
         listener->onTouchBegan = [&stage](Touch*, Event*) {
             stage.heard.push_back("began");
             return true;
         };
         listener->onTouchEnded = [&stage](Touch*, Event*) { stage.heard.push_back("ended"); };
         listener->onTouchCancelled = [&stage](Touch*, Event*) {
             stage.heard.push_back("cancelled");
         };
         stage.dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
         auto* touch = new Touch();
         touch->setTouchInfo(0, 10.0f, 10.0f);
         touchEvent(stage, EventTouch::EventCode::BEGAN, touch);
         node->removeFromParent();
         // With the claiming node out of the tree, the end of the touch reaches neither
         // onTouchEnded nor onTouchCancelled; only "began" is expected.
         touchEvent(stage, EventTouch::EventCode::ENDED, touch);
         touch->release();
     },
     {"began"}},
    {"a caller resumes a node it took out of the tree: its listeners of every kind stay deaf",
     [](Stage& stage) {
         Node* node = stage.child(1);
         auto* oneByOne = EventListenerTouchOneByOne::create();
         oneByOne->onTouchBegan = [&stage](Touch*, Event*) {
             stage.heard.push_back("one by one");
             return true;
         };
         stage.dispatcher->addEventListenerWithSceneGraphPriority(oneByOne, node);
         auto* allAtOnce = EventListenerTouchAllAtOnce::create();
         allAtOnce->onTouchesBegan = [&stage](const std::vector<Touch*>&, Event*) {
             stage.heard.push_back("all at once");
         };
         stage.dispatcher->addEventListenerWithSceneGraphPriority(allAtOnce, node);
         auto* keyboard = EventListenerKeyboard::create();
         keyboard->onKeyPressed = [&stage](EventKeyboard::KeyCode, Event*) {
             stage.heard.push_back("keyboard");
         };
         stage.dispatcher->addEventListenerWithSceneGraphPriority(keyboard, node);
         stage.onNode("custom", node);
         node->removeFromParent();
         // Resuming a node that is out of the tree leaves its touch, keyboard and custom listeners
         // silent, so nothing at all is heard.
         node->resume();
         auto* touch = new Touch();
         touch->setTouchInfo(0, 10.0f, 10.0f);
         touchEvent(stage, EventTouch::EventCode::BEGAN, touch);
         touchEvent(stage, EventTouch::EventCode::ENDED, touch);
         touch->release();
         EventKeyboard key(EventKeyboard::KeyCode::KEY_SPACE, true);
         stage.dispatcher->dispatchEvent(&key);
         stage.x();
     },
     {}},
};

class EventsHostileCallers : public testsupport::DirectorFixture,
                             public ::testing::WithParamInterface<HostileRow> {};

TEST_P(EventsHostileCallers, SurvivesAndKeepsItsWord)
{
    // Each row gets a fresh scene run on the director, and its Stage uses the director's own
    // dispatcher.
    Scene* scene = Scene::create();
    runScene(scene);
    Stage stage{director, director->getEventDispatcher(), scene, {}};
    GetParam().run(stage);
    EXPECT_EQ(stage.heard, GetParam().expected);
}

// rowName turns each row's description into the parameter name shown for it.
INSTANTIATE_TEST_SUITE_P(Table, EventsHostileCallers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HostileRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace
