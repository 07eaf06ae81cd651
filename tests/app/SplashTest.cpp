#include "engine/foundation/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/app/LoadingBar.h"
#include "game/app/Splash.h"
#include "game/app/StorageManager.h"
#include "tests/app/StartupFixture.h"

#include <string>
#include <vector>

namespace {

using SplashScreen = startuptest::StartupFixture;

// Sheets no bundle has: each adds no frames, and the bar still moves on.
std::vector<std::string> missingSheets(int count)
{
    std::vector<std::string> sheets;
    for (int i = 0; i < count; ++i) {
        sheets.push_back("no-such-sheet-" + std::to_string(i) + ".plist");
    }
    return sheets;
}

bool isFading(engine::Director* director)
{
    return dynamic_cast<engine::TransitionFade*>(director->getRunningScene()) != nullptr;
}

}  // namespace

TEST_F(SplashScreen, TheBarCompletesOnceInTheFrameOfItsLastSheet)
{
    engine::Scene* scene = engine::Scene::create();
    LoadingBar* bar = LoadingBar::create();
    ASSERT_NE(nullptr, bar);
    scene->addChild(bar);
    runScene(scene);
    int completions = 0;
    bar->startLoading(missingSheets(7), [&completions] { ++completions; });
    // One sheet per frame; the completion comes in the frame of the seventh, not before.
    int loaded = 0;
    for (int i = 0; i < 20 && loaded < 7; ++i) {
        frame();
        EXPECT_LE(bar->getLoadedCount() - loaded, 1);
        loaded = bar->getLoadedCount();
        EXPECT_EQ(loaded == 7 ? 1 : 0, completions) << loaded;
    }
    EXPECT_EQ(1, completions);
    EXPECT_FALSE(bar->isLoading());
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(1, completions);
    EXPECT_EQ(7, bar->getLoadedCount());

    // No completion at all: the files load and nothing is called.
    bar->startLoading(missingSheets(2), nullptr);
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_FALSE(bar->isLoading());
    // An empty list completes at once, so nothing ever waits on it.
    int emptyCompletions = 0;
    bar->startLoading({}, [&emptyCompletions] { ++emptyCompletions; });
    EXPECT_EQ(1, emptyCompletions);
    frame();
    EXPECT_EQ(1, emptyCompletions);
}

TEST_F(SplashScreen, WithoutCloudStatisticsItFadesInTheBootFrame)
{
    AppGlobals::getInstance()->shutdown();
    runScene(Splash::createScene());
    EXPECT_EQ(7u, Splash::getSheetList().size());
    EXPECT_EQ("common-0.plist", Splash::getSheetList().front());
    auto* bar = dynamic_cast<LoadingBar*>(
        director->getRunningScene()->getChildByTag(Splash::kTag)->getChildByTag(Splash::kLoadingBarTag));
    ASSERT_NE(nullptr, bar);
    // The boot runs in the frame that loads the seventh sheet, not before.
    for (int i = 0; i < 20 && bar->getLoadedCount() < 7; ++i) {
        ASSERT_EQ(nullptr, AppGlobals::getInstance()->config) << bar->getLoadedCount();
        frame();
    }
    ASSERT_NE(nullptr, AppGlobals::getInstance()->config);
    EXPECT_FALSE(AppGlobals::getInstance()->isDataSyncEnabled());
    frame();
    EXPECT_TRUE(isFading(director));
    EXPECT_TRUE(log.contains("LogEvent [Splash Screen]:"));
    EXPECT_TRUE(runUntil([this] { return !isFading(director); }));
}

TEST_F(SplashScreen, WithCloudStatisticsItWaitsForTheLoad)
{
    AppGlobals::getInstance()->config->setState(Config::kStateDataSync, 1, true);
    AppGlobals::getInstance()->shutdown();
    runScene(Splash::createScene());
    ASSERT_TRUE(runUntil([] { return AppGlobals::getInstance()->config != nullptr; }));
    ASSERT_TRUE(AppGlobals::getInstance()->isDataSyncEnabled());
    EXPECT_FALSE(isFading(director));
    // The load answers on the main thread in a later frame; only then does the fade start.
    EXPECT_TRUE(runUntil([this] { return isFading(director); }));
    EXPECT_TRUE(StorageManager::getInstance()->isStatisticsLoaded());
    // The fade runs to its end: the next scene takes over.
    EXPECT_TRUE(runUntil([this] { return !isFading(director); }));
}
