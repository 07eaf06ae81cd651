#include "tests/data/GameDataFixture.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/data/Statistics.h"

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
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const std::string sql =
            std::string("SELECT count(*) FROM ") + table + " WHERE pack=" + std::to_string(pack);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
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
    for (unsigned pack = 0; pack < 6; ++pack) {
        EXPECT_EQ(globals->getPuzzleCount(pack), bundlePuzzleCount("puzzles", pack)) << pack;
        EXPECT_GT(globals->getSubPackCount(pack), 0) << pack;
    }
    EXPECT_EQ(globals->getDailyPuzzleCount(), bundlePuzzleCount("daily_puzzles", 0));
    EXPECT_EQ(globals->getPack(kPackStarter)->getSubPack(0)->getName(), "Starter Pack");
    EXPECT_EQ(globals->getPackTitleOfKind(0, true), "Fixed Block");
    EXPECT_EQ(globals->getPackTitleOfKind(1, true), "");
    EXPECT_EQ(globals->savedVersion, 0);

    ASSERT_NE(globals->statistics, nullptr);
    EXPECT_EQ(globals->statistics->getValue(Statistics::kMoves), 0.0);

    // The three sound effects were found in the bundle and play while the sound is on.
    EXPECT_FALSE(log.contains("readWaveAudioData"));
    EXPECT_TRUE(globals->playSoundEffect("click.wav"));
    globals->config->sound = 0;
    EXPECT_FALSE(globals->playSoundEffect("click.wav"));
}

namespace {

// The player database of a much older version: the first config columns with the oldest
// xmas column, profiles without the daily columns, statistics under their old names.
const char* const kOldSchema =
    "CREATE TABLE config (music INTEGER, sound INTEGER, theme INTEGER, xmas_notification INTEGER);"
    "INSERT INTO config VALUES (0, 1, 2, 1);"
    "CREATE TABLE profiles (pk INTEGER PRIMARY KEY, name TEXT, mode INTEGER, pack1 INTEGER,"
    " puzzle1 INTEGER, pack2 INTEGER, puzzle2 INTEGER);"
    "INSERT INTO profiles VALUES (1, 'Old', 1, 2, 17, 3, 4);"
    "CREATE TABLE statistics (name TEXT, value REAL);"
    "INSERT INTO statistics VALUES ('relax.beginner.count', 5), ('relax.intermediate.count', 0),"
    " ('relax.advanced.count', 0), ('relax.expert.count', 0), ('challenge.beginner.count', 0),"
    " ('challenge.intermediate.count', 0), ('challenge.advanced.count', 0),"
    " ('challenge.expert.count', 0), ('puzzlemaster.count', 2), ('moves.count', 100),"
    " ('relax.originalfree.count', 12), ('challenge.originalfree.count', 3);";

void makeDatabase(const std::string& path, const char* sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(database);
}

}  // namespace

TEST_F(BootTest, OldSchemaIsMigratedInPlace)
{
    makeDatabase(writable("users.db"), kOldSchema);
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    // Config: every later column added, the oldest column folded into xmas_notify and dropped.
    EXPECT_EQ(queryInt("SELECT count(*) FROM pragma_table_info('config')"), 34);
    EXPECT_EQ(queryInt("SELECT count(*) FROM pragma_table_info('config') "
                       "WHERE name='xmas_notification'"),
              0);
    EXPECT_EQ(queryInt("SELECT xmas_notify FROM config"), 1);
    EXPECT_EQ(queryInt("SELECT count(*) FROM sqlite_master WHERE name LIKE '_config_%'"), 0);
    EXPECT_EQ(globals->config->music, 0);
    EXPECT_EQ(globals->config->themeId, 2);
    EXPECT_EQ(globals->config->xmasNotify, 0);
    // Profiles: the daily columns added before the row is read.
    EXPECT_EQ(queryInt("SELECT pack3 FROM profiles WHERE pk=1"), 0);
    PlayerProfile* profile = globals->getCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "Old");
    EXPECT_EQ(profile->getMode(), kPlayModeChallenge);
    EXPECT_EQ(profile->getPack(), 3);
    EXPECT_EQ(profile->getPuzzle(), 4);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeRelax), 2);
    EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeRelax), 17);
    // Statistics: old names renamed, missing counters added.
    EXPECT_EQ(globals->statistics->getValue("relax.original.count"), 12);
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='relax.original.count'"), 12);
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='challenge.original.count'"), 3);
    EXPECT_EQ(queryInt("SELECT count(*) FROM statistics WHERE name LIKE '%originalfree%'"), 0);
    EXPECT_EQ(queryInt("SELECT count(*) FROM statistics"), 21);
    EXPECT_EQ(globals->statistics->getValue(Statistics::kMoves), 100);
}

TEST_F(BootTest, DamagedDatabaseIsMovedAsideAndAFreshOneUsed)
{
    // A database holding a player's data, for the truncated case.
    makeDatabase(writable("full.db"), kOldSchema);
    std::vector<unsigned char> full = readFile("full.db");
    std::remove(writable("full.db").c_str());
    std::vector<unsigned char> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    std::vector<unsigned char> badPages = full;
    for (size_t i = 100; i < badPages.size(); ++i) {
        badPages[i] = 0xA5;
    }
    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Damage damages[] = {
        {"empty", {}},
        {"truncated", std::vector<unsigned char>(full.begin(), full.begin() + full.size() / 3)},
        {"not a database", garbage},
        {"damaged pages", badPages},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        AppGlobals::getInstance()->shutdown();
        for (const std::string& name : filesStartingWith("users.db")) {
            std::remove(writable(name).c_str());
        }
        writeFile("users.db", damage.bytes);
        log.clear();
        boot();
        AppGlobals* globals = AppGlobals::getInstance();
        ASSERT_NE(globals->usersDb, nullptr);
        const std::vector<std::string> backups = filesStartingWith("users.db.damaged-");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(readFile(backups[0]), damage.bytes);
        EXPECT_EQ(log.count(backups[0]), 1);
        EXPECT_EQ(globals->getCurrentProfile()->getName(), "Player");
        EXPECT_EQ(queryInt("SELECT count(*) FROM profiles"), 1);
        EXPECT_EQ(queryInt("SELECT count(*) FROM config"), 1);
    }
}

TEST_F(BootTest, MissingProfileRowIsCreated)
{
    boot();
    execute("DELETE FROM profiles");
    AppGlobals::getInstance()->shutdown();
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    ASSERT_NE(globals->getCurrentProfile(), nullptr);
    EXPECT_EQ(queryInt("SELECT count(*) FROM profiles WHERE pk=1"), 1);
    PlayerProfile* profile = globals->getCurrentProfile();
    profile->setPuzzle(7);
    EXPECT_TRUE(profile->save());
    EXPECT_EQ(queryInt("SELECT puzzle1 FROM profiles WHERE pk=1"), 7);
}

TEST_F(BootTest, ProfileOutsideThePacksIsClamped)
{
    boot();
    execute("UPDATE profiles SET mode=7, pack1=9, puzzle1=3, pack2=2, puzzle2=99999, pack3=4,"
            " puzzle3=-2");
    AppGlobals::getInstance()->shutdown();
    boot();
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    EXPECT_EQ(profile->getMode(), kPlayModeRelax);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeRelax), kPackStarter);
    EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeRelax), 3);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeChallenge), 2);
    EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeChallenge), 0);
    EXPECT_EQ(profile->getPackOfMode(kPlayModeDaily), 0);
    EXPECT_EQ(profile->getPuzzleOfMode(kPlayModeDaily), 0);
}

// Checks, in a process without root's rights, that a read-only database is replaced by a
// writable copy of itself; exits 0 when it was.
[[noreturn]] static void bootOverReadOnlyDatabase(const std::string& folder, bool dropRights)
{
    if (dropRights) {
        const uid_t nobody = 65534;
        if (chown(folder.c_str(), nobody, nobody) != 0 || setgid(nobody) != 0 ||
            setuid(nobody) != 0) {
            _exit(3);
        }
    }
    AppGlobals* globals = AppGlobals::getInstance();
    globals->runBootSequence();
    const bool writable = globals->usersDb != nullptr &&
                          sqlite3_db_readonly(globals->usersDb, "main") == 0;
    const bool kept = globals->config != nullptr && globals->config->music == 0;
    globals->config->sound = 0;
    const bool saved = globals->config->save();
    _exit(writable && kept && saved ? 0 : 1);
}

TEST_F(BootTest, ReadOnlyDatabaseIsReplacedByAWritableCopy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    boot();
    AppGlobals::getInstance()->config->music = 0;
    ASSERT_TRUE(AppGlobals::getInstance()->config->save());
    AppGlobals::getInstance()->shutdown();
    ASSERT_EQ(chmod(writable("users.db").c_str(), 0444), 0);
    EXPECT_EXIT(bootOverReadOnlyDatabase(folder, geteuid() == 0), testing::ExitedWithCode(0), "");
}
