#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/Scheduler.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/WidgetScrollView.h"
#include "tests/support/DirectorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A director that draws on demand, over a still scene with one node in it.
class DrawOnDemand : public testsupport::DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        director->setDrawOnDemand(true);
        director->getScheduler()->setWakeFunction([this] { ++wakes; });
        scene = Scene::create();
        node = Node::create();
        node->retain();  // outlives the scene a case switches away from
        scene->addChild(node);
        runScene(scene);
        settle();
    }

    void TearDown() override
    {
        node->release();
        DirectorFixture::TearDown();
    }

    // Runs frames until one is not drawn; fails when the scene never comes to rest.
    void settle()
    {
        for (int i = 0; i < 600; ++i) {
            const int before = view->swapCalls;
            frame();
            if (view->swapCalls == before) {
                return;
            }
        }
        ADD_FAILURE() << "the scene never came to rest";
    }

    // How many of the next n frames were drawn.
    int drawnOf(int n)
    {
        const int before = view->swapCalls;
        for (int i = 0; i < n; ++i) {
            frame();
        }
        return view->swapCalls - before;
    }

    Scene* scene = nullptr;
    Node* node = nullptr;
    std::atomic<int> wakes{0};
};

TEST_F(DrawOnDemand, AStillSceneDrawsNothingAndHasNothingDue)
{
    EXPECT_EQ(0, drawnOf(30));
    EXPECT_TRUE(std::isinf(director->secondsUntilWork()));
    EXPECT_FALSE(director->lastFrameHadChanges());
}

// Every way code gets to change the scene draws the next frame; once it is over the frames
// stop again.
TEST_F(DrawOnDemand, EachKindOfChangeDrawsAFrame)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        int drawn;  // of the next 20 frames
    };
    const Case cases[] = {
        // Its first step and five more of a frame each.
        {"an action of five frames",
         [this] { node->runAction(MoveBy::create(5 * kFrame, Vec2(10, 0))); },
         6},
        {"a key that changes the opacity",
         [this] {
             auto* keys = EventListenerKeyboard::create();
             Node* target = node;
             keys->onKeyReleased = [target](EventKeyboard::KeyCode, Event*) {
                 target->setOpacity(10);
             };
             director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                      node);
             EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
             director->getEventDispatcher()->dispatchEvent(&released);
         },
         1},
        {"a timer that fires once",
         [this] {
             node->scheduleOnce(static_cast<SchedulerSelector>(&Node::update), 3 * kFrame);
         },
         1},
        {"a function handed over from another thread",
         [this] {
             Scheduler* scheduler = director->getScheduler();
             Node* target = node;
             std::thread([scheduler, target] {
                 scheduler->performFunctionInMainThread([target] { target->setVisible(false); });
             }).join();
             EXPECT_EQ(1, wakes.load());  // so a sleeping frame loop wakes for it
         },
         1},
        {"an automatic scroll",
         [this] {
             auto* scroll = ui::ScrollView::create();
             scroll->setContentSize(Size(100, 100));
             scroll->setInnerContainerSize(Size(100, 400));
             node->addChild(scroll);  // entering: its per-frame update is idle
             scroll->scrollToBottom(4 * kFrame, false);
         },
         4},
        {"a per-frame update that cannot tell it is idle",
         [this] { node->scheduleUpdate(); }, 20},
        // Last: the node leaves with the old scene.
        {"a scene switch", [this] { director->replaceScene(Scene::create()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(0.0, director->secondsUntilWork());
        EXPECT_EQ(c.drawn, drawnOf(20));
        node->unscheduleUpdate();
        settle();
        EXPECT_EQ(0, drawnOf(5));
    }
}

TEST_F(DrawOnDemand, WorkIsDueWhenTheSoonestTimerFires)
{
    bool fired = false;
    director->getScheduler()->schedule([&fired](float) { fired = true; }, this, 30.0f,
                                       Scheduler::kRepeatForever, 0.0f, false, "slow");
    director->getScheduler()->schedule([](float) {}, this, 75.0f, Scheduler::kRepeatForever,
                                       0.0f, false, "slower");
    EXPECT_EQ(0.0, director->secondsUntilWork());  // the first tick starts their clocks
    EXPECT_EQ(0, drawnOf(1));
    EXPECT_NEAR(30.0, director->secondsUntilWork(), 1e-4);

    // The frame driver sleeps through the idle time and hands it on.
    director->skipIdleTime(30.0 - kFrame);
    EXPECT_NEAR(kFrame, director->secondsUntilWork(), 1e-4);
    EXPECT_FALSE(fired);
    EXPECT_EQ(1, drawnOf(1));
    EXPECT_TRUE(fired);
    EXPECT_NEAR(30.0, director->secondsUntilWork(), 1e-3);

    // Paused, the timers stand still and only input brings work.
    director->pause();
    EXPECT_EQ(1, drawnOf(1));
    EXPECT_TRUE(std::isinf(director->secondsUntilWork()));
    director->skipIdleTime(100.0);
    director->resume();
    EXPECT_EQ(1, drawnOf(1));  // with a zero delta, as every first frame after a resume
    EXPECT_NEAR(30.0, director->secondsUntilWork(), 1e-3);
    director->getScheduler()->unscheduleAllForTarget(this);
}

TEST_F(DrawOnDemand, AStoppedDirectorWaitsForInputAndItsEndIsDueAtOnce)
{
    director->stopAnimation();
    node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    EXPECT_TRUE(std::isinf(director->secondsUntilWork()));
    director->startAnimation();
    EXPECT_EQ(0.0, director->secondsUntilWork());
    director->end();
    EXPECT_EQ(0.0, director->secondsUntilWork());
}

// Without the on-demand mode every frame is drawn, as the tests and automation expect.
TEST_F(DrawOnDemand, EveryFrameIsDrawnWhenNotOnDemand)
{
    director->setDrawOnDemand(false);
    EXPECT_EQ(10, drawnOf(10));
    EXPECT_FALSE(director->lastFrameHadChanges());
    EXPECT_TRUE(std::isinf(director->secondsUntilWork()));
}

}  // namespace
