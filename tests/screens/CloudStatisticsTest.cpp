#include "engine/foundation/Director.h"
#include "engine/scene/Scene.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/StorageManager.h"
#include "game/data/StorageManager_ios.h"
#include "game/screens/MenuIndex.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace engine;

namespace {

class CloudStatistics : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        StorageManager::reset();
        AppGlobals* globals = AppGlobals::getInstance();
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
        // Cloud saving switched on.
        globals->config->setState(Config::kStateDataSync, 1, true);
        ASSERT_TRUE(globals->isDataSyncEnabled());
    }
};

TEST_F(CloudStatistics, LoadAnsweringAfterTheMenusAreGoneTouchesNothing)
{
    for (int start : {kScreenPackList, kScreenStatistics}) {
        SCOPED_TRACE(start);
        StorageManager::reset();
        AppGlobals::getInstance()->tutorialOrigin = 2;
        openMenus(start);  // the screen asks for the cloud statistics
        director->replaceScene(Scene::create());
        scene = nullptr;
        advance(0.1f);  // the menu scene and its screens are released
        StorageManager::getInstance()->callbackLoadStatistics(0);
        advance(0.1f);
    }
    SUCCEED();
}

// The pack list entered while a statistics load runs (the play screen's own, or one another
// screen asked for) starts no load of its own and redraws its rows once that load answered.
TEST_F(CloudStatistics, PackListFollowsALoadThatWasAlreadyRunning)
{
    StorageManager* manager = StorageManager::getInstance();
    StorageManager_ios* bridge = StorageManager_ios::getInstance();
    // Frames, with time for the storage's worker, until the condition holds.
    auto runUntil = [this](const std::function<bool()>& done) {
        while (!done()) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    // Each time the list draws its rows: whether the loaded statistics were there.
    std::vector<bool> rowsDrawn;
    const engine::LogSinkId rows = engine::addLogSink([&](const char* text) {
        // Drawn on the main thread, the only one that reads the flag.
        if (std::strncmp(text, "Pack #0 ", 8) == 0) {
            rowsDrawn.push_back(manager->isStatisticsLoaded());
        }
    });
    for (bool firstListens : {false, true}) {
        SCOPED_TRACE(firstListens ? "another screen's load" : "the play screen's load");
        openMenus(kScreenMain);
        ASSERT_TRUE(runUntil([bridge] { return !bridge->isSaveInProgress(); }));
        StorageManager::reset();
        logs->clear();
        rowsDrawn.clear();
        int first = -1;
        manager->loadStatistics(firstListens ? StorageManager::Callback([&](int r) { first = r; })
                                             : StorageManager::Callback());
        screen(kScreenMain)->switchToMenu(kScreenPackList);
        ASSERT_EQ(kScreenPackList, shownScreen());
        ASSERT_FALSE(rowsDrawn.empty());
        EXPECT_FALSE(rowsDrawn.back());
        EXPECT_TRUE(runUntil([manager] { return manager->isStatisticsLoaded(); }));
        EXPECT_TRUE(rowsDrawn.back()) << "the rows were not drawn again after the load";
        EXPECT_EQ(firstListens ? static_cast<int>(StorageResult::kBusy) : -1, first);
        // The storage's worker reads in order: once a later save is over, every load that
        // was started has read the file.
        int saved = -1;
        manager->saveStatistics(0, [&saved](int r) { saved = r; });
        EXPECT_TRUE(runUntil([&saved] { return saved != -1; }));
        EXPECT_EQ(2, logs->count("File loaded at")) << "one load, then the save";
    }
    engine::removeLogSink(rows);
}

}  // namespace
