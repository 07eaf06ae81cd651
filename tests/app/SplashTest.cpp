#include "engine/foundation/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/Splash.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/Statistics.h"
#include "game/data/StatisticsFile.h"
#include "game/data/StorageManager.h"
#include "game/data/StorageManager_ios.h"
#include "game/data/StorageSecure.h"
#include "game/ui/LoadingBar.h"
#include "tests/app/StartupFixture.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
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

// Runs statements on the player's database with SQLite itself, as another program would.
void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &database));
    char* error = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error))
        << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(database);
}

double storedCounter(const std::string& path, const std::string& name)
{
    sqlite3* database = nullptr;
    double value = -1;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT value FROM statistics WHERE name='" + name + "'";
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_double(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return value;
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

TEST_F(SplashScreen, TheBootRunsInTheFrameOfTheLastSheet)
{
    AppGlobals::getInstance()->shutdown();
    // The phone's art folder, as the game's launch sets it: the seven sheets are real files,
    // decoded ahead on the texture cache's loaders.
    engine::FileUtils::getInstance()->setSearchPaths(
        {startuptest::bundleDirectory() + "/images/hd", startuptest::bundleDirectory()});
    runScene(Splash::createScene());
    EXPECT_EQ(7u, Splash::getSheetList().size());
    EXPECT_EQ("common-0.plist", Splash::getSheetList().front());
    auto* bar = dynamic_cast<LoadingBar*>(
        director->getRunningScene()->getChildByTag(Splash::kTag)->getChildByTag(Splash::kLoadingBarTag));
    ASSERT_NE(nullptr, bar);
    // One sheet a frame, however far the loaders are; the boot runs in the frame that loads
    // the seventh sheet, not before.
    for (int i = 0, previous = 0; i < 20 && previous < 7; ++i) {
        ASSERT_EQ(nullptr, AppGlobals::getInstance()->config) << previous;
        frame();
        const int loaded = bar->getLoadedCount();
        ASSERT_LE(loaded - previous, 1);
        if (previous > 0) {
            ASSERT_EQ(previous + 1, loaded);
        }
        previous = loaded;
    }
    ASSERT_NE(nullptr, AppGlobals::getInstance()->config);
    EXPECT_TRUE(runUntil([this] { return isFading(director); }));
    EXPECT_TRUE(log.contains("LogEvent [Splash Screen]:"));
    EXPECT_TRUE(runUntil([this] { return !isFading(director); }));
}

// The cloud statistics are always on: the old systems' switch (config state 15) is off in a
// fresh folder and the start still waits for them.
TEST_F(SplashScreen, ItWaitsForTheCloudStatistics)
{
    AppGlobals::getInstance()->shutdown();
    runScene(Splash::createScene());
    ASSERT_TRUE(runUntil([] { return AppGlobals::getInstance()->config != nullptr; }));
    EXPECT_EQ(0, AppGlobals::getInstance()->config->getState(Config::kStateDataSync));
    ASSERT_TRUE(AppGlobals::getInstance()->isDataSyncEnabled());
    EXPECT_FALSE(isFading(director));
    // The load answers on the main thread in a later frame; only then does the fade start.
    EXPECT_TRUE(runUntil([this] { return isFading(director); }));
    EXPECT_TRUE(StorageManager::getInstance()->isStatisticsLoaded());
    // The fade runs to its end: the next scene takes over.
    EXPECT_TRUE(runUntil([this] { return !isFading(director); }));
}

// The start's statistics load with or without a statistics file: the counters that only the
// database holds (moves, streaks) are kept, never reset because the file is missing,
// and the larger of the file's and the database's wins. The solved counters are rebuilt from
// the records (the puzzles' best moves), which are the truth they count: a solved counter
// written straight into the database reads back as the records say.
TEST_F(SplashScreen, StartingKeepsTheCountersAndCountsTheSolvedPuzzlesFromTheRecords)
{
    struct Case {
        const char* name;
        bool file;
        double fileMoves;
        double moves;  // after the start
    };
    const Case cases[] = {
        {"no statistics file", false, 0, 7},
        {"a file with fewer moves", true, 2, 7},
        {"a file with more moves", true, 100, 100},
    };
    constexpr int kMovesSlot = 19;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppGlobals* globals = AppGlobals::getInstance();
        // Two starter-pack puzzles solved in relax.
        globals->setPuzzleRecord(0, kPackStarter, kPlayModeRelax, 10);
        globals->setPuzzleRecord(1, kPackStarter, kPlayModeRelax, 12);
        globals->saveMoveRecords();
        globals->config->setState(Config::kStateDataSync, 1, true);
        const std::string cloud = engine::PlatformFolders::cloud() + "Documents/";
        const std::string file = cloud + "pvms_statistics.dat";
        engine::Data bytes;
        if (c.file) {
            std::unique_ptr<StatisticsSnapshot> snapshot = StatisticsSnapshot::createFromGame();
            std::memcpy(snapshot->statisticsBlock.getBytes() + 8 * kMovesSlot, &c.fileMoves, 8);
            bytes = StorageSecure::encodeWithData(snapshot->serialize());
        }
        if (director->getRunningScene() != nullptr) {
            // The menus of the case before leave before the data they show goes.
            director->replaceScene(engine::Scene::create());
            frame();
        }
        // A save the last start began finishes before its storage goes.
        ASSERT_TRUE(runUntil([] { return !StorageManager_ios::getInstance()->isSaveInProgress(); }));
        globals->shutdown();
        resetServices();
        const std::string users = documents() + "users.db";
        runSql(users,
               "UPDATE statistics SET value=7 WHERE name IN ('moves.count', "
               "'relax.starterpack.count');"
               "UPDATE statistics SET value=3 WHERE name='puzzle.2star.in.a.row.count';");
        // The cloud's file is written once the last start's saves are over and its storage has
        // gone, so that nothing of the last start writes over it before the next start reads it.
        std::remove(file.c_str());
        if (c.file) {
            ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloud));
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.getBytes()), bytes.getSize());
        }
        if (director->getRunningScene() != nullptr) {
            director->replaceScene(Splash::createScene());
            frame();
        } else {
            runScene(Splash::createScene());
        }
        ASSERT_TRUE(runUntil([] { return StorageManager::getInstance()->isStatisticsLoaded(); }));
        Statistics* statistics = globals->statistics;
        ASSERT_NE(nullptr, statistics);
        EXPECT_EQ(c.moves, statistics->getValue(Statistics::kMoves));
        EXPECT_EQ(3, statistics->getValue("puzzle.2star.in.a.row.count"));
        EXPECT_EQ(2, statistics->getValue("relax.starterpack.count"));
        // What the next start reads.
        EXPECT_EQ(c.moves, storedCounter(users, Statistics::kMoves));
        EXPECT_EQ(3, storedCounter(users, "puzzle.2star.in.a.row.count"));
        EXPECT_EQ(2, storedCounter(users, "relax.starterpack.count"));
        EXPECT_TRUE(runUntil([this] { return !isFading(director); }));
    }
}
