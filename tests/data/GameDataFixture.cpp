/*
 * Provides the shared helpers for the data tests: hand-made little-endian bytes, committed fixture
 * files, a scoped limit on file size, and a fixture that points the engine's file layer at a
 * per-test temporary folder. SetUp shuts the hub down, so every test must call boot() itself. The
 * query helpers open a separate SQLite connection to users.db in that folder to check what the
 * game stored. TearDown stops the task pool before shutting down the globals, so queued disk work
 * finishes while the game state still exists.
 */
#include "tests/data/GameDataFixture.h"

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/data/AppGlobals.h"
#include "game/data/DataFiles.h"
#include "game/data/LocalizeManager.h"
#include "game/data/SecurePrefs.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include <fstream>
#include <iterator>

namespace gamedatatest {

// Keeps only the low 32 bits of each value and writes the low byte first: 0x1030600 becomes 00 06
// 03 01, and 0xFFFFFFFF becomes FF FF FF FF.
std::vector<unsigned char> littleEndian32(const std::vector<int64_t>& values)
{
    std::vector<unsigned char> bytes;
    for (int64_t value : values) {
        // The unsigned cast makes negative values and values wider than 32 bits wrap instead of
        // sign-shifting.
        const uint32_t v = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<unsigned char>(v >> shift));
        }
    }
    return bytes;
}

// Looks in the folder named by PARVOLUX_TEST_DATA, or in the current directory; a missing file
// records a failure and yields no bytes.
std::vector<unsigned char> fixture(const std::string& name)
{
    const char* folder = std::getenv("PARVOLUX_TEST_DATA");
    std::ifstream in(std::string(folder != nullptr ? folder : ".") + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // By default SIGXFSZ ends the process, so ignoring it makes a write past the limit fail with
    // an error instead, like a full disk.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = limit.rlim_cur;
    // Only the soft limit is lowered; the hard limit is left as it was.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Restores the soft limit before the signal handler, so no write goes over the lowered limit while
// the default action is back in force.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousSoft_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

std::string bundleDirectory()
{
    return PARVOLUX_TEST_BUNDLE_DIR;
}

void GameDataFixture::SetUp()
{
    // The trailing "/" lets writable() simply append a file name.
    folder = temp.path() + "/";
    // Every writable folder, user defaults included, lives in this test's temporary folder.
    engine::LaunchOptions options;
    options.bundle = bundleDirectory();
    options.dataDir = temp.path();
    engine::SimulatedDevice::setOptions(options);
    // These singletons are destroyed so they are created again under the new options and folder.
    engine::UserDefault::destroyInstance();
    LocalizeManager::destroyInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(folder);
    files->setSearchPaths({bundleDirectory()});
    // Clears cached path lookups, so entries found in an earlier test's folder are not reused.
    files->purgeCachedEntries();
    AppGlobals::getInstance()->shutdown();
    datafiles::resetWriteFailures();
    SecurePrefs::getInstance().reload();
}

void GameDataFixture::TearDown()
{
    // As at the program's end: the storage's queued work that changes the disk finishes and the
    // pool's workers are joined while the game's state is still there, so none of it runs on
    // into the next test's folders or past the program's exit.
    engine::AsyncTaskPool::destroyInstance();
    AppGlobals::getInstance()->shutdown();
    LocalizeManager::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::SimulatedDevice::setOptions(engine::LaunchOptions());
}

void GameDataFixture::boot()
{
    AppGlobals::getInstance()->runBootSequence();
}

void GameDataFixture::writeFile(const std::string& name,
                                const std::vector<unsigned char>& bytes) const
{
    // The file is truncated, so the new bytes replace whatever the file held before.
    std::ofstream out(writable(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> GameDataFixture::readFile(const std::string& name) const
{
    std::ifstream in(writable(name), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// True only when the file can be opened for reading, so a file that is present but unreadable
// counts as absent.
bool GameDataFixture::fileExists(const std::string& name) const
{
    std::ifstream in(writable(name), std::ios::binary);
    return in.good();
}

// Lists the same folder that writable() uses; the listing includes "." and "..", and an empty
// prefix matches every entry.
std::vector<std::string> GameDataFixture::filesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> names;
    DIR* dir = opendir(temp.path().c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

namespace {

// The connection is read-only, only the first result row reaches read, and an empty result counts
// as a test failure.
template <typename Read>
void query(const std::string& path, const std::string& sql, Read read)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database) << " in " << sql;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        read(statement);
    } else {
        ADD_FAILURE() << "no row for " << sql;
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

}  // namespace

int GameDataFixture::queryInt(const std::string& sql) const
{
    // -12345 comes back when the query failed or returned no row.
    int value = -12345;
    query(writable("users.db"), sql, [&](sqlite3_stmt* row) { value = sqlite3_column_int(row, 0); });
    return value;
}

std::string GameDataFixture::queryText(const std::string& sql) const
{
    // "(none)" means there was no row, and "(null)" means the column held SQL NULL.
    std::string value = "(none)";
    query(writable("users.db"), sql, [&](sqlite3_stmt* row) {
        const unsigned char* text = sqlite3_column_text(row, 0);
        value = text != nullptr ? reinterpret_cast<const char*>(text) : "(null)";
    });
    return value;
}

// Opens users.db for writing and runs the whole SQL text, which may hold several statements,
// reporting SQLite's error message on failure.
void GameDataFixture::execute(const std::string& sql) const
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(writable("users.db").c_str(), &database), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(database);
}

}  // namespace gamedatatest
