// Callers that, from inside a call-out of the GL view, its window or the frame driver, do what
// callers do: end the view (and with it the window and the frame driver), or let go of the
// view. Each row is one call-out (the application's background and foreground handlers, the
// close handler, the hook before a frame is shown, the handlers run while the driver waits)
// and one such act, on a real headless window; the engine must go on without reading what went
// and without making again what was ended.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/linux/DirectorCaller.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "tests/support/RowNames.h"

using namespace engine;

namespace {

// An application whose handlers a row sets.
class HookedApplication : public Application {
public:
    std::function<void()> onBackground;
    std::function<void()> onForeground;
    std::vector<std::string> heard;

    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override
    {
        heard.push_back("background");
        if (onBackground) {
            onBackground();
        }
    }
    void applicationWillEnterForeground() override
    {
        heard.push_back("foreground");
        if (onForeground) {
            onForeground();
        }
    }
};

// What one row works with: a headless view held by the row alone, the frame driver the view
// made, and the application.
struct ViewStage {
    HookedApplication& app;
    GLViewImpl* view = nullptr;  // one reference, the row's; null once let go

    explicit ViewStage(HookedApplication& application) : app(application)
    {
        LaunchOptions options;
        options.headless = true;
        SimulatedDevice::setOptions(options);
        view = GLViewImpl::create();
        SimulatedDevice::setOptions(LaunchOptions());
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            view->retain();
            PoolManager::getInstance()->getCurrentPool()->clear();
            view->pollEvents();  // what the window said of itself on the way up
        }
        app.heard.clear();
    }
    ~ViewStage()
    {
        app.onBackground = nullptr;
        app.onForeground = nullptr;
        if (view != nullptr) {
            view->end();
            view->release();
        }
        DirectorCaller::destroy();
    }

    void dropView()
    {
        GLViewImpl* going = view;
        view = nullptr;
        going->release();
    }

    static void pushWindowEvent(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
};

struct PlatformRow {
    const char* name;
    std::function<void(ViewStage&)> run;
};

const PlatformRow kPlatformRows[] = {
    {"foreground handler ends the view",
     [](ViewStage& s) {
         s.app.onForeground = [&s] { s.view->end(); };
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         s.view->pollEvents();
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
         s.view->pollEvents();
         EXPECT_EQ(s.app.heard, (std::vector<std::string>{"background", "foreground"}));
         EXPECT_FALSE(s.view->isOpenGLReady());
         // The driver went with the view and is not made again behind the handler's back.
         EXPECT_EQ(DirectorCaller::existingInstance(), nullptr);
     }},
    {"background handler ends the view while more events wait",
     [](ViewStage& s) {
         s.app.onBackground = [&s] { s.view->end(); };
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
         s.view->pollEvents();
         EXPECT_EQ(s.app.heard, (std::vector<std::string>{"background"}));
         EXPECT_EQ(DirectorCaller::existingInstance(), nullptr);
     }},
    {"background handler of a close ends the view",
     [](ViewStage& s) {
         s.app.onBackground = [&s] { s.view->end(); };
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         SDL_PushEvent(&quit);
         s.view->pollEvents();
         EXPECT_EQ(s.app.heard, (std::vector<std::string>{"background"}));
         EXPECT_EQ(DirectorCaller::existingInstance(), nullptr);
     }},
    {"foreground handler lets go of the view",
     [](ViewStage& s) {
         s.app.onForeground = [&s] { s.dropView(); };
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         s.view->pollEvents();
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
         s.view->pollEvents();
         EXPECT_EQ(s.app.heard, (std::vector<std::string>{"background", "foreground"}));
     }},
    {"hook before a frame is shown ends the view",
     [](ViewStage& s) {
         int calls = 0;
         s.view->setBeforePresent([&s, &calls] {
             ++calls;
             s.view->end();
         });
         s.view->swapBuffers();
         s.view->swapBuffers();  // nothing left to show
         EXPECT_EQ(calls, 1);
     }},
    {"hook before a frame is shown lets go of the view",
     [](ViewStage& s) {
         int calls = 0;
         s.view->setBeforePresent([&s, &calls] {
             ++calls;
             s.dropView();
         });
         s.view->swapBuffers();
         EXPECT_EQ(calls, 1);
         EXPECT_EQ(s.view, nullptr);
     }},
    {"handler run while the frame driver waits ends the view",
     [](ViewStage& s) {
         DirectorCaller* caller = DirectorCaller::existingInstance();
         ASSERT_NE(caller, nullptr);
         int frames = 0;
         caller->setFrameFunction([&frames](float) { ++frames; });
         s.app.onForeground = [&s] { s.view->end(); };
         caller->startMainLoop();
         // The background stops the frames; the driver waits on the window, which hands it
         // the restore, whose handler ends the view and the driver.
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         s.view->pollEvents();
         ViewStage::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
         caller->run();
         EXPECT_EQ(s.app.heard, (std::vector<std::string>{"background", "foreground"}));
         EXPECT_EQ(frames, 0);
         EXPECT_EQ(DirectorCaller::existingInstance(), nullptr);
     }},
    {"frame runs the frame driver again and a later frame ends the view",
     [](ViewStage& s) {
         DirectorCaller* caller = DirectorCaller::existingInstance();
         ASSERT_NE(caller, nullptr);
         int frames = 0;
         caller->setFrameFunction([&s, &frames, caller](float) {
             ++frames;
             if (frames == 1) {
                 caller->run();
             } else if (frames == 3) {
                 s.view->end();
             }
         });
         caller->startMainLoop();
         caller->run();
         EXPECT_EQ(frames, 3);
         EXPECT_EQ(DirectorCaller::existingInstance(), nullptr);
     }},
};

class PlatformHostileCallers : public testing::TestWithParam<PlatformRow> {};

}  // namespace

TEST_P(PlatformHostileCallers, CallOutSurvivesWhatItsCallerDoes)
{
    HookedApplication app;
    ViewStage stage(app);
    ASSERT_NE(stage.view, nullptr);
    GetParam().run(stage);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlatformHostileCallers, testing::ValuesIn(kPlatformRows),
                         [](const testing::TestParamInfo<PlatformRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });
