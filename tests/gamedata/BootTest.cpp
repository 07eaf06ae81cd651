/*
 * Checks what a first boot over an empty data folder leaves behind: open user and puzzle
 * databases, a default config and player profile written to disk, six packs plus one daily pack,
 * and zeroed statistics. The expected puzzle counts are not fixed numbers. They are read straight
 * from the bundle's puzzles.db with SQLite, so the test follows whatever the bundle holds.
 */
#include "tests/gamedata/GameDataFixture.h"

#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/app/Statistics.h"
#include "game/play/Pack.h"
#include "game/play/PlayMode.h"
#include "game/play/PlayerProfile.h"
#include "game/play/SecurePrefs.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

using gamedatatest::GameDataFixture;

namespace {

// Puzzle counts straight from the bundle's puzzle database, read by SQLite itself.
int bundlePuzzleCount(const char* table, int pack)
{
    const std::string path = gamedatatest::bundleDirectory() + "/puzzles.db";
    sqlite3* database = nullptr;
    // -1 stays when open, prepare or step fails. No real count is negative, so a broken query
    // shows up as a mismatch in the test rather than as a crash.
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const std::string sql =
            std::string("SELECT count(*) FROM ") + table + " WHERE pack=" + std::to_string(pack);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int(statement, 0);
        }
        // Finalizing a null statement does nothing, so this line also covers a prepare that
        // failed.
        sqlite3_finalize(statement);
    }
    // Runs whether or not the open succeeded, because SQLite can hand back a handle on a failed
    // open and closing a null handle does nothing.
    sqlite3_close(database);
    return count;
}

}  // namespace

using BootTest = GameDataFixture;

TEST_F(BootTest, FreshFolderGivesANewPlayer)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    ASSERT_NE(globals->usersDb, nullptr);
    ASSERT_NE(globals->puzzlesDb, nullptr);
    EXPECT_TRUE(fileExists("users.db"));

    ASSERT_NE(globals->config, nullptr);
    EXPECT_EQ(globals->config->music, 1);
    EXPECT_EQ(globals->config->sound, 1);
    EXPECT_EQ(globals->config->tutorialHint, 1);
    // The data-sync and recount-due states start cleared, while state 0 starts set.
    EXPECT_EQ(globals->config->getState(Config::kStateDataSync), 0);
    EXPECT_EQ(globals->config->getState(0), 1);
    EXPECT_EQ(globals->config->getState(Config::kStateRecountDue), 0);

    PlayerProfile* profile = globals->getCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "Player");
    EXPECT_EQ(profile->getMode(), kPlayModeRelax);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeRelax), kPackStarter);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeChallenge), kPackStarter);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeDaily), 0);
    EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeRelax), 0);
    EXPECT_EQ(profile->getHintPoints(), 3);
    EXPECT_EQ(getHintBalance(), 0);
    EXPECT_TRUE(fileExists("profiles.ncfg"));

    ASSERT_EQ(globals->packs.size(), 6);
    ASSERT_EQ(globals->dailyPacks.size(), 1);
    // Walks pack numbers 0 to 5 to match the six packs asserted above. Each pack must agree with
    // the bundle's row count for that pack and have at least one sub-pack.
    for (unsigned pack = 0; pack < 6; ++pack) {
        EXPECT_EQ(globals->getPuzzleCount(pack), bundlePuzzleCount("puzzles", pack)) << pack;
        EXPECT_GT(globals->getSubPackCount(pack), 0) << pack;
    }
    // Daily puzzles live in their own table, all under pack 0.
    EXPECT_EQ(globals->getDailyPuzzleCount(), bundlePuzzleCount("daily_puzzles", 0));
    EXPECT_EQ(globals->getPack(kPackStarter)->getSubPack(0)->getName(), "Starter Pack");
    EXPECT_EQ(globals->getPackTitleOfKind(0, true), "Fixed Block");
    EXPECT_EQ(globals->getPackTitleOfKind(1, true), "");
    EXPECT_EQ(globals->savedVersion, 0);

    ASSERT_NE(globals->statistics, nullptr);
    EXPECT_EQ(globals->statistics->getValue(Statistics::kMoves), 0.0);
}
