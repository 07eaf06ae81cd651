#include "engine/foundation/AsyncTaskPool.h"
#include "engine/platform/PlatformFolders.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/DataFiles.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/RetentionManager.h"
#include "game/data/SecureConfig.h"
#include "game/data/Statistics.h"
#include "game/data/StatisticsFile.h"
#include "game/data/StorageManager.h"
#include "game/data/StorageManager_ios.h"
#include "game/data/StorageSecure.h"
#include "game/data/iCloudStorage.h"
#include "game/services/BuildSettings.h"
#include "tests/app/StartupFixture.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RowNames.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <utime.h>
#include <vector>

using engine::Data;

namespace {

constexpr const char* kStored = "pvms_statistics.dat";
constexpr int kRelax = 0;
constexpr int kChallenge = 1;

Data readData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    Data data;
    data.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return data;
}

void writeData(const std::string& path, const Data& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

using testsupport::pathExists;

double doubleAt(const Data& block, int slot)
{
    double value = 0;
    std::memcpy(&value, block.getBytes() + 8 * slot, 8);
    return value;
}

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

void setRecord(StatisticsSnapshot& snapshot, int mode, int pack, int puzzle, int32_t moves)
{
    Data& block = mode == kRelax ? snapshot.relaxBlocks[pack] : snapshot.challengeBlocks[pack];
    std::memcpy(block.getBytes() + puzzle * 4, &moves, 4);
}

class Storage : public startuptest::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The daily bookkeeping's first use saves the statistics: over before a test begins.
        RetentionManager::getInstance();
        settle();
    }

    std::string cloudFile() const { return cloudDocuments() + kStored; }

    // The game's state with one record changed, stored as another device would leave it.
    void storeInCloud(const std::string& path, int mode, int pack, int puzzle, int32_t moves)
    {
        std::unique_ptr<StatisticsSnapshot> snapshot = StatisticsSnapshot::createFromGame();
        settle();
        setRecord(*snapshot, mode, pack, puzzle, moves);
        ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudDocuments()));
        writeData(path, StorageSecure::encodeWithData(snapshot->serialize()));
    }

    // Runs the call and frames until its callback came; the result, or -1.
    int await(const std::function<void(StorageManager::Callback)>& call)
    {
        int result = -1;
        bool calledOnMain = false;
        const std::thread::id main = std::this_thread::get_id();
        call([&](int r) {
            result = r;
            calledOnMain = std::this_thread::get_id() == main;
        });
        EXPECT_EQ(-1, result) << "answered inside the call, not in a frame";
        EXPECT_TRUE(runUntil([&] { return result != -1; }));
        EXPECT_TRUE(calledOnMain);
        return result;
    }

    // The statistics are saved by the game's own services too (the daily bookkeeping's first
    // use saves them): the test's own steps wait for such a save to end.
    void settle()
    {
        EXPECT_TRUE(runUntil([] { return !StorageManager_ios::getInstance()->isSaveInProgress(); }));
    }

    int load()
    {
        settle();
        return await([](StorageManager::Callback cb) {
            StorageManager::getInstance()->loadStatistics(std::move(cb));
        });
    }
    int save()
    {
        settle();
        return await([](StorageManager::Callback cb) {
            StorageManager::getInstance()->saveStatistics(0, std::move(cb));
        });
    }

    // The player quits: the director ends through its main loop, which finishes the file work
    // already asked for, and the game starts again over the same folders.
    void quitAndStartAgain()
    {
        testsupport::endThroughTheMainLoop(director);
        view->release();
        view = testsupport::FakeGLView::create();
        view->retain();
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        startOn(data.path());
    }

    std::unique_ptr<StatisticsSnapshot> cloudSnapshot()
    {
        const Data plain = StorageSecure::decodeWithData(readData(cloudFile()));
        return StatisticsSnapshot::parse(plain.getBytes(), plain.getSize());
    }

    // The game's state as a build from before the streaks carried a stamp stored it at the
    // given time: the header says when, the stamp slot holds the 0 such builds left, and the
    // file's own time is the same, as a sync tool sees it. Edit changes the snapshot first.
    void storeAsAnEarlierBuild(int64_t writtenAt,
                               const std::function<void(StatisticsSnapshot&)>& edit = nullptr)
    {
        std::unique_ptr<StatisticsSnapshot> snapshot = StatisticsSnapshot::createFromGame();
        settle();
        snapshot->setHeader(StatisticsSnapshot::kVersionCurrent, writtenAt);
        const double zero = 0;
        std::memcpy(snapshot->statisticsBlock.getBytes() + 8 * Statistics::kStreaksStampSlot, &zero,
                    8);
        if (edit) {
            edit(*snapshot);
        }
        ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudDocuments()));
        writeData(cloudFile(), StorageSecure::encodeWithData(snapshot->serialize()));
        const utimbuf times{static_cast<time_t>(writtenAt), static_cast<time_t>(writtenAt)};
        ASSERT_EQ(0, utime(cloudFile().c_str(), &times));
    }

    // A challenge result's streaks, changed and saved as the solved handling does.
    static void countResult(int stars)
    {
        Statistics* statistics = AppGlobals::getInstance()->statistics;
        const char* const streaks[] = {Statistics::kOneStarStreak, Statistics::kTwoStarStreak,
                                       Statistics::kMasterStreak};
        for (int i = 0; i < 3; ++i) {
            if (i + 1 == stars) {
                statistics->incrementAndSave(streaks[i], true);
            } else {
                statistics->reset(streaks[i]);
            }
        }
    }
};

}  // namespace

TEST_F(Storage, LoadMergesTheCloudOnceInARun)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(1, 0, kRelax, 20);
    storeInCloud(cloudFile(), kRelax, 0, 3, 9);
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    EXPECT_EQ(9, globals->getPuzzleRecord(3, 0, kRelax));
    EXPECT_EQ(20, globals->getPuzzleRecord(1, 0, kRelax));
    // The merged records reach the record files too.
    const Data file = readData(documents() + "relax00.mvs");
    ASSERT_GE(file.getSize(), 16);
    int32_t third = 0;
    std::memcpy(&third, file.getBytes() + 12, 4);
    EXPECT_EQ(9, third);
    EXPECT_TRUE(StorageManager::getInstance()->isStatisticsLoaded());

    // Later loads in the same run say so instead of staying silent.
    EXPECT_EQ(static_cast<int>(StorageResult::kAlreadyLoaded), load());
}

TEST_F(Storage, ALoadWithNothingStoredAppliesTheGameState)
{
    AppGlobals::getInstance()->setPuzzleRecord(2, 1, kChallenge, 25);
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    EXPECT_EQ(25, AppGlobals::getInstance()->getPuzzleRecord(2, 1, kChallenge));
    EXPECT_TRUE(log.contains("not FOUND"));
}

TEST_F(Storage, SaveMergesWithWhatIsStored)
{
    AppGlobals* globals = AppGlobals::getInstance();
    storeInCloud(cloudFile(), kChallenge, 1, 5, 27);
    globals->setPuzzleRecord(2, 0, kRelax, 11);
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());

    std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
    ASSERT_NE(nullptr, stored);
    int32_t relax = 0;
    int32_t challenge = 0;
    std::memcpy(&relax, stored->relaxBlocks[0].getBytes() + 2 * 4, 4);
    std::memcpy(&challenge, stored->challengeBlocks[1].getBytes() + 5 * 4, 4);
    EXPECT_EQ(11, relax);
    EXPECT_EQ(27, challenge);
    // The game took the other device's record as well.
    EXPECT_EQ(27, globals->getPuzzleRecord(5, 1, kChallenge));
    // The save's time is kept for the statistics screen: 19 characters.
    const std::string stamp =
        globals->config->userDefaults->getStringAt(Config::kLastCloudSaveTime);
    EXPECT_EQ(19u, stamp.size()) << stamp;
    EXPECT_TRUE(log.contains("Last game data saved: " + stamp));
}

// A load or save asked for while the same operation runs starts none: the later caller hears
// the running one's answer, the caller it replaced hears at once that it will not. Whatever
// the first caller was, only one operation reads the stored file (the storage's worker does
// its tasks in order, so once a later save is over every earlier read has logged).
TEST_F(Storage, ARequestWhileOneRunsHearsThatOnesAnswer)
{
    StorageManager* manager = StorageManager::getInstance();
    const std::function<void(StorageManager::Callback)> operations[] = {
        [manager](StorageManager::Callback cb) { manager->loadStatistics(std::move(cb)); },
        [manager](StorageManager::Callback cb) { manager->saveStatistics(0, std::move(cb)); },
    };
    const char* const names[] = {"load", "save"};
    for (int op = 0; op < 2; ++op) {
        for (bool firstListens : {true, false}) {
            SCOPED_TRACE(std::string(names[op]) + (firstListens ? ", first caller listens"
                                                               : ", first caller does not"));
            StorageManager::reset();
            settle();
            log.clear();
            int first = -1;
            int second = -1;
            operations[op](firstListens ? StorageManager::Callback([&](int r) { first = r; })
                                        : StorageManager::Callback());
            operations[op]([&](int r) { second = r; });
            EXPECT_TRUE(runUntil([&] { return second != -1; }));
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), second);
            EXPECT_EQ(firstListens ? static_cast<int>(StorageResult::kBusy) : -1, first);
            // Once it is done, the next save runs.
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
            EXPECT_EQ(2, log.count("File loaded at")) << "one operation, then the save";
        }
    }
}

// A stored statistics file that is there but cannot be read holds what other devices saved:
// the load applies nothing, the save does not write over it, the player is told progress is
// not saved, and once it reads again the next run gets its records.
TEST_F(Storage, AnUnreadableStoredFileIsNeverWrittenOver)
{
    const std::string vault = data.path() + "/vault/";
    struct WayCase {
        const char* what;
        std::function<void()> spoil, mend;
    };
    const WayCase ways[] = {
        {"its storage is gone",
         [&] { std::filesystem::rename(vault, data.path() + "/away"); },
         [&] { std::filesystem::rename(data.path() + "/away", vault); }},
        {"reading it fails with an I/O error",
         [&] {
             std::filesystem::rename(vault + kStored, vault + "kept");
             std::filesystem::create_symlink("/proc/self/mem", vault + kStored);
         },
         [&] {
             std::filesystem::remove(vault + kStored);
             std::filesystem::rename(vault + "kept", vault + kStored);
         }},
    };
    for (const WayCase& way : ways) {
        SCOPED_TRACE(way.what);
        StorageManager::reset();
        std::filesystem::remove_all(vault);
        std::filesystem::create_directory(vault);
        const int puzzle = 4 + static_cast<int>(&way - ways);
        const int moves = AppGlobals::getInstance()->getMinimumMoves(puzzle, 2, false) + 3;
        storeInCloud(vault + kStored, kRelax, 2, puzzle, moves);
        std::filesystem::remove(cloudFile());
        std::filesystem::create_symlink(vault + kStored, cloudFile());
        way.spoil();
        datafiles::resetWriteFailures();
        EXPECT_EQ(static_cast<int>(StorageResult::kFailure), load());
        EXPECT_FALSE(StorageManager::getInstance()->isStatisticsLoaded());
        EXPECT_EQ(static_cast<int>(StorageResult::kFailure), save());
        EXPECT_TRUE(std::filesystem::is_symlink(cloudFile()));
        EXPECT_EQ(cloudDocuments(), datafiles::takeUnsavableFolder());

        way.mend();
        startOn(data.path());
        EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(moves, AppGlobals::getInstance()->getPuzzleRecord(puzzle, 2, kRelax));
    }
}

TEST_F(Storage, ConflictingVersionsAreAllMergedThenRemoved)
{
    storeInCloud(cloudFile(), kRelax, 2, 0, 30);
    storeInCloud(cloudFile() + ".conflict-1", kRelax, 2, 1, 31);
    storeInCloud(cloudFile() + ".conflict-2", kRelax, 2, 2, 32);
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    AppGlobals* globals = AppGlobals::getInstance();
    EXPECT_EQ(30, globals->getPuzzleRecord(0, 2, kRelax));
    EXPECT_EQ(31, globals->getPuzzleRecord(1, 2, kRelax));
    EXPECT_EQ(32, globals->getPuzzleRecord(2, 2, kRelax));
    EXPECT_TRUE(log.contains("with CONFLICT"));
    EXPECT_EQ(std::vector<std::string>{kStored}, namesIn(cloudDocuments(), "pvms_"));
    std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(StatisticsSnapshot::kVersionConflictMerge, stored->version());
}

// The synced folder's disk is full while another device's version of the statistics waits
// there: a save that cannot write the merge answers a failure each time, nothing says it was
// saved, and the time of the last save stays as it was, in this run and the next; the player
// is told the statistics are not saved. The version stays, and the first save once there is
// room again merges it.
TEST_F(Storage, ASaveThatCannotWriteItsMergeWithAnotherVersionIsNotDone)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    namespace fulldisk = testsupport::fulldisk;
    storeInCloud(cloudFile(), kRelax, 2, 0, 30);
    const std::string version = cloudFile() + ".conflict-1";
    storeInCloud(version, kRelax, 2, 1, 31);
    const auto lastSaved = [] {
        return AppGlobals::getInstance()->config->userDefaults->getStringAt(
            Config::kLastCloudSaveTime, "none");
    };
    const std::string earlier = "2001-02-03 04:05:06";
    AppGlobals::getInstance()->config->userDefaults->setStringAt(Config::kLastCloudSaveTime,
                                                                 earlier);
    ASSERT_TRUE(AppGlobals::getInstance()->config->userDefaults->save());
    const Data stored = readData(cloudFile());
    const std::vector<unsigned char> storedBytes(stored.getBytes(),
                                                 stored.getBytes() + stored.getSize());
    settle();
    log.clear();
    datafiles::resetWriteFailures();

    fulldisk::fill(cloudDocuments());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<int>(StorageResult::kFailure), save());
    }
    EXPECT_GT(fulldisk::failures(), 0);
    EXPECT_LE(3, log.count("Unable to save " + cloudFile()));
    EXPECT_FALSE(log.contains("Last game data saved"));
    EXPECT_EQ(earlier, lastSaved());
    EXPECT_TRUE(pathExists(version));
    const Data after = readData(cloudFile());
    EXPECT_EQ(storedBytes,
              std::vector<unsigned char>(after.getBytes(), after.getBytes() + after.getSize()));
    const datafiles::Unsaved unsaved = datafiles::takeUnsaved();
    EXPECT_EQ(datafiles::Record::kStatistics, unsaved.record);
    EXPECT_EQ(cloudDocuments(), unsaved.folder);

    // The next run, the disk still full.
    quitAndStartAgain();
    EXPECT_EQ(earlier, lastSaved());
    EXPECT_FALSE(log.contains("Last game data saved"));

    fulldisk::makeRoom();
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_TRUE(log.contains("Last game data saved"));
    EXPECT_NE(earlier, lastSaved());
    EXPECT_FALSE(pathExists(version));
    EXPECT_EQ(31, AppGlobals::getInstance()->getPuzzleRecord(1, 2, kRelax));
}

// Every failure point of one save, one at a time: the disk is full for one write or file
// creation anywhere under the data folder, while the synced folder holds the stored file and
// another device's version of it. A save that answers success has it all in the stored file
// (the records stored before, the version's and the game's own) and says when it was saved;
// one that answers a failure says nothing was saved; and no record stored before is lost.
TEST_F(Storage, EveryFailurePointOfASaveLosesNothingAndIsNeverReportedAsDone)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    namespace fulldisk = testsupport::fulldisk;
    AppGlobals* globals = AppGlobals::getInstance();
    const std::string version = cloudFile() + ".conflict-1";
    const auto recordOf = [](const StatisticsSnapshot& snapshot, int pack, int puzzle) {
        int32_t moves = 0;
        std::memcpy(&moves, snapshot.relaxBlocks[pack].getBytes() + 4 * puzzle, 4);
        return moves;
    };
    int points = 0;
    int failedSaves = 0;
    for (int point = 1; point <= 400; ++point) {
        SCOPED_TRACE("failure point " + std::to_string(point));
        // Puzzles of their own for each point: what an earlier point saved proves nothing.
        const int pack = point % 6;
        const int stored = 3 * (point / 6);
        ASSERT_LT(stored + 2, globals->getPuzzleCount(pack));
        const auto movesFor = [&](int puzzle) {
            return globals->getMinimumMoves(puzzle, pack, false) + 4;
        };
        settle();
        std::remove(version.c_str());
        storeInCloud(cloudFile(), kRelax, pack, stored, movesFor(stored));
        storeInCloud(version, kRelax, pack, stored + 1, movesFor(stored + 1));
        globals->setPuzzleRecord(stored + 2, pack, kRelax, movesFor(stored + 2));
        settle();
        log.clear();

        fulldisk::fill(data.path() + "/", point);
        const int result = save();
        const bool reached = fulldisk::failures() > 0;
        fulldisk::makeRoom();
        if (!reached) {
            break;  // the save has fewer points: every one was tried
        }
        ++points;
        std::unique_ptr<StatisticsSnapshot> file = cloudSnapshot();
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(movesFor(stored), recordOf(*file, pack, stored));
        // The other device's record is in the file or still in its version.
        EXPECT_TRUE(pathExists(version) ||
                    recordOf(*file, pack, stored + 1) == movesFor(stored + 1));
        if (result == static_cast<int>(StorageResult::kSuccess)) {
            EXPECT_EQ(movesFor(stored + 1), recordOf(*file, pack, stored + 1));
            EXPECT_EQ(movesFor(stored + 2), recordOf(*file, pack, stored + 2));
            EXPECT_FALSE(pathExists(version));
            EXPECT_TRUE(log.contains("Last game data saved"));
        } else {
            ++failedSaves;
            EXPECT_EQ(static_cast<int>(StorageResult::kFailure), result);
            EXPECT_FALSE(log.contains("Last game data saved"));
        }
    }
    EXPECT_GT(points, 2);
    EXPECT_GT(failedSaves, 0);
    RecordProperty("failure_points", points);
    RecordProperty("failed_saves", failedSaves);
}

// A reset whose delete of the stored statistics fails (the synced folder has become read-only)
// leaves records that a later load or save merges back: the player is told that the
// statistics are not saved.
TEST_F(Storage, AResetThatCannotDeleteTheStoredStatisticsIsTold)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    namespace fulldisk = testsupport::fulldisk;
    storeInCloud(cloudFile(), kRelax, 2, 0, 30);
    settle();
    datafiles::resetWriteFailures();
    fulldisk::makeReadOnly(cloudDocuments());
    bool answered = false;
    bool deleted = true;
    StorageManager_ios::getInstance()->deleteStatisticsWithBlock([&](bool ended) {
        answered = true;
        deleted = ended;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    fulldisk::makeRoom();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(pathExists(cloudFile()));
    const datafiles::Unsaved told = datafiles::takeUnsaved();
    EXPECT_EQ(datafiles::Record::kStatistics, told.record);
    EXPECT_EQ(cloudDocuments(), told.folder);
}

// Another device's version of the statistics that cannot be read holds records this run never
// saw: it is neither counted as merged nor removed, and each later start tries it again, until
// one reads it and merges it. The version is reached through a link, as on storage mounted
// elsewhere; each way makes the read fail for root as well.
TEST_F(Storage, AnUnreadableOtherVersionStaysUntilAStartReadsIt)
{
    const std::string vault = data.path() + "/vault/";
    const std::string version = cloudFile() + ".conflict-1";
    struct WayCase {
        const char* what;
        std::function<void()> spoil;
    };
    const WayCase ways[] = {
        {"its storage is gone", [&] { std::filesystem::create_symlink(vault + "gone", version); }},
        {"reading it fails with an I/O error",
         [&] { std::filesystem::create_symlink("/proc/self/mem", version); }},
        {"it is a pipe", [&] { ASSERT_EQ(0, mkfifo(version.c_str(), 0600)); }},
    };
    for (const WayCase& way : ways) {
        SCOPED_TRACE(way.what);
        const int puzzle = 10 + static_cast<int>(&way - ways);
        const int moves = AppGlobals::getInstance()->getMinimumMoves(puzzle, 2, false) + 4;
        std::filesystem::remove_all(vault);
        std::filesystem::create_directory(vault);
        storeInCloud(cloudFile(), kRelax, 2, 0, 30);
        storeInCloud(vault + "other", kRelax, 2, puzzle, moves);
        way.spoil();

        // The first start and a second one that still cannot read it keep it.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first start" : "second start");
            log.clear();
            datafiles::resetWriteFailures();
            startOn(data.path());
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
            EXPECT_EQ(30, AppGlobals::getInstance()->getPuzzleRecord(0, 2, kRelax));
            EXPECT_EQ(0, AppGlobals::getInstance()->getPuzzleRecord(puzzle, 2, kRelax));
            EXPECT_TRUE(datafiles::hasEntry(version)) << "removed unread";
            EXPECT_TRUE(log.contains("left as it is"));
        }

        // Readable between runs: the next start merges it and only then removes it.
        std::filesystem::remove(version);
        std::filesystem::create_symlink(vault + "other", version);
        datafiles::resetWriteFailures();
        startOn(data.path());
        EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(30, AppGlobals::getInstance()->getPuzzleRecord(0, 2, kRelax));
        EXPECT_EQ(moves, AppGlobals::getInstance()->getPuzzleRecord(puzzle, 2, kRelax));
        EXPECT_FALSE(datafiles::hasEntry(version));
        std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
        ASSERT_NE(nullptr, stored);
        int32_t merged = 0;
        std::memcpy(&merged, stored->relaxBlocks[2].getBytes() + 4 * puzzle, 4);
        EXPECT_EQ(moves, merged);
    }
}

// A damaged version is kept aside once; later starts neither take it for a version again nor
// rename it anew.
TEST_F(Storage, ADamagedOtherVersionIsKeptAsideOnce)
{
    storeInCloud(cloudFile(), kRelax, 2, 0, 30);
    std::ofstream(cloudFile() + ".conflict-1", std::ios::binary) << std::string(64, '\x5A');
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    const auto sortedNames = [&] {
        std::vector<std::string> names = namesIn(cloudDocuments(), "pvms_");
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> aside = sortedNames();
    ASSERT_EQ(2u, aside.size());
    for (int run = 0; run < 2; ++run) {
        startOn(data.path());
        log.clear();
        EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(aside, sortedNames());
        EXPECT_FALSE(log.contains("with CONFLICT"));
    }
}

// A version kept aside at a reset takes a name nothing has: a link that leads nowhere, left
// under the name it would take, stays as it was. Every name the next hour could give is taken
// so, whenever the reset runs.
TEST_F(Storage, KeepingAVersionAsideReplacesNoLinkThatLeadsNowhere)
{
    const std::string vault = data.path() + "/vault/";
    const std::string version = cloudFile() + ".conflict-1";
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudDocuments()));
    std::filesystem::create_symlink(vault + "version", version);
    std::vector<std::pair<std::string, std::string>> taken;
    const time_t now = std::time(nullptr);
    for (time_t second = now; second < now + 3600; ++second) {
        std::tm local{};
        localtime_r(&second, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.emplace_back(version + ".reset-" + stamp, vault + stamp);
        std::filesystem::create_symlink(taken.back().second, taken.back().first);
    }
    AppGlobals::getInstance()->resetProgress();
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    for (const auto& [name, target] : taken) {
        ASSERT_EQ(target, std::filesystem::read_symlink(name)) << name;
    }
    std::vector<std::string> keptAs;
    for (const std::string& name : namesIn(cloudDocuments(), kStored)) {
        const std::string path = cloudDocuments() + name;
        if (std::filesystem::is_symlink(path) &&
            std::filesystem::read_symlink(path) == vault + "version") {
            keptAs.push_back(name);
        }
    }
    ASSERT_EQ(1u, keptAs.size());
    EXPECT_NE(version, cloudDocuments() + keptAs[0]);
}

TEST_F(Storage, ADamagedCloudFileIsKeptAsideAndNeverApplied)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(4, 0, kRelax, 17);
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudDocuments()));
    std::ofstream(cloudFile(), std::ios::binary) << std::string(64, '\x5A');
    EXPECT_EQ(static_cast<int>(StorageResult::kCorrupt), load());
    EXPECT_FALSE(StorageManager::getInstance()->isStatisticsLoaded());
    EXPECT_EQ(17, globals->getPuzzleRecord(4, 0, kRelax));
    EXPECT_FALSE(pathExists(cloudFile()));
    const std::vector<std::string> aside = namesIn(cloudDocuments(), "pvms_statistics.dat.corrupt-");
    ASSERT_EQ(1u, aside.size());
    EXPECT_EQ(64, readData(cloudDocuments() + aside[0]).getSize());
    // A save afterwards writes the game's state and leaves the damaged copy alone.
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_NE(nullptr, cloudSnapshot());
    EXPECT_EQ(aside, namesIn(cloudDocuments(), "pvms_statistics.dat.corrupt-"));
}

TEST_F(Storage, LocalFilesMoveToTheCloudOnlyOnceCopied)
{
    StorageManager_ios* bridge = StorageManager_ios::getInstance();
    const std::string local = documents() + kStored;
    storeInCloud(local, kRelax, 3, 0, 44);
    // The cloud place is taken by a folder (in place of the game's own first save): the copy
    // fails and the local file stays.
    std::remove(cloudFile().c_str());
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudFile()));
    EXPECT_EQ(0, bridge->getStorage()->moveLocalToiCloudNow());
    EXPECT_TRUE(pathExists(local));
    ASSERT_EQ(0, std::remove(cloudFile().c_str()));
    // Now it moves, merged with nothing.
    bool done = false;
    bridge->getStorage()->moveLocalToiCloud([&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(pathExists(local));
    std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
    ASSERT_NE(nullptr, stored);
    int32_t moves = 0;
    std::memcpy(&moves, stored->relaxBlocks[3].getBytes(), 4);
    EXPECT_EQ(44, moves);
    EXPECT_TRUE(log.contains("Moved " + local + " to iCloud"));
}

// What the move into the cloud cannot take whole stays where it is, said in one line: more
// stored files than a move takes (the rest go at a later move), a local file or a cloud copy
// larger than their reader takes. Nothing is removed unread.
TEST_F(Storage, WhatTheMoveToTheCloudCannotTakeStaysWhereItIs)
{
    iCloudStorage* storage = StorageManager_ios::getInstance()->getStorage();
    const Data stored = [] {
        const unsigned char records[] = {1, 2, 3, 4};
        Data data;
        data.copy(records, sizeof records);
        return StorageSecure::encodeWithData(data);
    }();
    const auto oversize = [](const std::string& path) {
        std::ofstream(path, std::ios::binary).put('\0');
        std::filesystem::resize_file(path, datafiles::kStatisticsFileLimit + 1);
    };
    // The lines about a file but the listing's and the one that tells the player that
    // progress is not saved.
    const auto linesAbout = [&](const std::string& path) {
        int lines = 0;
        for (const std::string& line : log.lines()) {
            lines += line.find(path) != std::string::npos &&
                     line.find("Found local") == std::string::npos &&
                     line.find(" cannot be saved: ") == std::string::npos;
        }
        return lines;
    };
    struct WayCase {
        const char* what;
        std::function<void()> run;
    };
    const WayCase ways[] = {
        {"more stored files than a move takes",
         [&] {
             const int files = static_cast<int>(iCloudStorage::kMaxFilesMoved) + 1;
             for (int i = 0; i < files; ++i) {
                 writeData(documents() + "pvms_many-" + std::to_string(1000 + i), stored);
             }
             EXPECT_EQ(files - 1, storage->moveLocalToiCloudNow());
             EXPECT_EQ(1, log.count("the rest wait for a later move"));
             EXPECT_EQ(1u, namesIn(documents(), "pvms_many-").size());
             EXPECT_EQ(1, storage->moveLocalToiCloudNow());
             EXPECT_TRUE(namesIn(documents(), "pvms_many-").empty());
             EXPECT_EQ(static_cast<size_t>(files), namesIn(cloudDocuments(), "pvms_many-").size());
         }},
        {"a local file larger than its reader takes",
         [&] {
             const std::string local = documents() + "pvms_large";
             oversize(local);
             EXPECT_EQ(0, storage->moveLocalToiCloudNow());
             EXPECT_EQ(datafiles::kStatisticsFileLimit + 1, std::filesystem::file_size(local));
             EXPECT_FALSE(pathExists(cloudDocuments() + "pvms_large"));
             EXPECT_EQ(1, linesAbout(local));
             EXPECT_EQ(1, log.count("over its bound of"));
         }},
        {"a cloud copy larger than its reader takes",
         [&] {
             const std::string local = documents() + "pvms_large";
             const std::string cloud = cloudDocuments() + "pvms_large";
             writeData(local, stored);
             oversize(cloud);
             EXPECT_EQ(0, storage->moveLocalToiCloudNow());
             EXPECT_EQ(stored.getSize(), readData(local).getSize());
             EXPECT_EQ(datafiles::kStatisticsFileLimit + 1, std::filesystem::file_size(cloud));
             EXPECT_EQ(1, linesAbout(cloud));
             EXPECT_EQ(0, linesAbout(local));
             EXPECT_EQ(1, log.count("over its bound of"));
         }},
    };
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(cloudDocuments()));
    for (const WayCase& way : ways) {
        SCOPED_TRACE(way.what);
        for (const std::string& folder : {documents(), cloudDocuments()}) {
            for (const std::string& name : namesIn(folder, "pvms_many-")) {
                std::remove((folder + name).c_str());
            }
            std::remove((folder + "pvms_large").c_str());
        }
        datafiles::resetWriteFailures();
        log.clear();
        way.run();
    }
}

TEST_F(Storage, StoredFileIsMd5ThenAes256EcbAsOpensslReadsIt)
{
    EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    const Data stored = readData(cloudFile());
    ASSERT_GT(stored.getSize(), 16);
    const std::string dir = data.path() + "/";
    writeData(dir + "cipher.bin",
              [&] {
                  Data body;
                  body.copy(stored.getBytes() + 16, stored.getSize() - 16);
                  return body;
              }());
    std::string hexKey;
    for (const char* p = buildsettings::kSecureStorageKey; *p != '\0'; ++p) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(*p));
        hexKey += pair;
    }
    const std::string decrypt = "openssl enc -d -aes-256-ecb -K " + hexKey + " -in " + dir +
                                "cipher.bin -out " + dir + "plain.bin";
    ASSERT_EQ(0, std::system(decrypt.c_str()));
    const Data plain = readData(dir + "plain.bin");
    const Data ours = StorageSecure::decodeWithData(stored);
    ASSERT_EQ(ours.getSize(), plain.getSize());
    EXPECT_EQ(0, std::memcmp(ours.getBytes(), plain.getBytes(), plain.getSize()));
    // The first 16 bytes are the MD5 of the plain bytes, as openssl computes it.
    const std::string digest = "openssl dgst -md5 -binary -out " + dir + "md5.bin " + dir +
                               "plain.bin";
    ASSERT_EQ(0, std::system(digest.c_str()));
    const Data md5 = readData(dir + "md5.bin");
    ASSERT_EQ(16, md5.getSize());
    EXPECT_EQ(0, std::memcmp(md5.getBytes(), stored.getBytes(), 16));
    // Too short to hold a digest and a block: refused.
    Data sixteen;
    sixteen.copy(stored.getBytes(), 16);
    EXPECT_TRUE(StorageSecure::decodeWithData(sixteen).isNull());
}

TEST_F(Storage, SnapshotOfTheGameHasItsFixedSize)
{
    AppGlobals* globals = AppGlobals::getInstance();
    int64_t records = 0;
    for (unsigned pack = 0; pack < 6; ++pack) {
        records += 2 * 4 * globals->getPuzzleCount(pack);
    }
    const int64_t daily = 4 * globals->getDailyPuzzleCount();
    const Data bytes = StatisticsSnapshot::createFromGame()->serialize();
    EXPECT_EQ(28 + 4 + 6 * 8 + records + 4 + 216 + 4 + (4 + daily) + 24, bytes.getSize());
    EXPECT_EQ("pvms_statistics.dat", LocalStorage::fileNameToStorageName("statistics.dat"));
    EXPECT_EQ("statistics.dat", LocalStorage::storageNameToFileName("statistics.dat"));
    EXPECT_FALSE(LocalStorage::isStorageFileWithURL("/x/pvms"));
}

// A streak that a result ended stays ended: neither the save that follows nor a load in a
// later run, nor an older copy of the file coming back, raises it again.
TEST_F(Storage, AStreakThatFellIsNotRaisedByTheStoredFile)
{
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    statistics->setValue(Statistics::kMasterStreak, 2);
    statistics->setValue(Statistics::kMoves, 40);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    const Data olderCopy = readData(cloudFile());
    // A two-star result ends the streak; the save after the solve merges with the file.
    statistics->setValue(Statistics::kMasterStreak, 0);
    statistics->setValue(Statistics::kMoves, 45);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_EQ(0, statistics->getValue(Statistics::kMasterStreak));
    EXPECT_EQ(0, doubleAt(cloudSnapshot()->statisticsBlock, 20));

    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older copy of the file" : "the file as saved");
        if (older) {
            writeData(cloudFile(), olderCopy);
        }
        // The next run: the database as it was left, the file loaded at the start.
        resetServices();
        AppGlobals::getInstance()->shutdown();
        boot();
        statistics = AppGlobals::getInstance()->statistics;
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(0, statistics->getValue(Statistics::kMasterStreak));
        EXPECT_EQ(45, statistics->getValue(Statistics::kMoves));
        Statistics* reread = Statistics::create(AppGlobals::getInstance()->usersDb);
        ASSERT_NE(nullptr, reread);
        EXPECT_EQ(0, reread->getValue(Statistics::kMasterStreak));
        delete reread;
    }
}

// The statistics screen's reset ends the stored progress too: the next runs load nothing of
// it, even when the reset came while a save was reading the old file.
TEST_F(Storage, AResetIsNotUndoneByTheStoredFile)
{
    for (bool duringSave : {false, true}) {
        SCOPED_TRACE(duringSave ? "reset while a save runs" : "reset after the save");
        AppGlobals* globals = AppGlobals::getInstance();
        globals->setPuzzleRecord(0, kPackStarter, kChallenge, 3);
        globals->setPuzzleRecord(1, 0, kRelax, 8);
        globals->statistics->setValue(Statistics::kMoves, 70);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        globals->setPuzzleRecord(2, 0, kRelax, 9);
        if (duringSave) {
            bool answered = false;
            StorageManager::getInstance()->saveStatistics(0, [&](int) { answered = true; });
            globals->resetProgress();
            ASSERT_TRUE(runUntil([&] { return answered; }));
        } else {
            globals->resetProgress();
        }
        if (!duringSave) {
            ASSERT_TRUE(runUntil([&] { return !pathExists(cloudFile()); }));
        }
        EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackStarter, kChallenge));
        EXPECT_EQ(0, globals->getPuzzleRecord(2, 0, kRelax));

        resetServices();
        globals->shutdown();
        boot();
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackStarter, kChallenge));
        EXPECT_EQ(0, globals->getPuzzleRecord(1, 0, kRelax));
        EXPECT_EQ(0, globals->getPuzzleRecord(2, 0, kRelax));
        EXPECT_EQ(0, globals->statistics->getValue(Statistics::kMoves));
        EXPECT_EQ(0, globals->getSolvedCount(kChallenge) + globals->getSolvedCount(kRelax));
    }
}

// The reset ends other devices' versions of the stored progress as well, whether the player
// quits right after it or plays on: neither later starts, nor saves, nor a version that could
// not be read at the reset and reads again later bring any of it back. That one is not removed
// unread: it stays in the synced folder, kept aside. A version another device leaves after the
// reset merges in as usual. The unreadable version is a link through the vault's door, which a
// later start finds readable.
TEST_F(Storage, AResetIsNotUndoneByOtherDevicesVersions)
{
    struct WayCase {
        const char* what;
        std::function<void(const std::string& door)> spoil;
    };
    const WayCase ways[] = {
        {"its storage is gone", [](const std::string&) {}},
        {"reading it fails with an I/O error",
         [](const std::string& door) { std::filesystem::create_symlink("/proc/self/mem", door); }},
        {"it is a pipe", [](const std::string& door) { ASSERT_EQ(0, mkfifo(door.c_str(), 0600)); }},
    };
    AppGlobals* globals = AppGlobals::getInstance();
    for (const WayCase& way : ways) {
        for (bool quit : {true, false}) {
            SCOPED_TRACE(std::string(way.what) +
                         (quit ? ", a quit right after the reset" : ", a save right after it"));
            const std::string vault =
                data.path() + "/vault-" + std::to_string(&way - ways) + (quit ? "q/" : "s/");
            const std::string door = vault + "door";
            std::filesystem::create_directory(vault);

            globals->setPuzzleRecord(0, kPackStarter, kChallenge, 3);
            globals->setPuzzleRecord(1, 0, kRelax, 8);
            globals->statistics->setValue(Statistics::kMoves, 70);
            ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
            // Two other devices' versions, each with the progress and a record of its own: one
            // readable, one that cannot be read until later.
            storeInCloud(cloudFile() + ".conflict-1", kRelax, 2, 0, 30);
            storeInCloud(vault + "other", kRelax, 2, 1, 31);
            const std::string unreadable = cloudFile() + ".conflict-2";
            std::filesystem::create_symlink(door, unreadable);
            way.spoil(door);

            globals->resetProgress();
            if (quit) {
                quitAndStartAgain();
            } else {
                EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
            }
            const auto expectTheReset = [&] {
                EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackStarter, kChallenge));
                EXPECT_EQ(0, globals->getPuzzleRecord(1, 0, kRelax));
                EXPECT_EQ(0, globals->getPuzzleRecord(0, 2, kRelax));
                EXPECT_EQ(0, globals->getPuzzleRecord(1, 2, kRelax));
                EXPECT_EQ(0, globals->statistics->getValue(Statistics::kMoves));
            };
            // The version that could not be read is still there, under whatever name.
            const auto keptUnread = [&] {
                for (const auto& entry : std::filesystem::directory_iterator(cloudDocuments())) {
                    if (entry.is_symlink() && std::filesystem::read_symlink(entry) == door) {
                        return true;
                    }
                }
                return false;
            };
            expectTheReset();
            EXPECT_TRUE(keptUnread()) << "removed unread";

            // The next starts load and save.
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run);
                startOn(data.path());
                EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
                expectTheReset();
                EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
                expectTheReset();
            }

            // Another device's progress after the reset merges in.
            storeInCloud(cloudFile() + ".conflict-3", kRelax, 2, 2, 32);
            startOn(data.path());
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
            EXPECT_EQ(32, globals->getPuzzleRecord(2, 2, kRelax));
            expectTheReset();

            // The version that could not be read at the reset reads now: it brings nothing
            // back, and stays.
            std::filesystem::remove(door);
            std::filesystem::create_symlink(vault + "other", door);
            datafiles::resetWriteFailures();
            startOn(data.path());
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), load());
            EXPECT_EQ(static_cast<int>(StorageResult::kSuccess), save());
            expectTheReset();
            EXPECT_EQ(32, globals->getPuzzleRecord(2, 2, kRelax));
            EXPECT_TRUE(keptUnread());
            std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
            ASSERT_NE(nullptr, stored);
            int32_t record = 0;
            std::memcpy(&record, stored->relaxBlocks[2].getBytes() + 4, 4);
            EXPECT_EQ(0, record);

            // The next row starts from no progress.
            globals->resetProgress();
            ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        }
    }
}

// The player's streaks travel in the synced folder with the rest of the progress: a new
// machine that has only that folder gets them back at its first start, and a result there
// that ends a streak still ends it for good, across saves, loads and starts.
TEST_F(Storage, ARestoreFromTheSyncedFolderBringsTheStreaksBack)
{
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    // Four challenge results of 3, 2, 3 and 3 stars, counted as the solved handling counts
    // them, with their records.
    const int moves[] = {2, 4, 2, 2};
    for (int puzzle = 0; puzzle < 4; ++puzzle) {
        globals->setPuzzleRecord(puzzle, kPackStarter, kChallenge, moves[puzzle]);
        statistics->setValue(Statistics::kMoves, statistics->getValue(Statistics::kMoves) + 2);
        if (puzzle == 1) {
            statistics->reset(Statistics::kMasterStreak);
            statistics->incrementAndSave(Statistics::kTwoStarStreak, true);
        } else {
            statistics->incrementAndSave(Statistics::kMasterStreak, true);
            statistics->reset(Statistics::kTwoStarStreak);
            statistics->incrementAndSave(Statistics::kPuzzleMaster, true);
        }
        statistics->reset(Statistics::kOneStarStreak);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    }
    const double moved = statistics->getValue(Statistics::kMoves);
    ASSERT_EQ(2, statistics->getValue(Statistics::kMasterStreak));

    // A new machine: nothing of the player's but the synced folder.
    resetServices();
    globals->shutdown();
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        if (entry.path().filename() != "Cloud") {
            std::filesystem::remove_all(entry.path());
        }
    }
    ASSERT_TRUE(engine::PlatformFolders::makeFolder(documents()));
    boot();
    statistics = globals->statistics;
    EXPECT_EQ(0, statistics->getValue(Statistics::kMasterStreak));
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    EXPECT_EQ(2, statistics->getValue(Statistics::kMasterStreak));
    EXPECT_EQ(moved, statistics->getValue(Statistics::kMoves));
    EXPECT_EQ(3, statistics->getValue(Statistics::kPuzzleMaster));
    for (int puzzle = 0; puzzle < 4; ++puzzle) {
        EXPECT_EQ(moves[puzzle], globals->getPuzzleRecord(puzzle, kPackStarter, kChallenge));
    }
    // Stored there too: the next start reads them from its own database before any load.
    resetServices();
    globals->shutdown();
    boot();
    statistics = globals->statistics;
    EXPECT_EQ(2, statistics->getValue(Statistics::kMasterStreak));

    // A 2-star result on the new machine ends the streak; the save merges it with the file
    // that brought the streak, and neither a load in the next run nor that file raises it.
    statistics->reset(Statistics::kMasterStreak);
    statistics->incrementAndSave(Statistics::kTwoStarStreak, true);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_EQ(0, doubleAt(cloudSnapshot()->statisticsBlock, 20));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        resetServices();
        globals->shutdown();
        boot();
        statistics = globals->statistics;
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        EXPECT_EQ(0, statistics->getValue(Statistics::kMasterStreak));
        EXPECT_EQ(1, statistics->getValue(Statistics::kTwoStarStreak));
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    }
}

// A synced file written before streaks carried their own stamp dates them by its header: a
// new machine takes them, while the machine that changed them since keeps its own.
TEST_F(Storage, AnUnstampedFileDatesItsStreaksByItsTimeOfWriting)
{
    AppGlobals* globals = AppGlobals::getInstance();
    auto storeUnstamped = [&](double masterStreak, int64_t writtenAt) {
        storeAsAnEarlierBuild(writtenAt, [masterStreak](StatisticsSnapshot& snapshot) {
            std::memcpy(snapshot.statisticsBlock.getBytes() + 8 * 20, &masterStreak, 8);
        });
    };
    const auto now = static_cast<int64_t>(std::time(nullptr));
    // No history here: the file's streak, written an hour ago, is taken.
    ASSERT_EQ(0, globals->statistics->getValue(Statistics::kStreaksStamp));
    storeUnstamped(2, now - 3600);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    EXPECT_EQ(2, globals->statistics->getValue(Statistics::kMasterStreak));

    // This machine ends the streak; an unstamped file written before that does not bring it
    // back, in this run or the next.
    globals->statistics->reset(Statistics::kMasterStreak);
    storeUnstamped(2, now - 60);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_EQ(0, globals->statistics->getValue(Statistics::kMasterStreak));
    storeUnstamped(2, now - 60);
    resetServices();
    globals->shutdown();
    boot();
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    EXPECT_EQ(0, globals->statistics->getValue(Statistics::kMasterStreak));
}

namespace {

// Two machines of one player, each with its own data folder: machine 0 is the fixture's,
// machine 1 another. The synced file travels between their Cloud/ folders as a sync tool that
// keeps the newer copy carries it.
class TwoMachines : public Storage {
protected:
    static constexpr int64_t kTenMinutes = 10 * 60 * 1000;
    static constexpr int64_t kOneHour = 60 * 60 * 1000;

    std::string folder(int machine) const { return machine == 0 ? data.path() : other.path(); }

    // A start on the machine, its clock the given milliseconds ahead: the boot, the load of
    // the synced file that the start waits for, and the save its daily check makes.
    void startMachine(int machine, int64_t clockAhead = 0)
    {
        startOn(folder(machine));
        setClockAhead(clockAhead);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    }

    // The streaks' clock of the running machine, milliseconds ahead of the system's (behind
    // when negative).
    static void setClockAhead(int64_t ahead)
    {
        Statistics::setClock([ahead] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
                   ahead;
        });
    }

    // The sync tool's pass: the newer of the two synced files, by the file's time, replaces
    // the older one and keeps its time. The machine whose copy won; -1 when neither is newer.
    int sync()
    {
        struct stat files[2] = {};
        std::string paths[2];
        for (int machine = 0; machine < 2; ++machine) {
            paths[machine] = folder(machine) + "/Cloud/Documents/" + kStored;
            if (stat(paths[machine].c_str(), &files[machine]) != 0) {
                files[machine].st_mtim = timespec{};
            }
        }
        auto later = [](const timespec& x, const timespec& y) {
            return x.tv_sec != y.tv_sec ? x.tv_sec > y.tv_sec : x.tv_nsec > y.tv_nsec;
        };
        const int newer = later(files[0].st_mtim, files[1].st_mtim)   ? 0
                          : later(files[1].st_mtim, files[0].st_mtim) ? 1
                                                                      : -1;
        if (newer >= 0) {
            const std::string& to = paths[1 - newer];
            EXPECT_TRUE(engine::PlatformFolders::makeFolder(to.substr(0, to.rfind('/') + 1)));
            writeData(to, readData(paths[newer]));
            const timespec times[2] = {files[newer].st_atim, files[newer].st_mtim};
            EXPECT_EQ(0, utimensat(AT_FDCWD, to.c_str(), times, 0));
        }
        return newer;
    }

    static double streak(const char* name)
    {
        return AppGlobals::getInstance()->statistics->getValue(name);
    }

    testsupport::TempDir other;
};

}  // namespace

// Machine 0 earned a 3-star streak an hour ago; machine 1, installed afresh, starts before the
// synced folder reaches it and writes its own file, with no streak history. That newer copy
// reaches machine 0, whose streak stands over its starts; and machine 0's file then brings
// the streak to machine 1.
TEST_F(TwoMachines, AFreshMachinesFileLeavesTheOtherMachinesStreak)
{
    setClockAhead(-kOneHour);
    countResult(3);
    countResult(3);
    setClockAhead(0);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());

    startMachine(1);
    EXPECT_EQ(0, streak(Statistics::kMasterStreak));
    ASSERT_EQ(1, sync());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        startMachine(0);
        EXPECT_EQ(2, streak(Statistics::kMasterStreak));
    }
    ASSERT_EQ(0, sync());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        startMachine(1);
        EXPECT_EQ(2, streak(Statistics::kMasterStreak));
    }
}

// Machine 1's clock runs ten minutes ahead: the 2-star streak it starts carries a stamp in
// machine 0's future. Machine 0 takes it and raises the streak within those ten minutes; that
// later change wins on machine 1, over its starts, and stays on machine 0.
TEST_F(TwoMachines, AChangeMadeAfterTakingAFileFromAClockAheadWins)
{
    startMachine(1, kTenMinutes);
    countResult(2);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    ASSERT_EQ(1, sync());

    startMachine(0);
    EXPECT_EQ(1, streak(Statistics::kTwoStarStreak));
    countResult(2);
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    EXPECT_EQ(2, streak(Statistics::kTwoStarStreak));
    ASSERT_EQ(0, sync());

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        startMachine(1, kTenMinutes);
        EXPECT_EQ(2, streak(Statistics::kTwoStarStreak));
    }
    ASSERT_EQ(1, sync());
    startMachine(0);
    EXPECT_EQ(2, streak(Statistics::kTwoStarStreak));
}

// Both machines ran a build from before the stamps: the streaks in their databases without a
// stamp row, and the synced file that build wrote. Machine 0 played two hours ago (3-star
// streak 1), machine 1 an hour ago (streak 3). Upgraded one after the other, a machine takes
// its stored file's streaks; until it changes one, what it writes says it has no history, so
// its streaks never override the other machine's. The first change after that counts on both.
TEST_F(TwoMachines, MachinesUpgradedOneAfterTheOtherKeepTheStreaksTheyEarned)
{
    const auto now = static_cast<int64_t>(std::time(nullptr));
    struct Case {
        const char* name;
        bool arrived;        // machine 1's last file reached machine 0 before the upgrades
        double upgraded[2];  // each machine's streak after its upgrade
    };
    const Case cases[] = {
        {"machine 1's file arrived: machine 0 takes its newer streak", true, {3, 3}},
        {"machine 1 played offline: each keeps its own", false, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t written[2] = {now - 7200, now - 3600};
        const double earned[2] = {1, 3};
        for (int machine = 0; machine < 2; ++machine) {
            startOn(folder(machine));
            AppGlobals* globals = AppGlobals::getInstance();
            globals->statistics->setValue(Statistics::kMasterStreak, earned[machine]);
            ASSERT_EQ(SQLITE_OK,
                      sqlite3_exec(globals->usersDb,
                                   "DELETE FROM statistics WHERE name='in.a.row.changed.time'",
                                   nullptr, nullptr, nullptr));
            startOn(folder(machine));
            EXPECT_EQ(0, streak(Statistics::kStreaksStamp));
            storeAsAnEarlierBuild(written[machine]);
        }
        if (c.arrived) {
            ASSERT_EQ(1, sync());
        }

        startMachine(0);
        EXPECT_EQ(c.upgraded[0], streak(Statistics::kMasterStreak));
        ASSERT_EQ(0, sync());
        startMachine(1);
        EXPECT_EQ(c.upgraded[1], streak(Statistics::kMasterStreak));
        ASSERT_EQ(1, sync());
        startMachine(0);
        EXPECT_EQ(c.upgraded[0], streak(Statistics::kMasterStreak));

        // Machine 0's next 3-star result.
        countResult(3);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        ASSERT_EQ(0, sync());
        for (int machine : {1, 0, 1}) {
            SCOPED_TRACE(machine);
            startMachine(machine);
            EXPECT_EQ(c.upgraded[0] + 1, streak(Statistics::kMasterStreak));
        }
        resetServices();
        AppGlobals::getInstance()->shutdown();
        for (int machine = 0; machine < 2; ++machine) {
            for (const auto& entry : std::filesystem::directory_iterator(folder(machine))) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }
}

// Machine 0 ran a build from before the stamps (3-star streak 3) and, upgraded, has changed
// no streak since: its file says it has no history. Machine 1 is installed afresh, and the
// synced folder reaches it before its first start, or only after it. A fresh machine's empty
// streaks are no history to keep: either way machine 1 takes the streak, and machine 0 keeps
// it, over their starts.
TEST_F(TwoMachines, AFreshMachineTakesTheStreaksOfOneUpgradedWithoutAChange)
{
    const auto now = static_cast<int64_t>(std::time(nullptr));
    for (const bool folderFirst : {true, false}) {
        SCOPED_TRACE(folderFirst ? "the folder arrives first" : "machine 1 starts first");
        startOn(folder(0));
        AppGlobals* globals = AppGlobals::getInstance();
        globals->statistics->setValue(Statistics::kMasterStreak, 3);
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(globals->usersDb,
                               "DELETE FROM statistics WHERE name='in.a.row.changed.time'",
                               nullptr, nullptr, nullptr));
        startOn(folder(0));
        storeAsAnEarlierBuild(now - 3600);
        startMachine(0);
        ASSERT_EQ(3, streak(Statistics::kMasterStreak));
        ASSERT_GT(0, doubleAt(cloudSnapshot()->statisticsBlock, Statistics::kStreaksStampSlot));

        if (folderFirst) {
            ASSERT_EQ(0, sync());
        } else {
            startMachine(1);
            EXPECT_EQ(0, streak(Statistics::kMasterStreak));
            ASSERT_EQ(1, sync());
            startMachine(0);
            EXPECT_EQ(3, streak(Statistics::kMasterStreak));
            ASSERT_EQ(0, sync());
        }
        for (int machine : {1, 1, 0}) {
            SCOPED_TRACE(machine);
            startMachine(machine);
            EXPECT_EQ(3, streak(Statistics::kMasterStreak));
            sync();
        }

        resetServices();
        AppGlobals::getInstance()->shutdown();
        for (int machine = 0; machine < 2; ++machine) {
            for (const auto& entry : std::filesystem::directory_iterator(folder(machine))) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }
}

// A stamp row of the database that damage left at what no clock gives dates nothing: the
// machine's results after it still reach the other machine, and the other machine's results
// after those still come back, while the streaks they replace go.
TEST_F(TwoMachines, ADamagedStampRowHoldsBackNoResult)
{
    struct Case {
        const char* name;
        const char* stamp;    // the row's value, as SQL
        bool damagedFile;     // the synced file is damaged too, so no load of it heals the row
    };
    const Case cases[] = {
        {"an endless stamp, beside a damaged synced file", "1e999", true},
        {"a stamp past what a millisecond more can raise", "1e300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine(1);
        countResult(2);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        ASSERT_EQ(1, sync());
        startMachine(0);
        const std::string damage =
            std::string("UPDATE statistics SET value=") + c.stamp + " WHERE name='" +
            Statistics::kStreaksStamp + "'";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(AppGlobals::getInstance()->usersDb, damage.c_str(),
                                          nullptr, nullptr, nullptr));
        if (c.damagedFile) {
            Data stored = readData(cloudFile());
            stored.getBytes()[stored.getSize() / 2] ^= 0xff;
            writeData(cloudFile(), stored);
        }
        startOn(folder(0));
        ASSERT_EQ(static_cast<int>(c.damagedFile ? StorageResult::kCorrupt
                                                 : StorageResult::kSuccess),
                  load());

        // Machine 0's 3-star result reaches machine 1; machine 1's 1-star result after it
        // comes back.
        countResult(3);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        ASSERT_EQ(0, sync());
        startMachine(1);
        EXPECT_EQ(1, streak(Statistics::kMasterStreak));
        EXPECT_EQ(0, streak(Statistics::kTwoStarStreak));
        countResult(1);
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        ASSERT_EQ(1, sync());
        startMachine(0);
        EXPECT_EQ(0, streak(Statistics::kMasterStreak));
        EXPECT_EQ(1, streak(Statistics::kOneStarStreak));

        resetServices();
        AppGlobals::getInstance()->shutdown();
        for (int machine = 0; machine < 2; ++machine) {
            for (const auto& entry : std::filesystem::directory_iterator(folder(machine))) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }
}

// An earlier build counted moves past the largest record and stored such a record in the
// synced file. The file's digest vouches for its bytes, so it is a record, not damage: a
// machine restoring from that file keeps the puzzle solved with the largest record, over its
// starts, while records that cannot be true are still refused.
TEST_F(Storage, ARecordPastTheLargestFromAnEarlierBuildKeepsThePuzzleSolved)
{
    const auto now = static_cast<int64_t>(std::time(nullptr));
    storeAsAnEarlierBuild(now - 60, [](StatisticsSnapshot& snapshot) {
        setRecord(snapshot, kChallenge, kPackStarter, 4, 10412);
        setRecord(snapshot, kChallenge, kPackStarter, 5, -3);
        setRecord(snapshot, kRelax, kPackStarter, 0, 1);
    });
    AppGlobals* globals = AppGlobals::getInstance();
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), load());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Pack::kMaxRecord, globals->getPuzzleRecord(4, kPackStarter, kChallenge));
        EXPECT_EQ(0, globals->getPuzzleRecord(5, kPackStarter, kChallenge));
        EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackStarter, kRelax));
        EXPECT_EQ(1u, globals->getSolvedCount(kChallenge));
        EXPECT_TRUE(namesIn(documents(), "challenge05.mvs.damaged-").empty());
        resetServices();
        globals->shutdown();
        boot();
    }
    // The next save merges the largest record into the file.
    ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
    std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
    ASSERT_NE(nullptr, stored);
    int32_t record = 0;
    std::memcpy(&record, stored->challengeBlocks[kPackStarter].getBytes() + 4 * 4, 4);
    EXPECT_EQ(Pack::kMaxRecord, record);
}

namespace {

// What the game's storage has asked of its file worker when the player quits. The quit ends the
// director through its main loop, as the main menu's exit does.
enum class AtTheQuit {
    // A save still queued behind other file work, which the end itself lets go on.
    kSaveQueuedBehindOtherWork,
    // A save whose read of the stored file is done on the file worker, the rest not begun.
    kSaveReadDone,
    // A save asked for by the running scene as it leaves, the end already under way.
    kSaveAskedAsTheSceneLeaves,
    // A save asked for while another runs: the later caller takes the running one's place.
    kSecondSaveWhileOneRuns,
    // The statistics screen's reset: the stored file's delete, queued behind other work.
    kDeleteQueued,
    // A load still queued behind other work: it only reads, and is dropped.
    kLoadQueued,
    // The move of the local folder's stored files into the cloud, queued behind other work.
    kMoveToTheCloudQueued,
};

struct QuitRow {
    const char* name;
    AtTheQuit what;
    std::vector<std::string> expected;
};

const QuitRow kQuitRows[] = {
    {"a save queued behind other file work", AtTheQuit::kSaveQueuedBehindOtherWork,
     {"stored record 11"}},
    {"a save whose read is done on the file worker", AtTheQuit::kSaveReadDone,
     {"stored record 11"}},
    {"a save asked for by the scene as it leaves", AtTheQuit::kSaveAskedAsTheSceneLeaves,
     {"stored record 11"}},
    {"a second save asked for while one runs", AtTheQuit::kSecondSaveWhileOneRuns,
     {"stored record 11"}},
    {"the stored file's delete queued behind other work", AtTheQuit::kDeleteQueued,
     {"no stored file"}},
    {"a load queued behind other work", AtTheQuit::kLoadQueued,
     {"stored record 9 not taken", "not marked loaded"}},
    {"the move to the cloud queued behind other work", AtTheQuit::kMoveToTheCloudQueued,
     {"stored record 11", "local file moved"}},
};

class StorageAgainstAQuit : public Storage, public ::testing::WithParamInterface<QuitRow> {
protected:
    // Keeps the file worker busy until the end has stopped the pool, so what is asked next is
    // still queued then.
    void holdTheFileWorkerUntilTheEnd()
    {
        engine::AsyncTaskPool* pool = engine::AsyncTaskPool::getInstance();
        ASSERT_TRUE(pool->enqueue(engine::AsyncTaskPool::TaskType::TASK_IO, [pool] {
            while (pool->isRunning()) {
                std::this_thread::yield();
            }
        }));
    }
    // Returns once the file worker has done everything asked of it so far: it takes its tasks
    // in order, and this one runs last.
    void waitForTheFileWorker()
    {
        std::atomic<bool> reached{false};
        ASSERT_TRUE(engine::AsyncTaskPool::getInstance()->enqueue(
            engine::AsyncTaskPool::TaskType::TASK_IO, [&reached] { reached = true; }));
        while (!reached) {
            std::this_thread::yield();
        }
    }
    void saveAnswering(std::atomic<int>* answered)
    {
        StorageManager::getInstance()->saveStatistics(0, [answered](int) { ++*answered; });
    }
    std::vector<std::string> heardOfTheDisk()
    {
        std::vector<std::string> heard;
        if (!pathExists(cloudFile())) {
            heard.push_back("no stored file");
            return heard;
        }
        std::unique_ptr<StatisticsSnapshot> stored = cloudSnapshot();
        int32_t record = 0;
        if (stored != nullptr) {
            std::memcpy(&record, stored->relaxBlocks[0].getBytes() + 2 * 4, 4);
        }
        heard.push_back("stored record " + std::to_string(record));
        return heard;
    }
};

// Whatever step a change of the stored file has reached, it is on disk once the end is over,
// and a read still waiting is dropped; every answer is moot by then, and none runs.
TEST_P(StorageAgainstAQuit, ChangesReachTheDiskAndReadsAreDropped)
{
    AppGlobals* globals = AppGlobals::getInstance();
    settle();
    globals->setPuzzleRecord(2, 0, kRelax, 11);
    std::atomic<int> answered{0};
    std::vector<std::string> heard;
    switch (GetParam().what) {
    case AtTheQuit::kSaveQueuedBehindOtherWork:
        holdTheFileWorkerUntilTheEnd();
        saveAnswering(&answered);
        break;
    case AtTheQuit::kSaveReadDone:
        saveAnswering(&answered);
        waitForTheFileWorker();
        break;
    case AtTheQuit::kSaveAskedAsTheSceneLeaves:
        // The test's own end below finds the director gone.
        testsupport::endWithAHookAsTheSceneLeaves(director,
                                                  [this, &answered] { saveAnswering(&answered); });
        break;
    case AtTheQuit::kSecondSaveWhileOneRuns:
        holdTheFileWorkerUntilTheEnd();
        saveAnswering(&answered);
        saveAnswering(&answered);
        break;
    case AtTheQuit::kDeleteQueued:
        ASSERT_EQ(static_cast<int>(StorageResult::kSuccess), save());
        holdTheFileWorkerUntilTheEnd();
        StorageManager::getInstance()->deleteStatistics();
        break;
    case AtTheQuit::kLoadQueued:
        storeInCloud(cloudFile(), kRelax, 0, 5, 9);
        holdTheFileWorkerUntilTheEnd();
        StorageManager::getInstance()->loadStatistics([&answered](int) { ++answered; });
        break;
    case AtTheQuit::kMoveToTheCloudQueued: {
        // The game's state stored in the local folder, as a run without the cloud left it.
        std::unique_ptr<StatisticsSnapshot> snapshot = StatisticsSnapshot::createFromGame();
        writeData(documents() + kStored, StorageSecure::encodeWithData(snapshot->serialize()));
        std::remove(cloudFile().c_str());
        holdTheFileWorkerUntilTheEnd();
        StorageManager_ios::getInstance()->startMoveToCloud();
        break;
    }
    }
    if (engine::Director::getInstanceIfExists() == director) {
        testsupport::endThroughTheMainLoop(director);
    }

    heard = heardOfTheDisk();
    if (GetParam().what == AtTheQuit::kLoadQueued) {
        heard = {globals->getPuzzleRecord(5, 0, kRelax) == 9 ? "stored record 9 taken"
                                                             : "stored record 9 not taken",
                 StorageManager::getInstance()->isStatisticsLoaded() ? "marked loaded"
                                                                     : "not marked loaded"};
    }
    if (GetParam().what == AtTheQuit::kMoveToTheCloudQueued) {
        heard.push_back(pathExists(documents() + kStored) ? "local file stays"
                                                          : "local file moved");
    }
    EXPECT_EQ(GetParam().expected, heard);
    EXPECT_EQ(0, answered.load());
}

INSTANTIATE_TEST_SUITE_P(Rows, StorageAgainstAQuit, ::testing::ValuesIn(kQuitRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace
