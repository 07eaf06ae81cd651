#include "tests/data/GameDataFixture.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/DataFiles.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/data/Statistics.h"

#include <sqlite3.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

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

namespace {

// While it lives, the process acts as an ordinary user (only its effective ids change, so
// root's rights come back afterwards): root reads a file whatever its permissions say.
class ActAsPlayer {
public:
    ActAsPlayer(const std::string& folder, bool act) : act_(act)
    {
        if (!act || geteuid() != 0) {
            return;
        }
        const uid_t nobody = 65534;
        dropped_ = chown(folder.c_str(), nobody, nobody) == 0 && setegid(nobody) == 0 &&
                   seteuid(nobody) == 0;
    }
    ~ActAsPlayer()
    {
        if (!dropped_) {
            return;
        }
        if (seteuid(0) != 0 || setegid(0) != 0) {
            std::abort();  // the rest of the tests would run without their rights
        }
        // A change of ids leaves the process's own /proc files closed to it.
        prctl(PR_SET_DUMPABLE, 1);
    }
    ActAsPlayer(const ActAsPlayer&) = delete;
    ActAsPlayer& operator=(const ActAsPlayer&) = delete;

    bool ok() const { return dropped_ || geteuid() != 0 || !act_; }

private:
    bool act_;
    bool dropped_ = false;
};

struct EntryId {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    bool operator==(const EntryId& other) const
    {
        return device == other.device && inode == other.inode && type == other.type;
    }
};

// What the name itself is (a link is not followed): replacing it or moving it changes this.
EntryId entryAt(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        return EntryId();
    }
    return EntryId{info.st_dev, info.st_ino, static_cast<mode_t>(info.st_mode & S_IFMT)};
}

}  // namespace

// A player database that is there but cannot be read holds the player's progress unseen: the
// run neither moves it aside nor puts a fresh one in its place, nothing it saves lands on it,
// the player is told that progress is not saved, and the next start that can read it carries
// on with everything the player had. The file lives in a vault that users.db links to, as on
// storage mounted elsewhere; each way below fails for root as well (the permission row acts
// as an ordinary user for the run).
TEST_F(BootTest, UnreadableDatabaseIsKeptForALaterRun)
{
    const std::string users = writable("users.db");
    const std::string vault = writable("vault/");
    const std::string stored = vault + "users.db";
    auto relink = [&](const std::string& target) {
        std::filesystem::remove(users);
        std::filesystem::create_symlink(target, users);
    };
    sqlite3* holder = nullptr;  // another program's connection
    struct Way {
        const char* what;
        std::function<void()> spoil, mend;
        bool asPlayer;
    };
    const Way ways[] = {
        // The file reads, but SQLite cannot: it is busy for as long as the lock is held.
        {"another program holds it locked",
         [&] {
             ASSERT_EQ(sqlite3_open(stored.c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         [&] {
             sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
             sqlite3_close(holder);
         },
         false},
        {"no permission", [&] { chmod(stored.c_str(), 0); }, [&] { chmod(stored.c_str(), 0600); },
         true},
        {"its storage is gone",
         [&] { std::filesystem::rename(vault, writable("away")); },
         [&] { std::filesystem::rename(writable("away"), vault); }, false},
        // Reading a process's memory at address 0 answers EIO (and the file has no size).
        {"reading it fails with an I/O error", [&] { relink("/proc/self/mem"); },
         [&] { relink(stored); }, false},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(users);
             std::filesystem::create_directory(users);
         },
         [&] { relink(stored); }, false},
        {"a pipe in its place",
         [&] {
             std::filesystem::remove(users);
             ASSERT_EQ(mkfifo(users.c_str(), 0600), 0);
         },
         [&] { relink(stored); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        AppGlobals::getInstance()->shutdown();
        std::filesystem::remove_all(temp.path());
        std::filesystem::create_directory(temp.path());
        datafiles::resetWriteFailures();
        SecurePrefs::getInstance().reload();

        // A first run: the player's progress goes into the database.
        boot();
        AppGlobals* globals = AppGlobals::getInstance();
        globals->config->music = 0;
        ASSERT_TRUE(globals->config->save());
        globals->getCurrentProfile()->setPack(kPackAdvanced);
        globals->getCurrentProfile()->setPuzzle(4);
        ASSERT_TRUE(globals->getCurrentProfile()->save());
        globals->statistics->setValue(Statistics::kMoves, 4321);
        globals->shutdown();
        std::filesystem::create_directory(vault);
        std::filesystem::rename(users, stored);
        std::filesystem::create_symlink(stored, users);
        const std::vector<unsigned char> bytes = readFile("vault/users.db");

        way.spoil();
        const EntryId spoiled = entryAt(users);
        datafiles::resetWriteFailures();
        std::string told;
        {
            ActAsPlayer player(folder, way.asPlayer);
            ASSERT_TRUE(player.ok());
            boot();
            // What a run saves into the database.
            globals->config->music = 1;
            globals->config->save();
            globals->setLanguage(2);
            globals->getCurrentProfile()->setPuzzle(9);
            globals->getCurrentProfile()->save();
            globals->statistics->setValue(Statistics::kMoves, 1);
            globals->statistics->increment(Statistics::kPuzzleMaster);
            told = datafiles::takeUnsavableFolder();
            globals->shutdown();
        }
        EXPECT_EQ(told, folder);
        EXPECT_TRUE(entryAt(users) == spoiled) << "users.db was replaced or moved";
        EXPECT_EQ(filesStartingWith("users.db.").size(), 0u);

        way.mend();
        EXPECT_EQ(readFile("users.db"), bytes) << "the player's database was changed";
        datafiles::resetWriteFailures();
        boot();
        ASSERT_NE(globals->usersDb, nullptr);
        EXPECT_EQ(globals->config->music, 0);
        EXPECT_EQ(globals->getCurrentProfile()->getPackOfMode(kPlayModeRelax), kPackAdvanced);
        EXPECT_EQ(globals->getCurrentProfile()->getPuzzleOfMode(kPlayModeRelax), 4);
        EXPECT_EQ(globals->statistics->getValue(Statistics::kMoves), 4321);
        EXPECT_EQ(datafiles::takeUnsavableFolder(), "");
    }
}

// A read-only database holds sound data: when no writable copy of it can be made (here the
// disk takes no file that large), it is kept as it is rather than set aside for a new player,
// the run saves nothing into it and the player is told; the next run that may write to it
// carries on with it.
TEST_F(BootTest, ReadOnlyDatabaseThatCannotBeCopiedIsKept)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    globals->config->music = 0;
    ASSERT_TRUE(globals->config->save());
    globals->shutdown();
    const std::vector<unsigned char> bytes = readFile("users.db");
    ASSERT_GT(bytes.size(), 2048u);
    ASSERT_EQ(chmod(writable("users.db").c_str(), 0444), 0);
    datafiles::resetWriteFailures();
    std::string told;
    {
        ActAsPlayer player(folder, true);
        ASSERT_TRUE(player.ok());
        gamedatatest::FileSizeLimit limit(2048);
        boot();
        globals->config->music = 1;
        globals->config->save();
        globals->statistics->setValue(Statistics::kMoves, 1);
        told = datafiles::takeUnsavableFolder();
        globals->shutdown();
    }
    EXPECT_EQ(told, folder);
    EXPECT_EQ(filesStartingWith("users.db.").size(), 0u);
    EXPECT_EQ(readFile("users.db"), bytes);

    ASSERT_EQ(chmod(writable("users.db").c_str(), 0644), 0);
    datafiles::resetWriteFailures();
    boot();
    ASSERT_NE(globals->usersDb, nullptr);
    EXPECT_EQ(globals->config->music, 0);
}
