/*
 * Drives the Director through the fixture's fake GL view and checks several behaviours. These are
 * the order of a frame's events, the enter, exit and cleanup calls of replaced scenes, deferred
 * pause, stop and end, delta clamping, defaults read from the configuration, and the projection
 * and matrix stacks. RecordingScene and recordFrameEvents append to the same trace vector, so
 * scene lifecycle calls appear between the director's event names and the scheduler's "tick". Most
 * cases run frames through the fixture's frame() helper, and the lifecycle and configuration cases
 * create and end the singleton themselves.
 */
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records lifecycle calls of a scene.
class RecordingScene : public Scene {
public:
    // The log vector must outlive the scene, because every lifecycle override appends to it.
    static RecordingScene* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* scene = new RecordingScene();
        scene->init();
        scene->name_ = name;
        scene->log_ = log;
        scene->autorelease();
        return scene;
    }
    void onEnter() override
    {
        log_->push_back(name_ + ".enter");
        Scene::onEnter();
    }
    void onExit() override
    {
        log_->push_back(name_ + ".exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        log_->push_back(name_ + ".cleanup");
        Scene::cleanup();
    }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

// Seven director events, each recorded under its name with the "director_" prefix removed.
const char* const kDirectorEvents[] = {
    Director::EVENT_BEFORE_UPDATE,       Director::EVENT_AFTER_UPDATE,
    Director::EVENT_BEFORE_DRAW,         Director::EVENT_BEFORE_SET_NEXT_SCENE,
    Director::EVENT_AFTER_SET_NEXT_SCENE, Director::EVENT_AFTER_VISIT,
    Director::EVENT_AFTER_DRAW,
};

class DirectorTest : public testsupport::DirectorFixture {
protected:
    // Every director event and the scheduler's tick, in the order they happen.
    void recordFrameEvents()
    {
        for (const char* name : kDirectorEvents) {
            director->getEventDispatcher()->addCustomEventListener(
                name, [this](EventCustom* event) {
                    std::string text = event->getEventName();
                    // This assumes every event name starts with "director_". The listener also
                    // checks that each event carries the director as its user data.
                    trace.push_back(text.substr(std::string("director_").size()));
                    EXPECT_EQ(event->getUserData(), director);
                });
        }
        director->getScheduler()->schedulePerFrame(
            [this](float) { trace.push_back("tick"); }, this, 0, false);
    }

    std::vector<std::string> trace;
};

TEST_F(DirectorTest, FrameAnnouncesItsPhasesInOrderAroundASceneSwitch)
{
    recordFrameEvents();
    director->runWithScene(RecordingScene::create("first", &trace));
    frame();
    const std::vector<std::string> switching = {
        "before_update", "tick", "after_update", "before_draw", "before_set_next_scene",
        "first.enter", "after_set_next_scene", "after_visit", "after_draw"};
    // The scene switch happens inside drawing, between before_draw and after_visit. The first
    // scene's enter call sits between the two set_next_scene events, and the timer tick falls
    // between the update events.
    EXPECT_EQ(trace, switching);

    trace.clear();
    frame();
    const std::vector<std::string> plain = {"before_update", "tick", "after_update",
                                            "before_draw", "after_visit", "after_draw"};
    // Without a pending scene the set_next_scene events are skipped, and the rest keep their
    // order.
    EXPECT_EQ(trace, plain);
    // The view is swapped once and polled once per frame.
    EXPECT_EQ(view->swapCalls, 2);
    EXPECT_EQ(view->pollCalls, 2);
}

TEST_F(DirectorTest, StoppedDirectorEventStillReachesItsListenersNextFrame)
{
    int calls = 0;
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&calls](EventCustom* event) {
            ++calls;
            // Stopping propagation inside the listener does not stop the event from reaching the
            // same listener on the next frame.
            event->stopPropagation();
        });
    frame();
    frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(DirectorTest, ReplaceSceneCases)
{
    std::vector<std::string>& log = trace;
    // With no running scene it runs the scene and starts the animation.
    director->stopAnimation();
    director->replaceScene(RecordingScene::create("a", &log));
    EXPECT_TRUE(director->isValid());
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"a.enter"});

    // A pending scene that is replaced again is cleaned up (it never ran, so no exit).
    log.clear();
    auto* b = RecordingScene::create("b", &log);
    director->replaceScene(b);
    director->replaceScene(b);  // already pending: nothing
    director->replaceScene(RecordingScene::create("c", &log));
    // Replacing a scene that never entered only cleans it up, and only once even though it was
    // asked for twice.
    EXPECT_EQ(log, std::vector<std::string>{"b.cleanup"});

    log.clear();
    frame();
    // The switch happens in the next frame: the old scene exits and is cleaned up before the new
    // one enters.
    const std::vector<std::string> switched = {"a.exit", "a.cleanup", "c.enter"};
    EXPECT_EQ(log, switched);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getReferenceCount(), 2u);  // running + stack

    // The running scene asked for as its own replacement, then replaced again before the
    // switch: it is not a pending scene thrown away but the one the switch leaves, so it runs
    // on until then and exits once.
    log.clear();
    Scene* c = director->getRunningScene();
    director->replaceScene(c);
    director->replaceScene(RecordingScene::create("d", &log));
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_TRUE(c->isRunning());
    frame();
    const std::vector<std::string> left = {"c.exit", "c.cleanup", "d.enter"};
    EXPECT_EQ(log, left);
}

TEST_F(DirectorTest, PausedDirectorDrawsButDoesNotTick)
{
    runScene(Scene::create());
    int ticks = 0;
    int queued = 0;
    director->getScheduler()->schedulePerFrame([&ticks](float) { ++ticks; }, &ticks, 0, false);
    director->pause();
    // Pausing also lengthens the animation interval, and resume restores it to 1/60 s.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), Director::kPausedAnimationInterval);
    director->getScheduler()->performFunctionInMainThread([&queued] { ++queued; });
    // The autoreleased node checks that the pool is still drained while the director is paused.
    Node* dropped = Node::create();
    const uint32_t framesBefore = director->getTotalFrames();
    frame();
    frame();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(queued, 0);
    // Paused frames still draw and count, but they run no timers and no queued main-thread work.
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 2);
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getObjectCount(), 0u);
    (void)dropped;

    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
    director->mainLoop();  // no caller delta: the first frame after resume measures 0
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(director->getFrameRate(), 0.0f);
    // Both the timer and the function queued during the pause run on the first frame after resume.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(queued, 1);
}

TEST_F(DirectorTest, CallerDeltaIsClampedAtZero)
{
    runScene(Scene::create());
    // A negative caller delta is clamped to 0. A delta of 0.5 s then gives a frame rate of 1 / 0.5
    // = 2.
    frame(-0.01f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    frame(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(director->getFrameRate(), 2.0f);
}

TEST_F(DirectorTest, EndTearsDownAtTheNextLoopWithoutLeavingTheProcess)
{
    runScene(Scene::create());
    // End only marks the director. The purge happens in the next mainLoop, and the process keeps
    // running.
    director->end();
    EXPECT_NE(Director::getInstanceIfExists(), nullptr);
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(view->endCalls, 1);
    // Teardown ends the view once and releases the director's hold on it.
    EXPECT_EQ(view->getReferenceCount(), 1u);  // only the fixture's reference is left
}

TEST(DirectorLifecycle, StartsAndEndsRepeatedlyInOneProcess)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Director* director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        auto* view = testsupport::FakeGLView::create();
        // The test keeps its own reference to the view, so it can check that the director released
        // the view after end.
        view->retain();
        director->setOpenGLView(view);
        director->runWithScene(Scene::create());
        director->mainLoop(1.0f / 60.0f);
        EXPECT_NE(director->getRunningScene(), nullptr);
        director->end();
        director->mainLoop();
        EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
        // Draining the pool releases the autoreleased objects from this round before the view's
        // count is checked.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(view->getReferenceCount(), 1u);
        view->release();
    }
}

struct ConfigCase {
    const char* key;
    Value value;
    Director::Projection projection;
    float interval;
};

TEST(DirectorDefaults, ReadFromTheConfiguration)
{
    const ConfigCase cases[] = {
        {"engine.gl.projection", Value("2d"), Director::Projection::_2D, 1.0f / 60.0f},
        {"engine.gl.projection", Value("3D"), Director::Projection::_3D, 1.0f / 60.0f},
        {"engine.gl.projection", Value("custom"), Director::Projection::CUSTOM, 1.0f / 60.0f},
        {"engine.fps", Value(30), Director::Projection::_3D, 1.0f / 30.0f},
        {"engine.fps", Value(0), Director::Projection::_3D, 1.0f / 60.0f},
        {"absent.key", Value(), Director::Projection::_3D, 1.0f / 60.0f},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.key);
        // The value is set before getInstance because the director reads it when it is created.
        // The end and mainLoop below destroy it, so the next case starts fresh.
        Configuration::getInstance()->setValue(c.key, c.value);
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getProjection(), c.projection);
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval);
        director->end();
        director->mainLoop();
    }
}

TEST_F(DirectorTest, TwoDimensionalProjectionMapsTheWindow)
{
    director->setProjection(Director::Projection::_2D);
    const Mat4& projection = director->getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
    // These are the orthographic scale terms for a 320 x 480 window: 2/320, 2/480, and -2/2048 for
    // depth, which implies a near-to-far span of 2048.
    EXPECT_NEAR(projection.m[0], 2.0f / 320.0f, 1e-6f);
    EXPECT_NEAR(projection.m[5], 2.0f / 480.0f, 1e-6f);
    EXPECT_NEAR(projection.m[10], -2.0f / 2048.0f, 1e-6f);
    // convertToGL flips y, so the point (0, 480) in top-down window coordinates lands on the GL
    // origin.
    const Vec2 bottomLeft = director->convertToGL(Vec2(0.0f, 480.0f));
    EXPECT_NEAR(bottomLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, 0.0f, 1e-3f);
}

TEST_F(DirectorTest, MatrixStacksKeepTheirBottom)
{
    Mat4 scaled;
    scaled.m[0] = 2.0f;
    director->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, scaled);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW).m[0], 2.0f);
    director->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    // The second pop exceeds the single push, and the bottom matrix survives it, so m[0] reads 1
    // again.
    director->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW).m[0], 1.0f);
}

}  // namespace
