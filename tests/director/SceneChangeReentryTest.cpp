#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

enum class Hook { Enter, Entered, Leaving, Exit, Cleanup };

const char* hookName(Hook hook)
{
    switch (hook) {
    case Hook::Enter: return "enter";
    case Hook::Entered: return "entered";
    case Hook::Leaving: return "leaving";
    case Hook::Exit: return "exit";
    case Hook::Cleanup: return "cleanup";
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

private:
    void ran(Hook hook)
    {
        ++(*counts_)[name_][hookName(hook)];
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
    hub->actAt(Hook::Entered, [this, last] {
        director->replaceScene(TransitionFade::create(0.5f, last));
    });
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
    return std::string(c.change == Change::Plain ? "plain" : "fade") + " change a -> b, " +
           c.at + "'s " + hookName(c.hook) + " " + acts[static_cast<int>(c.act)];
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
TEST_F(SceneChangeReentryTest, HostileCallersInTheHooksOfAChange)
{
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(describe(c));
        counts.clear();
        HookedScene* a = HookedScene::create("a", &counts);
        HookedScene* b = HookedScene::create("b", &counts);
        HookedScene* last = HookedScene::create("c", &counts);
        for (Scene* scene : {static_cast<Scene*>(a), static_cast<Scene*>(b),
                             static_cast<Scene*>(last)}) {
            scene->retain();
        }
        runScene(a);
        HookedScene* actor = c.at == "a" ? a : b;
        const Act act = c.act;
        actor->actAt(c.hook, [this, act, last] {
            switch (act) {
            case Act::Replace: director->replaceScene(last); break;
            case Act::ReplaceWithFade:
                director->replaceScene(TransitionFade::create(0.5f, last));
                break;
            case Act::End: director->end(); break;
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
        for (Scene* scene : {static_cast<Scene*>(a), static_cast<Scene*>(b),
                             static_cast<Scene*>(last)}) {
            EXPECT_EQ(scene->getReferenceCount(), 1u);  // only this test's
            scene->release();
        }
        SetUp();
    }
}

}  // namespace
