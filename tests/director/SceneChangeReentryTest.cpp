#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Scheduler.h"
#include "engine/runtime/Console.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/RowNames.h"

using namespace engine;

namespace {

enum class Hook { Enter, Entered, Leaving, Exit, Cleanup, Draw };

const char* hookName(Hook hook)
{
    switch (hook) {
        case Hook::Enter:
            return "enter";
        case Hook::Entered:
            return "entered";
        case Hook::Leaving:
            return "leaving";
        case Hook::Exit:
            return "exit";
        case Hook::Cleanup:
            return "cleanup";
        case Hook::Draw:
            return "draw";
    }
    return "?";
}

// A scene that counts its lifecycle calls by name and, the first time one chosen hook runs,
// does what a caller there may do.
class HookedScene : public Scene {
public:
    using Counts = std::map<std::string, int>;

    static HookedScene* create(const std::string& name, std::map<std::string, Counts>* counts)
    {
        auto* scene = new HookedScene();
        scene->init();
        scene->name_ = name;
        scene->counts_ = counts;
        scene->autorelease();
        return scene;
    }

    void actAt(Hook hook, std::function<void()> act)
    {
        hook_ = hook;
        act_ = std::move(act);
    }
    // Set once the scene is deleted.
    void watchDeletion(bool* deleted) { deleted_ = deleted; }

    void onEnter() override
    {
        Scene::onEnter();
        ran(Hook::Enter);
    }
    void onEnterTransitionDidFinish() override
    {
        Scene::onEnterTransitionDidFinish();
        ran(Hook::Entered);
    }
    void onExitTransitionDidStart() override
    {
        Scene::onExitTransitionDidStart();
        ran(Hook::Leaving);
    }
    void onExit() override
    {
        Scene::onExit();
        ran(Hook::Exit);
    }
    void cleanup() override
    {
        Scene::cleanup();
        ran(Hook::Cleanup);
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        Scene::draw(renderer, transform, flags);
        ran(Hook::Draw);
    }

protected:
    ~HookedScene() override
    {
        if (deleted_ != nullptr) {
            *deleted_ = true;
        }
    }

private:
    void ran(Hook hook)
    {
        if (hook != Hook::Draw) {  // drawn every frame: only an act there is of interest
            ++(*counts_)[name_][hookName(hook)];
        }
        if (act_ && hook == hook_) {
            const std::function<void()> act = std::move(act_);
            act_ = nullptr;
            act();
        }
    }

    std::string name_;
    std::map<std::string, Counts>* counts_ = nullptr;
    Hook hook_ = Hook::Enter;
    std::function<void()> act_;
    bool* deleted_ = nullptr;
};

// A node that says when it is deleted.
class WatchedNode : public Node {
public:
    static WatchedNode* create(bool* deleted)
    {
        auto* node = new WatchedNode();
        node->init();
        node->deleted_ = deleted;
        node->autorelease();
        return node;
    }

protected:
    ~WatchedNode() override { *deleted_ = true; }

private:
    bool* deleted_ = nullptr;
};

class SceneChangeReentryTest : public testsupport::DirectorFixture {
protected:
    // Frames of 0.3 s until the scene runs or the director is gone, then one more.
    void settle(Scene* scene)
    {
        for (int i = 0; i < 16 && Director::getInstanceIfExists() != nullptr &&
                        director->getRunningScene() != scene;
             ++i) {
            frame(0.3f);
        }
        if (Director::getInstanceIfExists() != nullptr) {
            frame(0.3f);
        }
    }

    std::map<std::string, HookedScene::Counts> counts;
};

// A scene that moves on to another transition as soon as it has finished entering through
// one: the second transition enters, ends, and hands over the last scene, and input works
// again.
TEST_F(SceneChangeReentryTest, ASceneThatMovesOnAsItFinishesEnteringGetsThere)
{
    runScene(HookedScene::create("first", &counts));
    HookedScene* hub = HookedScene::create("hub", &counts);
    HookedScene* last = HookedScene::create("last", &counts);
    last->retain();
    hub->actAt(Hook::Entered,
               [this, last] { director->replaceScene(TransitionFade::create(0.5f, last)); });
    director->replaceScene(TransitionFade::create(0.5f, hub));
    settle(last);

    ASSERT_EQ(director->getRunningScene(), last);
    EXPECT_TRUE(last->isRunning());
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_EQ(counts["last"], (HookedScene::Counts{{"enter", 1}, {"entered", 1}}));
    EXPECT_EQ(counts["hub"]["exit"], 1);
    last->release();
}

enum class Change { Plain, Fade };
enum class Act { Replace, ReplaceWithFade, End };

struct HostileCase {
    Change change;   // how the running scene "a" is replaced by "b"
    std::string at;  // "a" or "b": whose hook acts
    Hook hook;
    Act act;
};

std::string describe(const HostileCase& c)
{
    const char* acts[] = {"replaces the scene by c", "replaces it by a fade to c",
                          "ends the director"};
    return std::string(c.change == Change::Plain ? "plain" : "fade") + " change a -> b, " + c.at +
           "'s " + hookName(c.hook) + " " + acts[static_cast<int>(c.act)];
}

std::vector<HostileCase> hostileCases()
{
    std::vector<HostileCase> cases;
    const std::pair<const char*, Hook> hooks[] = {{"a", Hook::Leaving},
                                                  {"a", Hook::Exit},
                                                  {"a", Hook::Cleanup},
                                                  {"b", Hook::Enter},
                                                  {"b", Hook::Entered}};
    for (Change change : {Change::Plain, Change::Fade}) {
        for (const auto& hook : hooks) {
            for (Act act : {Act::Replace, Act::ReplaceWithFade, Act::End}) {
                cases.push_back({change, hook.first, hook.second, act});
            }
        }
    }
    return cases;
}

// Every hook a scene change calls, with each act a caller may do there: the change under way
// ends first, the next one follows, and every scene that entered leaves exactly once.
class ChangeHookHostileCallers : public SceneChangeReentryTest,
                                 public testing::WithParamInterface<HostileCase> {};

TEST_P(ChangeHookHostileCallers, TheChangeEndsBeforeTheNext)
{
    const HostileCase& c = GetParam();
    counts.clear();
    HookedScene* a = HookedScene::create("a", &counts);
    HookedScene* b = HookedScene::create("b", &counts);
    HookedScene* last = HookedScene::create("c", &counts);
    for (Scene* scene :
         {static_cast<Scene*>(a), static_cast<Scene*>(b), static_cast<Scene*>(last)}) {
        scene->retain();
    }
    runScene(a);
    HookedScene* actor = c.at == "a" ? a : b;
    const Act act = c.act;
    actor->actAt(c.hook, [this, act, last] {
        switch (act) {
            case Act::Replace:
                director->replaceScene(last);
                break;
            case Act::ReplaceWithFade:
                director->replaceScene(TransitionFade::create(0.5f, last));
                break;
            case Act::End:
                director->end();
                break;
        }
    });
    director->replaceScene(c.change == Change::Plain
                               ? static_cast<Scene*>(b)
                               : static_cast<Scene*>(TransitionFade::create(0.5f, b)));
    settle(last);

    if (act == Act::End) {
        EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    } else {
        ASSERT_NE(Director::getInstanceIfExists(), nullptr);
        EXPECT_EQ(director->getRunningScene(), last);
        EXPECT_TRUE(last->isRunning());
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
        EXPECT_EQ(counts["c"], (HookedScene::Counts{{"enter", 1}, {"entered", 1}}));
    }
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(counts[name]["enter"], counts[name]["exit"]);
        EXPECT_LE(counts[name]["entered"], counts[name]["enter"]);
    }
    TearDown();
    EXPECT_FALSE(last->isRunning());
    for (Scene* scene :
         {static_cast<Scene*>(a), static_cast<Scene*>(b), static_cast<Scene*>(last)}) {
        EXPECT_EQ(scene->getReferenceCount(), 1u);  // only this test's
        scene->release();
    }
    SetUp();
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeHookHostileCallers, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return testsupport::rowName(describe(info.param).c_str());
                         });

// The director's own call-outs: a scene change discarding a pending scene, the notification
// node drawn and reset, a listener of the director's events, and the console's commands,
// each with what a caller may do there. Run under ASan.
class DirectorHostileCallers;

struct DirectorRow {
    const char* name;
    std::function<void(DirectorHostileCallers& t)> run;
};

class DirectorHostileCallers : public SceneChangeReentryTest,
                               public testing::WithParamInterface<DirectorRow> {
public:
    using SceneChangeReentryTest::counts;
    using SceneChangeReentryTest::director;
    using SceneChangeReentryTest::frame;
    using SceneChangeReentryTest::runScene;
    using SceneChangeReentryTest::settle;

    // Empties the autorelease pool, as the end of a frame does: from here on the director alone
    // keeps what it was given.
    void dropLooseReferences() { PoolManager::getInstance()->getCurrentPool()->clear(); }
    // Runs the named console command as a caller does, through the command's callback.
    void runCommand(const std::string& name, const std::string& args = "")
    {
        const Console::Command* command = director->getConsole()->getCommand(name);
        ASSERT_NE(command, nullptr) << name;
        command->getCallback()(-1, args);
    }
};

const DirectorRow kDirectorRows[] = {
    {"replaceScene: the discarded pending scene's cleanup asks for another scene",
     [](DirectorHostileCallers& t) {
         t.runScene(HookedScene::create("a", &t.counts));
         HookedScene* b = HookedScene::create("b", &t.counts);
         HookedScene* c = HookedScene::create("c", &t.counts);
         HookedScene* d = HookedScene::create("d", &t.counts);
         c->retain();
         d->retain();
         b->actAt(Hook::Cleanup, [&t, d] { t.director->replaceScene(d); });
         t.director->replaceScene(b);
         t.dropLooseReferences();
         t.director->replaceScene(c);
         t.settle(d);
         EXPECT_EQ(t.director->getRunningScene(), d);
         EXPECT_EQ(t.counts["b"], (HookedScene::Counts{{"cleanup", 1}}));
         EXPECT_EQ(t.counts["c"]["enter"], 0);
         EXPECT_EQ(t.counts["d"], (HookedScene::Counts{{"enter", 1}, {"entered", 1}}));
         c->release();
         d->release();
     }},
    {"replaceScene as a transition hands over: the discarded incoming scene's exit asks for "
     "another scene",
     [](DirectorHostileCallers& t) {
         HookedScene* a = HookedScene::create("a", &t.counts);
         t.runScene(a);
         HookedScene* b = HookedScene::create("b", &t.counts);
         HookedScene* c = HookedScene::create("c", &t.counts);
         HookedScene* d = HookedScene::create("d", &t.counts);
         for (Scene* scene :
              {static_cast<Scene*>(b), static_cast<Scene*>(c), static_cast<Scene*>(d)}) {
             scene->retain();
         }
         b->actAt(Hook::Exit, [&t, d] { t.director->replaceScene(d); });
         TransitionScene* fade = TransitionFade::create(0.5f, b);
         // The moment the transition has handed its incoming scene over (the outgoing scene,
         // hidden halfway, shown again), at the end of a tick, a caller asks for another scene.
         int phase = 0;
         Scheduler* scheduler = t.director->getScheduler();
         scheduler->schedulePerFrame(
             [&t, &phase, scheduler, a, fade, c](float) {
                 scheduler->performFunctionInMainThread([&t, &phase, a, fade, c] {
                     if (t.director->getRunningScene() != fade) {
                         return;
                     }
                     if (phase == 0 && !a->isVisible()) {
                         phase = 1;
                     } else if (phase == 1 && a->isVisible()) {
                         phase = 2;
                         t.director->replaceScene(c);
                     }
                 });
             },
             &phase, 0, false);
         t.director->replaceScene(fade);
         t.settle(d);
         scheduler->unscheduleUpdate(&phase);
         EXPECT_EQ(phase, 2);
         EXPECT_EQ(t.director->getRunningScene(), d);
         EXPECT_TRUE(t.director->getEventDispatcher()->isEnabled());
         EXPECT_EQ(t.counts["b"]["enter"], t.counts["b"]["exit"]);
         EXPECT_EQ(t.counts["c"]["enter"], 0);
         EXPECT_EQ(t.counts["d"], (HookedScene::Counts{{"enter", 1}, {"entered", 1}}));
         for (Scene* scene :
              {static_cast<Scene*>(b), static_cast<Scene*>(c), static_cast<Scene*>(d)}) {
             scene->release();
         }
     }},
    {"notification node drawn: it sets another notification node",
     [](DirectorHostileCallers& t) {
         t.runScene(Scene::create());
         HookedScene* first = HookedScene::create("first", &t.counts);
         HookedScene* next = HookedScene::create("next", &t.counts);
         next->retain();
         int nextDrawn = 0;
         next->actAt(Hook::Draw, [&nextDrawn] { ++nextDrawn; });
         first->actAt(Hook::Draw, [&t, next] { t.director->setNotificationNode(next); });
         t.director->setNotificationNode(first);
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(t.director->getNotificationNode(), next);
         EXPECT_EQ(nextDrawn, 1);
         next->release();
     }},
    {"notification node drawn: it sets none",
     [](DirectorHostileCallers& t) {
         t.runScene(Scene::create());
         HookedScene* first = HookedScene::create("first", &t.counts);
         bool drawn = false;
         first->actAt(Hook::Draw, [&t, &drawn] {
             drawn = true;
             t.director->setNotificationNode(nullptr);
         });
         t.director->setNotificationNode(first);
         t.dropLooseReferences();
         t.frame();
         t.frame();
         EXPECT_EQ(t.director->getNotificationNode(), nullptr);
         EXPECT_TRUE(drawn);
     }},
    {"director reset: the notification node's exit sets another notification node",
     [](DirectorHostileCallers& t) {
         t.runScene(Scene::create());
         HookedScene* first = HookedScene::create("first", &t.counts);
         first->onEnter();  // as a caller shows its notification node
         HookedScene* next = HookedScene::create("next", &t.counts);
         next->retain();
         first->actAt(Hook::Exit, [next] { Director::getInstance()->setNotificationNode(next); });
         t.director->setNotificationNode(first);
         t.dropLooseReferences();
         t.director->end();
         t.frame();
         ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
         // The node that was shown leaves whole; the one set as it left is let go.
         EXPECT_EQ(t.counts["first"],
                   (HookedScene::Counts{{"enter", 1}, {"exit", 1}, {"cleanup", 1}}));
         EXPECT_EQ(next->getReferenceCount(), 1u);
         next->release();
     }},
    // The fuzzer's script: make a transition from the running scene and set it as the
    // notification node; then the script ends. The transition never ran, so its exit at the
    // end is no exit of the scenes it would have stood in for: the running scene has heard
    // its own already.
    {"director reset: the notification node is a transition that never ran",
     [](DirectorHostileCallers& t) {
         t.runScene(HookedScene::create("a", &t.counts));
         HookedScene* b = HookedScene::create("b", &t.counts);
         t.director->setNotificationNode(TransitionFade::create(0.5f, b));
         t.dropLooseReferences();
         t.director->end();
         t.frame();
         ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_EQ(t.counts["a"]["enter"], 1);
         EXPECT_EQ(t.counts["a"]["exit"], 1);
         EXPECT_EQ(t.counts["b"]["enter"], 0);
         EXPECT_EQ(t.counts["b"]["exit"], 0);
     }},
    // A transition that runs the scene it came from as its outgoing scene, also set as the
    // notification node: the running transition's exit tells the scenes it stands in for of
    // theirs, and the notification node's exit tells them nothing more.
    {"director reset: the running transition is also the notification node",
     [](DirectorHostileCallers& t) {
         t.runScene(HookedScene::create("a", &t.counts));
         HookedScene* b = HookedScene::create("b", &t.counts);
         TransitionScene* fade = TransitionFade::create(0.5f, b);
         t.director->replaceScene(fade);
         t.director->setNotificationNode(fade);
         t.dropLooseReferences();
         t.frame();
         ASSERT_EQ(t.director->getRunningScene(), fade);
         t.director->end();
         t.frame();
         ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_EQ(t.counts["a"]["enter"], 1);
         EXPECT_EQ(t.counts["a"]["exit"], 1);
         EXPECT_EQ(t.counts["b"]["enter"], 1);
         EXPECT_EQ(t.counts["b"]["exit"], 1);
     }},
    // A caller adds a transition, made from the running scene, as a child of that scene and
    // lets its fade run out, then takes it out. Only the director's running transition stands
    // in for its scenes: this one must not start, stop, hide or draw the scene that holds it.
    {"a transition added as a child leaves the running scene alone",
     [](DirectorHostileCallers& t) {
         HookedScene* a = HookedScene::create("a", &t.counts);
         t.runScene(a);
         HookedScene* b = HookedScene::create("b", &t.counts);
         b->retain();  // the transition alone holds it otherwise
         TransitionScene* fade = TransitionFade::create(0.5f, b);
         ASSERT_EQ(fade->getOutScene(), a);
         a->addChild(fade);
         for (int i = 0; i < 4; ++i) {
             t.frame(0.3f);
         }
         EXPECT_TRUE(t.director->getEventDispatcher()->isEnabled());
         EXPECT_TRUE(a->isVisible());
         fade->removeFromParent();
         t.frame(0.3f);
         ASSERT_EQ(t.director->getRunningScene(), a);
         EXPECT_TRUE(a->isRunning());
         EXPECT_TRUE(a->isVisible());
         EXPECT_TRUE(t.director->getEventDispatcher()->isEnabled());
         EXPECT_EQ(t.counts["a"], (HookedScene::Counts{{"enter", 1}, {"entered", 1}}));
         EXPECT_EQ(t.counts["b"], (HookedScene::Counts{}));
         EXPECT_FALSE(b->isRunning());
         b->release();
         t.director->end();
         t.frame();
         EXPECT_EQ(t.counts["a"]["exit"], 1);
     }},
    // The fuzzer's script: arm the cleanup of the running scene, after the base call, to run
    // an acting action on itself; then the script ends (the director ended and purged).
    {"director reset: the running scene's cleanup runs an action on the scene",
     [](DirectorHostileCallers& t) {
         bool deleted = false;
         HookedScene* scene = HookedScene::create("a", &t.counts);
         scene->watchDeletion(&deleted);
         scene->actAt(Hook::Cleanup, [scene] { scene->runAction(DelayTime::create(1.0f)); });
         t.runScene(scene);
         t.director->end();
         t.frame();
         ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_EQ(t.counts["a"]["cleanup"], 1);
         EXPECT_TRUE(deleted) << "the action it ran as it was cleaned up holds it";
     }},
    // The fuzzer's script: run an action on a node of the running scene, take the node out
    // without cleanup, end the director before the next frame.
    {"director reset: a node taken out without cleanup is held by its running action",
     [](DirectorHostileCallers& t) {
         t.runScene(Scene::create());
         bool deleted = false;
         WatchedNode* node = WatchedNode::create(&deleted);
         t.director->getRunningScene()->addChild(node);
         node->runAction(DelayTime::create(1.0f));
         t.dropLooseReferences();
         node->removeFromParentAndCleanup(false);  // its action alone holds it now
         t.director->end();
         t.frame();
         ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
         EXPECT_TRUE(deleted) << "its action holds it, and it holds the action manager";
     }},
    {"console command: it replaces its own command and reads what it captured",
     [](DirectorHostileCallers& t) {
         Console* console = t.director->getConsole();
         std::vector<std::string> heard;
         const std::string word(64, 'w');  // kept outside any small-string buffer
         console->addCommand({"hostile", "", [console, &heard, word](int, const std::string&) {
                                  console->addCommand({"hostile", "", nullptr});
                                  heard.push_back(word);
                              }});
         t.runCommand("hostile");
         EXPECT_EQ(heard, std::vector<std::string>{word});
         EXPECT_FALSE(static_cast<bool>(console->getCommand("hostile")->getCallback()));
     }},
    {"console sub-command: it replaces itself and reads what it captured",
     [](DirectorHostileCallers& t) {
         Console* console = t.director->getConsole();
         std::vector<std::string> heard;
         const std::string word(64, 's');
         console->addCommand({"hostile", ""});
         console->addSubCommand("hostile",
                                {"sub", "", [console, &heard, word](int, const std::string&) {
                                     console->addSubCommand("hostile", {"sub", "", nullptr});
                                     heard.push_back(word);
                                 }});
         console->getCommand("hostile")->getSubCommand("sub")->getCallback()(-1, "");
         EXPECT_EQ(heard, std::vector<std::string>{word});
     }},
    {"console command: the director ends before queued work runs",
     [](DirectorHostileCallers& t) {
         t.runScene(Scene::create());
         t.runCommand("scenegraph");
         t.runCommand("texture");
         t.director->end();
         t.frame();
         EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
     }},
};

TEST_P(DirectorHostileCallers, CallOutSurvivesWhatItsCallerDoes)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, DirectorHostileCallers, testing::ValuesIn(kDirectorRows),
                         [](const testing::TestParamInfo<DirectorRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace
