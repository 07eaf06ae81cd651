/*
 * Drives TransitionFade through the director frame by frame and checks scene lifecycle calls, the
 * visibility swap at the midpoint of the fade, input blocking, removal of the fade layer and
 * refusal of bad in-scenes. recordedScene writes each lifecycle call into calls with the scene's
 * name. listenOn counts touches a scene receives, and touch sends one began/ended pair through the
 * dispatcher. The last test ends the director mid-fade through TearDown and checks that both
 * scenes and the fade layer are released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

class TransitionTest : public testsupport::DirectorFixture {
public:
    // A scene that writes its lifecycle calls, prefixed with its name, into calls.
    Scene* recordedScene(const std::string& name)
    {
        Scene* scene = Scene::create();
        // Each lambda captures name by value and this, so it stays valid for the scene's lifetime
        // within the test.
        scene->onEnterCallback = [this, name] { calls.push_back(name + " enter"); };
        scene->onExitCallback = [this, name] { calls.push_back(name + " exit"); };
        scene->onEnterTransitionDidFinishCallback = [this, name] {
            calls.push_back(name + " entered");
        };
        scene->onExitTransitionDidStartCallback = [this, name] {
            calls.push_back(name + " leaving");
        };
        return scene;
    }

    // A listener on the scene that claims every touch and counts it.
    void listenOn(Scene* scene, int* count)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [count](Touch*, Event*) {
            ++*count;
            // Returning true claims the touch.
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }

    void touch()
    {
        // One finger object carries both the began and the ended event and is released afterwards.
        auto* finger = new Touch();
        finger->setTouchInfo(0, 100.0f, 100.0f);
        EventTouch began;
        began.setEventCode(EventTouch::EventCode::BEGAN);
        began.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&began);
        EventTouch ended;
        ended.setEventCode(EventTouch::EventCode::ENDED);
        ended.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&ended);
        finger->release();
    }

    std::vector<std::string> calls;
};

TEST_F(TransitionTest, FadeLifecycleSwapAndCleanUp)
{
    Scene* first = recordedScene("first");
    Scene* next = recordedScene("next");
    // The test keeps its own references to next and the fade so it can query them after the
    // director takes the transition off the stage; both are released at the end.
    next->retain();
    int firstTouches = 0;
    int nextTouches = 0;
    listenOn(first, &firstTouches);
    listenOn(next, &nextTouches);
    runScene(first);
    calls.clear();

    TransitionFade* fade = TransitionFade::create(1.0f, next);
    ASSERT_NE(fade, nullptr);
    fade->retain();
    director->replaceScene(fade);
    // The replacement takes effect on the next frame: the outgoing scene hears "leaving" and the
    // incoming one "enter", but the incoming scene stays hidden.
    frame(0.0f);
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(calls, (std::vector<std::string>{"first leaving", "next enter"}));
    Node* layer = fade->getChildByTag(TransitionFade::kSceneFadeTag);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(next->isVisible());

    // Input is off for the whole fade.
    touch();
    EXPECT_EQ(firstTouches + nextTouches, 0);

    frame(0.25f);  // the fade's first step counts as 1e-6 s
    frame(0.25f);
    // About 0.25 s into the 1 s fade, the colour layer is partly opaque and the first scene still
    // shows.
    EXPECT_GT(layer->getOpacity(), 100);
    EXPECT_LT(layer->getOpacity(), 255);
    EXPECT_TRUE(first->isVisible());
    // The total is now about 0.55 s, past the 0.5 s midpoint.
    frame(0.3f);  // past the midpoint: swapped under the opaque colour
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(director->getRunningScene(), fade);

    calls.clear();
    // At most four more 0.3 s frames finish the remaining 0.45 s; the loop stops early once next
    // is running.
    for (int i = 0; i < 4 && director->getRunningScene() != next; ++i) {
        frame(0.3f);
    }
    ASSERT_EQ(director->getRunningScene(), next);
    EXPECT_EQ(calls, (std::vector<std::string>{"first exit", "next entered"}));
    // The fade layer is gone from both the transition and the new scene once it finishes.
    EXPECT_EQ(fade->getChildByTag(TransitionFade::kSceneFadeTag), nullptr);
    EXPECT_EQ(next->getChildByTag(TransitionFade::kSceneFadeTag), nullptr);
    EXPECT_TRUE(next->isVisible());

    touch();
    EXPECT_EQ(nextTouches, 1);
    EXPECT_EQ(firstTouches, 0);
    fade->release();
    next->release();
}

TEST_F(TransitionTest, RefusesANullOrRunningInScene)
{
    Scene* running = Scene::create();
    runScene(running);
    testsupport::LogCapture capture;
    // Both calls must fail, each logging one line, and leave the running scene unchanged.
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(TransitionFade::create(1.0f, running), nullptr);
    EXPECT_EQ(capture.count("TransitionScene::initWithDuration"), 2);
    EXPECT_EQ(director->getRunningScene(), running);
}

TEST_F(TransitionTest, WithoutARunningSceneTheOutSceneIsFreshAndEntered)
{
    Scene* next = Scene::create();
    // No running scene exists here, so the transition makes its own out-scene and enters it.
    TransitionFade* fade = TransitionFade::create(0.5f, next, Color3B(255, 0, 0));
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->getOutScene(), nullptr);
    EXPECT_NE(fade->getOutScene(), next);
    EXPECT_TRUE(fade->getOutScene()->isRunning());
    EXPECT_EQ(fade->getInScene(), next);
}

// A scene that says when it is destroyed.
class WatchedScene : public Scene {
public:
    static WatchedScene* create(bool* destroyed)
    {
        // create follows the usual new, init, autorelease order, and destroyed_ is set before init
        // so the destructor always has a flag to write.
        auto* scene = new WatchedScene();
        scene->destroyed_ = destroyed;
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~WatchedScene() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

TEST_F(TransitionTest, EndingTheDirectorMidFadeReleasesEverything)
{
    // Before the swap (the outgoing scene still shows) and after it.
    for (float elapsed : {0.25f, 0.75f}) {
        SCOPED_TRACE(elapsed);
        bool firstGone = false;
        bool nextGone = false;
        // Each scene still runs an action of its own, as an animated screen would.
        Scene* first = WatchedScene::create(&firstGone);
        // A 100 s delay keeps an action running on each scene until teardown.
        first->runAction(DelayTime::create(100.0f));
        runScene(first);
        Scene* next = WatchedScene::create(&nextGone);
        next->runAction(DelayTime::create(100.0f));
        next->onExitCallback = [this] { calls.push_back("next exit"); };
        next->onEnterTransitionDidFinishCallback = [this] { calls.push_back("next entered"); };
        TransitionFade* fade = TransitionFade::create(1.0f, next);
        ASSERT_NE(fade, nullptr);
        director->replaceScene(fade);
        frame(0.0f);
        frame(elapsed);
        ASSERT_EQ(director->getRunningScene(), fade);
        Node* layer = fade->getChildByTag(TransitionFade::kSceneFadeTag);
        ASSERT_NE(layer, nullptr);
        // The test's own reference keeps the layer alive so its count can be read after teardown.
        layer->retain();

        calls.clear();
        // The test calls TearDown itself, and SetUp at the end of each pass rebuilds the fixture
        // for the next pass and for the framework's own teardown.
        TearDown();  // ends the director through its own loop, as the program does at exit
        // The incoming scene never took over: it leaves with the transition.
        EXPECT_EQ(calls, std::vector<std::string>{"next exit"});
        EXPECT_TRUE(firstGone);
        EXPECT_TRUE(nextGone);
        // A count of 1 means the director released every reference it held to the layer.
        EXPECT_EQ(layer->getReferenceCount(), 1u);  // this test's own
        layer->release();
        SetUp();
    }
}

}  // namespace
