/*
 * Exercises pack data through the AppGlobals singleton and Pack after the fixture's boot(): star
 * ratings derived from a puzzle's minimum moves, packing of dotted version strings, minimum moves
 * checked against the bundled SQLite puzzle database, progress files of 4-byte little-endian
 * records per pack and mode, and sub-pack lists. Most tests boot first; tests that need a fresh
 * read call shutdown() and then boot() again, so only what reached disk carries over. The
 * fixture's log captures the game's messages for the checks, and its file helpers read and write
 * the writable directory by bare file name.
 */
#include "tests/data/GameDataFixture.h"

#include "engine/platform/FileUtils.h"
#include "game/data/AppGlobals.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/ProgressFile.h"
#include "game/data/SubPack.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

using gamedatatest::GameDataFixture;

namespace {

// The first puzzle of a pack whose minimum lies in [low, high]; -1 when there is none.
int puzzleWithMinimum(Pack* pack, int low, int high)
{
    // Scans in index order, so the lowest index whose minimum lies in range is returned;
    // getMinMoves takes an unsigned index, hence the cast.
    for (int i = 0; i < pack->getPuzzleCount(); ++i) {
        const int minimum = pack->getMinMoves(static_cast<unsigned>(i));
        if (minimum >= low && minimum <= high) {
            return i;
        }
    }
    // Callers assert on a non-negative result, so -1 ends the test with a message naming the
    // missing range.
    return -1;
}


}  // namespace

using PackTest = GameDataFixture;

// Each case picks a real puzzle of the pack by its minimum and rates minimum + extra moves in
// challenge mode, so the expectations pin down how many moves over the minimum each pack allows
// before a star is lost.
TEST_F(PackTest, StarRule)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    struct StarCase {
        unsigned pack;
        int low, high;  // range of the puzzle's minimum
        int extra;      // moves above the minimum
        int stars;
    };
    // Extra -1 rates fewer moves than the minimum and still gets 3 stars. In pack 1 the slack is
    // 10: minimum + 10 keeps 2 stars and minimum + 11 drops to 1. In pack 4 the slack rises with
    // the minimum, 10 for 21-25, 15 for 26-30 and 20 from 31, while pack 5 with a minimum up to 20
    // allows 5.
    const StarCase cases[] = {
        {0, 1, 99, 0, 3},   {0, 1, 99, -1, 3}, {0, 1, 99, 5, 2},  {0, 1, 99, 6, 1},
        {1, 1, 99, 10, 2},  {1, 1, 99, 11, 1}, {2, 1, 99, 15, 2}, {3, 1, 99, 20, 2},
        {3, 1, 99, 21, 1},
        // Past pack 3 the slack follows the minimum.
        {4, 26, 30, 15, 2}, {4, 26, 30, 16, 1}, {4, 31, 99, 20, 2}, {4, 31, 99, 21, 1},
        {4, 21, 25, 10, 2}, {4, 21, 25, 11, 1}, {5, 1, 20, 5, 2},   {5, 1, 20, 6, 1},
    };
    for (const StarCase& c : cases) {
        Pack* pack = globals->getPack(c.pack);
        ASSERT_NE(pack, nullptr);
        // The test depends on the bundled data holding such a puzzle; ASSERT_GE stops the whole
        // test rather than rating a missing puzzle.
        const int puzzle = puzzleWithMinimum(pack, c.low, c.high);
        ASSERT_GE(puzzle, 0) << "pack " << c.pack << " has no minimum in " << c.low << "-"
                             << c.high;
        const int minimum = pack->getMinMoves(static_cast<unsigned>(puzzle));
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << " minimum " << minimum
                                        << " moves +" << c.extra);
        // getStarRating takes the puzzle before the pack, the reverse of the case's field order.
        EXPECT_EQ(globals->getStarRating(puzzle, c.pack, kPlayModeChallenge,
                                         static_cast<unsigned>(minimum + c.extra)),
                  c.stars);
    }
    // The daily pack is pack 0: slack 5.
    Pack* daily = globals->getPackOfKind(0, true);
    // The minimum comes from the daily pack object, while the rating is asked for pack 0 in daily
    // mode: 5 over keeps 2 stars and 6 over gives 1.
    const int minimum = daily->getMinMoves(0);
    EXPECT_EQ(globals->getStarRating(0, 0, kPlayModeDaily, minimum + 5), 2);
    EXPECT_EQ(globals->getStarRating(0, 0, kPlayModeDaily, minimum + 6), 1);
    // Clearing the log makes the next check see only the message caused by the bad pack number.
    log.clear();
    // Pack 6 is past the six packs, so the rating logs an error and returns 3 stars whatever the
    // move count.
    EXPECT_EQ(globals->getStarRating(0, 6, kPlayModeRelax, 0), 3);
    EXPECT_TRUE(log.contains("Error: invalid pack number."));
}

TEST_F(PackTest, VersionPacking)
{
    struct VersionCase {
        const char* text;
        int32_t packed;
    };
    // Each dotted component fills one byte from the top: "1.3.6" gives 0x01,0x03,0x06,0x00.
    // Missing components are zero, a fifth component is dropped, and the empty string packs to 0.
    const VersionCase cases[] = {
        {"1.3.6", 0x1030600}, {"2.1", 0x2010000},   {"2.0.0.0", 0x2000000},
        {"1.2.3.4.5", 0x1020304}, {"", 0},          {"3", 0x3000000},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(AppGlobals::packVersion(c.text), c.packed) << c.text;
    }
}

TEST_F(PackTest, MinimumMovesMatchThePuzzleDatabase)
{
    // What the puzzle tool wrote into the minimum-move files must be the database's minmove.
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    sqlite3* database = nullptr;
    // The database is opened read-only straight from the bundle directory, apart from the game's
    // own handle, so the comparison does not rely on the game's reading.
    ASSERT_EQ(sqlite3_open_v2((gamedatatest::bundleDirectory() + "/puzzles.db").c_str(),
                              &database, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    struct Source {
        const char* sql;
        bool daily;
    };
    // Both the regular and the daily table are checked; the flag tells getMinimumMoves which set
    // of packs to consult.
    for (const Source& source :
         {Source{"SELECT pack, puzzle, minmove FROM puzzles", false},
          Source{"SELECT pack, puzzle, minmove FROM daily_puzzles", true}}) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(database, source.sql, -1, &statement, nullptr), SQLITE_OK);
        int rows = 0;
        int mismatches = 0;
        // Mismatches are counted rather than asserted per row, giving one message per table;
        // EXPECT_GT on rows keeps an empty table from passing with zero mismatches.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            const int pack = sqlite3_column_int(statement, 0);
            const int puzzle = sqlite3_column_int(statement, 1);
            // The bool comparison adds 1 for each row that disagrees.
            mismatches += globals->getMinimumMoves(puzzle, pack, source.daily) !=
                          sqlite3_column_int(statement, 2);
        }
        sqlite3_finalize(statement);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(mismatches, 0) << source.sql;
    }
    sqlite3_close(database);
    // A puzzle index far past any pack gives 0 instead of failing.
    EXPECT_EQ(globals->getMinimumMoves(1000000, 0, false), 0);
    // Every sub-pack list of the bundle passed validation.
    EXPECT_FALSE(log.contains("one sub-pack covers the pack"));
}

TEST_F(PackTest, ProgressFilesRoundTripLittleEndian)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    // 0x0F0E has two distinct nonzero bytes, so the expected file bytes 0E 0F 00 00 prove
    // little-endian order.
    globals->setPuzzleRecord(0, 2, kPlayModeChallenge, 0x0F0E);
    globals->setPuzzleRecord(2, 2, kPlayModeChallenge, 27);
    // The challenge file of pack 2 holds one 4-byte record per puzzle of the pack, whatever few
    // records were set.
    const std::vector<unsigned char> bytes = readFile("challenge02.mvs");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(globals->getPuzzleCount(2)) * 4);
    // The first three records: puzzle 0 as set, puzzle 1 untouched at 0, puzzle 2 at 27.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12),
              gamedatatest::littleEndian32({0x0F0E, 0, 27}));
    // Only that pack's file of that mode was written.
    EXPECT_FALSE(fileExists("relax02.mvs"));
    EXPECT_FALSE(fileExists("challenge01.mvs"));

    globals->setPuzzleRecord(3, 0, kPlayModeDaily, 12);
    EXPECT_TRUE(fileExists("daily00.mvs"));
    // Relax in pack 6 and daily in pack 1 create no file, unlike daily in pack 0 just above.
    globals->setPuzzleRecord(3, 6, kPlayModeRelax, 9);
    globals->setPuzzleRecord(3, 1, kPlayModeDaily, 9);
    EXPECT_FALSE(fileExists("relax06.mvs"));
    EXPECT_FALSE(fileExists("daily01.mvs"));

    // Restarting rereads the records from disk, so the checks below test what was saved rather
    // than what stayed in memory.
    globals->shutdown();
    boot();
    EXPECT_EQ(globals->getPuzzleRecord(0, 2, kPlayModeChallenge), 0x0F0E);
    EXPECT_EQ(globals->getPuzzleRecord(2, 2, kPlayModeChallenge), 27);
    EXPECT_EQ(globals->getPuzzleRecord(3, 0, kPlayModeDaily), 12);
    // A sound file read at boot is not set aside as damaged.
    EXPECT_TRUE(filesStartingWith("challenge02.mvs.damaged-").empty());
    // Records are kept per mode: puzzle 3's daily record leaves relax at 0, and mode 3, which is
    // out of range, reads 0.
    EXPECT_EQ(globals->getPuzzleRecord(3, 0, kPlayModeRelax), 0);
    EXPECT_EQ(globals->getPuzzleRecord(3, 0, 3), 0);
}

TEST_F(PackTest, ShortLongAndOddProgressFiles)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    const int count = globals->getPuzzleCount(kPackStarter);
    struct FileCase {
        const char* what;
        std::vector<unsigned char> bytes;
        std::vector<int32_t> expected;  // the first records afterwards
    };
    // Fifty records more than the pack has, all 4, so the extra ones must be ignored on load.
    std::vector<int64_t> longFile(static_cast<size_t>(count) + 50, 4);
    std::vector<unsigned char> odd = gamedatatest::littleEndian32({7, 8});
    // Two whole records plus one stray byte, so the file ends in a partial value.
    odd.push_back(0x55);
    const FileCase cases[] = {
        {"short", gamedatatest::littleEndian32({5, 6}), {5, 6, 0}},
        {"long", gamedatatest::littleEndian32(longFile), {4, 4, 4}},
        {"partial value", odd, {7, 8, 0}},
        {"empty", {}, {0, 0, 0}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing first keeps records left by the previous case from surviving a file that does
        // not set them.
        globals->getPack(kPackStarter)->clearRecords();
        writeFile("relax05.mvs", c.bytes);
        // loadMoveRecords rereads the files without a full boot, so only the relax file written
        // above changes.
        globals->loadMoveRecords();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(globals->getPuzzleRecord(static_cast<unsigned>(i), kPackStarter,
                                               kPlayModeRelax),
                      c.expected[i]);
        }
        // Index count is one past the last puzzle and reads 0 in every case.
        EXPECT_EQ(globals->getPuzzleRecord(static_cast<unsigned>(count), kPackStarter,
                                           kPlayModeRelax),
                  0);
        // Written back, the file holds exactly the pack's records.
        globals->saveMoveRecords();
        // Whatever length came in, the saved file is exactly count * 4 bytes: short files are
        // padded with zeros and long ones cut.
        EXPECT_EQ(readFile("relax05.mvs").size(), static_cast<size_t>(count) * 4);
    }
}

// A progress file damaged between two starts: records no solve can give are kept aside with
// the whole file and read as unsolved; the records that can be true stay, also for the next
// start, which finds a sound file.
TEST_F(PackTest, ImpossibleRecordsAreKeptAsideAndReadAsUnsolved)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    const int count = globals->getPuzzleCount(kPackStarter);
    // Guards the bundled data that the cases rely on, a minimum of 2 for the first puzzle.
    ASSERT_EQ(globals->getMinimumMoves(0, kPackStarter, false), 2);
    struct RecordCase {
        int64_t stored;
        int32_t read;
    };
    const RecordCase cases[] = {
        {2, 2},        // the minimum
        {4, 4},        // above it
        {1845919540, 0},
        {1, 0},        // fewer moves than the puzzle needs
        {-7, 0},
        {10000, 0},    // beyond what anyone plays on one board
        {9999, 9999},
        {0, 0},
    };
    // Puzzles past the cases stay 0, meaning unsolved.
    std::vector<int64_t> stored(static_cast<size_t>(count), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        stored[i] = cases[i].stored;
    }
    const std::vector<unsigned char> damaged = gamedatatest::littleEndian32(stored);
    // Shutting down before writing keeps a later save from overwriting the damaged file before the
    // next boot reads it.
    globals->shutdown();
    writeFile("challenge05.mvs", damaged);
    // The first boot finds the damage and sets it aside; the second must read the rewritten file
    // as sound.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the start that finds the damage" : "the next start");
        boot();
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(globals->getPuzzleRecord(static_cast<unsigned>(i), kPackStarter,
                                               kPlayModeChallenge),
                      cases[i].read)
                << cases[i].stored;
        }
        const std::vector<std::string> aside = filesStartingWith("challenge05.mvs.damaged-");
        // Exactly one copy aside on both starts shows that the second start did not set the
        // rewritten file aside again.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), damaged);
        // The expected file holds the values as read, so every impossible entry is rewritten as 0;
        // 9999 is kept and 10000 is not.
        std::vector<int64_t> sound(static_cast<size_t>(count), 0);
        for (size_t i = 0; i < std::size(cases); ++i) {
            sound[i] = cases[i].read;
        }
        EXPECT_EQ(readFile("challenge05.mvs"), gamedatatest::littleEndian32(sound));
        globals->shutdown();
    }
}

TEST_F(PackTest, FailedProgressWriteLeavesTheOldFileWhole)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(1, 0, kPlayModeRelax, 11);
    const std::vector<unsigned char> before = readFile("relax00.mvs");
    ASSERT_FALSE(before.empty());
    {
        // Within this block writes are capped at 64 bytes, so the save triggered by the next
        // record fails.
        gamedatatest::FileSizeLimit limit(64);
        globals->setPuzzleRecord(1, 0, kPlayModeRelax, 12);
    }
    // The old file is unchanged byte for byte, no file starting with relax00.mvs.tmp is left, and
    // the failure is logged.
    EXPECT_EQ(readFile("relax00.mvs"), before);
    EXPECT_TRUE(filesStartingWith("relax00.mvs.tmp").empty());
    EXPECT_TRUE(log.contains("cannot write"));
}

TEST_F(PackTest, RecordsAsStatisticsData)
{
    boot();
    Pack* pack = AppGlobals::getInstance()->getPack(kPackStarter);
    const std::vector<unsigned char> eight = gamedatatest::littleEndian32({3, 4});
    pack->clearRecords();
    pack->setRecord(2, kPlayModeChallenge, 99);
    // Eight bytes set only the first two challenge records; record 2 keeps the 99 set just before.
    pack->setChallengeRecordsFromData(eight.data(), eight.size());
    EXPECT_EQ(pack->getRecord(0, kPlayModeChallenge), 3);
    EXPECT_EQ(pack->getRecord(1, kPlayModeChallenge), 4);
    EXPECT_EQ(pack->getRecord(2, kPlayModeChallenge), 99);
    // A record that cannot be true leaves the pack's own; one past the largest record, which
    // earlier builds stored, is the largest.
    const std::vector<unsigned char> impossible = gamedatatest::littleEndian32({1, -7, 50000});
    // 1 is below the puzzle's minimum and -7 is negative, so records 0 and 1 keep 3 and 4.
    pack->setChallengeRecordsFromData(impossible.data(), impossible.size());
    EXPECT_EQ(pack->getRecord(0, kPlayModeChallenge), 3);
    EXPECT_EQ(pack->getRecord(1, kPlayModeChallenge), 4);
    EXPECT_EQ(pack->getRecord(2, kPlayModeChallenge), Pack::kMaxRecord);
    pack->setRecord(2, kPlayModeChallenge, 99);
    // Null data with a nonzero size changes nothing.
    pack->setChallengeRecordsFromData(nullptr, 8);
    EXPECT_EQ(pack->getRecord(0, kPlayModeChallenge), 3);
    const engine::Data data = pack->getChallengeRecordsData();
    // The export is one 4-byte record per puzzle; byte 8 is the low byte of record 2, which reads
    // 99 in little-endian order.
    ASSERT_EQ(data.getSize(), pack->getPuzzleCount() * 4);
    EXPECT_EQ(data.getBytes()[8], 99);
    // A write to mode 3 or to an index past the pack is ignored, and mode 3 reads 0.
    pack->setRecord(0, 3, 5);
    pack->setRecord(100000, kPlayModeRelax, 5);
    EXPECT_EQ(pack->getRecord(0, 3), 0);
}

TEST_F(PackTest, MalformedSubPackListsFallBackToOneSubPack)
{
    boot();
    Pack* pack = AppGlobals::getInstance()->getPack(kPackStarter);
    const int count = pack->getPuzzleCount();
    // Builds one entry with inclusive start and end; a null name leaves the name key out.
    auto entry = [](int start, int end, const char* name) {
        engine::ValueMap map;
        map["start"] = engine::Value(start);
        map["end"] = engine::Value(end);
        if (name != nullptr) {
            map["name"] = engine::Value(name);
        }
        return engine::Value(map);
    };
    struct ListCase {
        const char* what;
        engine::ValueMap list;
        bool valid;
    };
    // Each bad list breaks one rule: a gap at puzzle 10, an overlap over 5-9, an end one past the
    // last puzzle, keys not numbered in sequence, a missing name, and a start stored as text.
    engine::ValueMap gap;
    gap["subpack0"] = entry(0, 9, "A");
    gap["subpack1"] = entry(11, count - 1, "B");
    engine::ValueMap overlap;
    overlap["subpack0"] = entry(0, 9, "A");
    overlap["subpack1"] = entry(5, count - 1, "B");
    engine::ValueMap outside;
    outside["subpack0"] = entry(0, count, "A");
    engine::ValueMap missingKey;
    missingKey["subpack0"] = entry(0, 9, "A");
    missingKey["subpack2"] = entry(10, count - 1, "B");
    engine::ValueMap noName;
    noName["subpack0"] = entry(0, 9, "A");
    noName["subpack1"] = entry(10, count - 1, nullptr);
    engine::ValueMap textStart;
    textStart["subpack0"] = entry(0, count - 1, "A");
    textStart["subpack0"].asValueMap()["start"] = engine::Value("0");
    engine::ValueMap good;
    good["subpack0"] = entry(0, 9, "A");
    good["subpack1"] = entry(10, count - 1, "Expansion 1");
    const ListCase cases[] = {
        {"gap", gap, false},         {"overlap", overlap, false},
        {"outside", outside, false}, {"missing key", missingKey, false},
        {"no name", noName, false},  {"text start", textStart, false},
        {"empty", {}, false},        {"good", good, true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // A list is accepted exactly when the error stays empty, and every refusal sets a reason.
        EXPECT_EQ(pack->loadSubPacks(c.list, &error), c.valid) << error;
        EXPECT_EQ(error.empty(), c.valid);
    }
    // The good list was loaded last, so its two sub-packs are what the pack now holds.
    ASSERT_EQ(pack->getSubPackCount(), 2);
    EXPECT_EQ(pack->getSubPack(1)->getName(), "Expansion 1");
    // Sub-pack 1 runs from 10 to count - 1 inclusive, which is count - 10 puzzles.
    EXPECT_EQ(pack->getSubPack(1)->getPuzzleCount(), count - 10);
    // An index past the last sub-pack gives null.
    EXPECT_EQ(pack->getSubPack(2), nullptr);
    // 20 through 39 inclusive is 20 puzzles.
    EXPECT_EQ(SubPack::create(0, "x", 20, 39, 0)->getPuzzleCount(), 20);
}

TEST_F(PackTest, BrokenListInTheBundleStillGivesPlayablePacks)
{
    testsupport::TempDir bundle;
    // This subpacks.plist lists only pack0, with one sub-pack covering 5-9, so its list leaves
    // puzzles uncovered and fails validation.
    std::ofstream(bundle.file("subpacks.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>pack0</key><dict>"
           "<key>subpack0</key><dict><key>start</key><integer>5</integer><key>end</key>"
           "<integer>9</integer><key>name</key><string>X</string></dict></dict></dict></plist>";
    // The temporary directory comes first in the search paths, and purging the cache makes the
    // next lookup find its file instead of the bundle's.
    engine::FileUtils::getInstance()->setSearchPaths({bundle.path(), gamedatatest::bundleDirectory()});
    engine::FileUtils::getInstance()->purgeCachedEntries();
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    ASSERT_EQ(globals->packs.size(), 6);
    // Every pack falls back to one sub-pack from 0 to its last puzzle, and the fallback is logged
    // once per pack, six times in all.
    for (unsigned pack = 0; pack < 6; ++pack) {
        ASSERT_EQ(globals->getSubPackCount(pack), 1) << pack;
        SubPack* only = globals->getPack(pack)->getSubPack(0);
        EXPECT_EQ(only->getFirst(), 0);
        EXPECT_EQ(only->getLast(), globals->getPuzzleCount(pack) - 1);
    }
    EXPECT_EQ(log.count("one sub-pack covers the pack"), 6);
}
