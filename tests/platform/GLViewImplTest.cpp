#include "engine/foundation/Director.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/PngFile.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

using testsupport::Png;
using testsupport::readPng;

std::string temporaryPath(const char* name)
{
    return std::string("/tmp/parvolux-") + std::to_string(getpid()) + "-" + name;
}

// Clears every frame to a known colour and records touches and the back key.
class HarnessApplication : public Application {
public:
    std::vector<std::string> events;
    int backgrounds = 0;
    std::function<void()> onLaunched;
    std::string writablePath;

    bool applicationDidFinishLaunching() override
    {
        writablePath = FileUtils::getInstance()->getWritablePath();
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [](EventCustom*) {
                glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            });
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t, Event*) {
            record("began", t);
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
            events.push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back" : "other key");
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        director->runWithScene(Scene::create());
        if (onLaunched) {
            onLaunched();
        }
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override {}

private:
    void record(const char* phase, Touch* touch)
    {
        const Vec2 p = touch->getLocationInView();
        char text[64];
        std::snprintf(text, sizeof text, "%s %.0f %.0f", phase, p.x, p.y);
        events.emplace_back(text);
    }
};

// A tiny scene as a game builds it: a colour layer over the whole design area, a red untextured
// sprite and a white system-font label, each anchored bottom-left at a known point.
class SceneApplication : public Application {
public:
    static constexpr float kWidth = 160;
    static constexpr float kHeight = 96;
    const Rect spriteBox{10, 10, 40, 30};  // design points, origin bottom left
    Rect labelBox;
    Label* label = nullptr;  // weak: the scene holds it
    std::function<void()> onLaunched;

    bool applicationDidFinishLaunching() override
    {
        Director* director = Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(kWidth, kHeight,
                                                           ResolutionPolicy::SHOW_ALL);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 128, 255)));
        Sprite* sprite = Sprite::create();
        sprite->setTextureRect(Rect(Vec2(), spriteBox.size));
        sprite->setColor(Color3B(255, 0, 0));
        sprite->setAnchorPoint(Vec2());
        sprite->setPosition(spriteBox.origin);
        scene->addChild(sprite);
        Label* label = Label::createWithSystemFont("Parvo", "Helvetica", 24);
        label->setAnchorPoint(Vec2());
        label->setPosition(64, 40);
        scene->addChild(label);
        labelBox = Rect(label->getPosition(), label->getContentSize());
        this->label = label;
        director->runWithScene(scene);
        if (onLaunched) {
            onLaunched();
        }
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

int runHarness(Application& app, std::vector<const char*> args)
{
    args.insert(args.begin(), "harness");
    args.push_back("--headless");
    const int status = app.run(static_cast<int>(args.size()), args.data());
    SimulatedDevice::setOptions(LaunchOptions());
    return status;
}

}  // namespace

TEST(GLViewImpl, HeadlessViewHasTheDeviceFrame)
{
    LaunchOptions options;
    options.headless = true;
    options.frameWidth = 640;
    options.frameHeight = 1136;
    SimulatedDevice::setOptions(options);
    GLViewImpl* view = GLViewImpl::create();
    SimulatedDevice::setOptions(LaunchOptions());
    ASSERT_NE(nullptr, view);
    view->retain();
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(Size(640, 1136).width, view->getFrameSize().width);
    EXPECT_EQ(1136.0f, view->getFrameSize().height);
    EXPECT_EQ(2.0f, view->getContentScaleFactor());
    ASSERT_TRUE(view->makeCurrent());

    // A scissor box in points never cuts into what it should hold: it rounds outward.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_HEIGHT);
    const float x = 10.3f, y = 20.2f, w = 50.5f, h = 30.1f;
    view->setScissorInPoints(x, y, w, h);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const float sx = view->getScaleX();
    const Rect& vp = view->getViewPortRect();
    const float left = x * sx + vp.origin.x;
    const float bottom = y * sx + vp.origin.y;
    const float right = (x + w) * sx + vp.origin.x;
    const float top = (y + h) * sx + vp.origin.y;
    EXPECT_LE(box[0], left);
    EXPECT_GT(box[0], left - 1.0f);
    EXPECT_LE(box[1], bottom);
    EXPECT_GT(box[1], bottom - 1.0f);
    EXPECT_GE(box[0] + box[2], right);
    EXPECT_LT(box[0] + box[2], right + 1.0f);
    EXPECT_GE(box[1] + box[3], top);
    EXPECT_LT(box[1] + box[3], top + 1.0f);
    view->end();
    view->release();
}

// A screenshot is the frame's picture as the window shows it, without the bars beside it.
TEST(GLViewImpl, ScreenshotIsThePictureWithoutTheBars)
{
    LaunchOptions options;
    options.headless = true;
    SimulatedDevice::setOptions(options);
    GLViewImpl* view = GLViewImpl::create();
    SimulatedDevice::setOptions(LaunchOptions());
    ASSERT_NE(nullptr, view);
    view->retain();
    ASSERT_TRUE(view->makeCurrent());
    // As if the window were half as tall: the frame shows at half its size, centred across.
    view->setDrawableSize(640, 480);
    const Rect shown = view->getFrameRectInDrawable();
    ASSERT_EQ(160.0f, shown.origin.x);
    ASSERT_EQ(0.0f, shown.origin.y);
    ASSERT_EQ(320.0f, shown.size.width);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(160, 0, 320, 480);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(view->readFrame(&rgba, &width, &height));
    EXPECT_EQ(320, width);
    EXPECT_EQ(480, height);
    size_t red = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        red += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
    }
    EXPECT_EQ(rgba.size() / 4, red);
    view->end();
    view->release();
}

// Scroll views clip through the scissor box in points and put the one they found back: in a
// window a window manager resized, the box must land where the frame shows, and read back as
// the points it was set from.
TEST(GLViewImpl, ScissorFollowsTheFrameIntoAResizedWindow)
{
    LaunchOptions options;
    options.headless = true;
    SimulatedDevice::setOptions(options);
    GLViewImpl* view = GLViewImpl::create();
    SimulatedDevice::setOptions(LaunchOptions());
    ASSERT_NE(nullptr, view);
    view->retain();
    ASSERT_TRUE(view->makeCurrent());
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    const float x = 10.3f, y = 20.2f, w = 50.5f, h = 30.1f;
    for (const Size& drawable : {Size(1200, 700), Size(400, 900), Size(1280, 1920)}) {
        SCOPED_TRACE(testing::Message() << drawable.width << "x" << drawable.height);
        view->setDrawableSize(drawable.width, drawable.height);
        const Rect shown = view->getFrameRectInDrawable();
        const float perPoint = view->getScaleX() * view->getFrameShownScale();
        view->setScissorInPoints(x, y, w, h);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_LE(box[0], shown.origin.x + x * perPoint);
        EXPECT_GT(box[0], shown.origin.x + x * perPoint - 1.0f);
        EXPECT_LE(box[1], shown.origin.y + y * perPoint);
        EXPECT_GT(box[1], shown.origin.y + y * perPoint - 1.0f);
        EXPECT_GE(box[0] + box[2], shown.origin.x + (x + w) * perPoint);
        EXPECT_LT(box[0] + box[2], shown.origin.x + (x + w) * perPoint + 1.0f);
        EXPECT_GE(box[1] + box[3], shown.origin.y + (y + h) * perPoint);
        EXPECT_LT(box[1] + box[3], shown.origin.y + (y + h) * perPoint + 1.0f);
        const Rect back = view->getScissorRect();
        const float pixel = 1.0f / perPoint;  // one drawable pixel, in points
        EXPECT_NEAR(x, back.origin.x, pixel);
        EXPECT_NEAR(y, back.origin.y, pixel);
        EXPECT_NEAR(w, back.size.width, 2 * pixel);
        EXPECT_NEAR(h, back.size.height, 2 * pixel);
    }
    view->end();
    view->release();
}

TEST(GLViewImpl, ScreenshotOfTheLastFrame)
{
    const std::string shot = temporaryPath("shot.png");
    HarnessApplication app;
    EXPECT_EQ(0,
              runHarness(app, {"--frames", "3", "--size", "64x96", "--screenshot", shot.c_str()}));
    EXPECT_EQ(nullptr, Director::getInstanceIfExists());  // ended in order
    Png png;
    ASSERT_TRUE(readPng(shot, &png));
    std::remove(shot.c_str());
    ASSERT_EQ(64u, png.width);
    ASSERT_EQ(96u, png.height);
    for (size_t i : {size_t{0}, png.rgba.size() / 2, png.rgba.size() - 4}) {
        EXPECT_NEAR(51, png.rgba[i], 1);
        EXPECT_NEAR(102, png.rgba[i + 1], 1);
        EXPECT_NEAR(153, png.rgba[i + 2], 1);
        EXPECT_EQ(255, png.rgba[i + 3]);
    }
}

TEST(GLViewImpl, ScriptDrivesTouchesKeysAndShots)
{
    const std::string script = temporaryPath("script.txt");
    const std::string shot = temporaryPath("scripted.png");
    {
        std::ofstream out(script);
        out << "tap 100 200\n"
               "drag 10 20 30 40 2\n"
               "key escape\n"
               "shot "
            << shot
            << "\n"
               "expect-log nothing logs this\n";
    }
    HarnessApplication app;
    // expect-log fails after its wait: the run ends with a failure status.
    EXPECT_EQ(1, runHarness(app, {"--script", script.c_str()}));
    std::remove(script.c_str());
    const std::vector<std::string> expected = {"began 100 200", "ended 100 200", "began 10 20",
                                               "moved 20 30",   "moved 30 40",   "ended 30 40",
                                               "back"};
    EXPECT_EQ(expected, app.events);
    Png png;
    EXPECT_TRUE(readPng(shot, &png));
    EXPECT_EQ(640u, png.width);
    std::remove(shot.c_str());
}

TEST(GLViewImpl, BadArgumentsStopBeforeAnyWindow)
{
    HarnessApplication app;
    EXPECT_EQ(2, runHarness(app, {"--frames", "none"}));
    EXPECT_EQ(nullptr, Director::getInstanceIfExists());
}

// Without automation frames are drawn on demand: the still scene draws its first frame only,
// and the close that comes while the loop sleeps still ends the run in order.
TEST(GLViewImpl, ClosingTheWindowSavesThenEndsInOrder)
{
    HarnessApplication app;
    int frames = 0;
    app.onLaunched = [&frames] {
        Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [&frames](EventCustom*) {
                if (++frames == 1) {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
            });
    };
    EXPECT_EQ(0, runHarness(app, {}));
    EXPECT_EQ(1, app.backgrounds);
    EXPECT_EQ(nullptr, Director::getInstanceIfExists());
    EXPECT_EQ(1, frames);
}

// The real loop on the steady clock, headless and without automation: frames come only for
// changes. A label changed by a timer, a function a worker thread hands over and the timer
// that closes the window each draw one frame; the loop sleeps in between, and the timers fire
// no earlier than asked. Each step starts from the one before, so a slow machine gives the
// same frames.
TEST(GLViewImpl, OnDemandFramesFollowTheChanges)
{
    using Clock = std::chrono::steady_clock;
    SceneApplication app;
    int frames = 0;
    std::vector<std::string> happened;
    Clock::time_point launched;
    Clock::time_point relabelled;
    Clock::time_point handedOver;
    Clock::time_point closed;
    std::thread worker;
    app.onLaunched = [&] {
        launched = Clock::now();
        Director* director = Director::getInstance();
        Scheduler* scheduler = director->getScheduler();
        auto close = [&](float) {
            closed = Clock::now();
            happened.push_back("close " + std::to_string(frames));
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [&, scheduler, close](EventCustom*) {
                if (++frames != 2) {
                    return;
                }
                // Handed over from a thread while the loop sleeps: the hand-over wakes it.
                worker = std::thread([&, scheduler, close] {
                    scheduler->performFunctionInMainThread([&, scheduler, close] {
                        handedOver = Clock::now();
                        happened.push_back("handed over " + std::to_string(frames));
                        app.label->setString("Parvo");
                        scheduler->schedule(close, &app, 0.2f, 0, 0.0f, false, "close");
                    });
                });
            });
        scheduler->schedule(
            [&](float) {
                relabelled = Clock::now();
                happened.push_back("relabel " + std::to_string(frames));
                app.label->setString("Lux");
            },
            &app, 0.2f, 0, 0.0f, false, "relabel");
    };
    EXPECT_EQ(0, runHarness(app, {"--size", "160x96"}));
    worker.join();
    const std::vector<std::string> expected = {"relabel 1", "handed over 2", "close 3"};
    EXPECT_EQ(expected, happened);
    EXPECT_EQ(4, frames);
    EXPECT_GE(relabelled - launched, std::chrono::milliseconds(200));
    EXPECT_GE(closed - handedOver, std::chrono::milliseconds(200));
}

// The check that guards drawing on demand in the end-to-end runs: a picture that changes from
// frame to frame while nothing announced a change fails the run; a still one passes.
TEST(GLViewImpl, StillFrameCheckCatchesAChangeNothingAnnounced)
{
    for (bool varying : {true, false}) {
        SCOPED_TRACE(varying);
        HarnessApplication app;
        int frames = 0;
        app.onLaunched = [&frames, varying] {
            Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                Director::EVENT_AFTER_DRAW, [&frames, varying](EventCustom*) {
                    const float red = varying ? static_cast<float>(++frames % 2) : 0.0f;
                    glClearColor(red, 0.0f, 0.0f, 1.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                });
        };
        setenv("PARVOLUX_CHECK_STILL_FRAMES", "1", 1);
        const int status = runHarness(app, {"--frames", "6", "--size", "64x96"});
        unsetenv("PARVOLUX_CHECK_STILL_FRAMES");
        EXPECT_EQ(varying ? 1 : 0, status);
    }
}

// The whole path a player's frame takes: launch options, the headless window and its context,
// the director's frame, the renderer and the screenshot written before the frame is presented.
TEST(GLViewImpl, ScreenshotShowsTheScene)
{
    const std::string shot = temporaryPath("scene.png");
    SceneApplication app;
    EXPECT_EQ(0, runHarness(app, {"--frames", "2", "--size", "160x96", "--screenshot",
                                  shot.c_str()}));
    Png png;
    ASSERT_TRUE(readPng(shot, &png));
    std::remove(shot.c_str());
    ASSERT_EQ(160u, png.width);
    ASSERT_EQ(96u, png.height);
    ASSERT_GT(app.labelBox.size.width, 30);
    ASSERT_GT(app.labelBox.size.height, 10);

    // The software renderer may round a colour step either way.
    auto near = [](const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2 &&
               p[3] == 255;
    };
    // One pixel of slack at each edge of a box, for rasterisation and filtering.
    auto inside = [](const Rect& box, int x, int y, int slack) {
        return x >= box.origin.x - slack && x < box.getMaxX() + slack &&
               y >= box.origin.y - slack && y < box.getMaxY() + slack;
    };
    int wrongBackground = 0;
    int wrongSprite = 0;
    int labelInk = 0;
    std::vector<bool> inkColumns(png.width, false);
    for (unsigned row = 0; row < png.height; ++row) {
        const int y = static_cast<int>(png.height - 1 - row);  // the file's first row is the top
        for (unsigned column = 0; column < png.width; ++column) {
            const int x = static_cast<int>(column);
            const uint8_t* p = &png.rgba[(row * png.width + column) * 4];
            if (inside(app.spriteBox, x, y, -1)) {
                wrongSprite += near(p, 255, 0, 0) ? 0 : 1;
            } else if (inside(app.labelBox, x, y, 1)) {
                if (p[0] > 128 && p[1] > 128) {
                    ++labelInk;
                    inkColumns[column] = true;
                }
            } else if (!inside(app.spriteBox, x, y, 1)) {
                wrongBackground += near(p, 0, 0, 128) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(wrongSprite, 0);
    EXPECT_EQ(wrongBackground, 0);
    // Letters, not a filled box: ink spread over the width, well under the whole box.
    const float boxArea = app.labelBox.size.width * app.labelBox.size.height;
    EXPECT_GT(labelInk, 40);
    EXPECT_LT(labelInk, boxArea * 0.7f);
    int columns = 0;
    for (bool marked : inkColumns) columns += marked ? 1 : 0;
    EXPECT_GT(columns, app.labelBox.size.width * 0.4f);
}
