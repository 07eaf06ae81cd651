/*
 * Tests the statistics file: its parse into a StatisticsSnapshot, its serialize back, and the
 * rules for merging two snapshots or two stored files. As the truncation test lays it out, a file
 * holds a 28-byte header area, a pack count, and a length-prefixed relax block and challenge block
 * of int32 records for each pack. Then come a 216-byte counters block of doubles, a daily count, a
 * 48-byte daily block and 24 bytes of retention values. Fixtures of versions 100 to 103 are read
 * from the folder named by PARVOLUX_TEST_DATA. The helpers build Data from little-endian int32s or
 * native doubles and overwrite fields to corrupt a copy.
 */
#include "game/data/StatisticsFile.h"

#include "game/data/Statistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using engine::Data;

namespace {

using Bytes = std::vector<unsigned char>;

// The fixtures were written by tests/data/data/make_statistics_fixtures.py (python3 struct).
Bytes fixture(const std::string& name)
{
    const char* dir = std::getenv("PARVOLUX_TEST_DATA");
    // With the variable unset, the path becomes "/name". A file that cannot be opened yields empty
    // bytes, which parse refuses.
    std::ifstream in(std::string(dir != nullptr ? dir : "") + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Data dataOf(const Bytes& bytes)
{
    Data data;
    data.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return data;
}

Bytes bytesOf(const Data& data)
{
    return Bytes(data.getBytes(), data.getBytes() + data.getSize());
}

// Writes each value little-endian whatever the host order; 258 becomes 02 01 00 00.
Data ints(std::initializer_list<int32_t> values)
{
    Bytes out;
    for (int32_t v : values) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
        }
    }
    return dataOf(out);
}

std::vector<int32_t> intsOf(const Data& data)
{
    // The size is rounded down to whole int32s and the bytes are copied in host order.
    std::vector<int32_t> out(static_cast<size_t>(data.getSize() / 4));
    std::memcpy(out.data(), data.getBytes(), out.size() * 4);
    return out;
}

Data doubles(std::initializer_list<double> values)
{
    std::vector<double> v(values);
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(v.data()),
              static_cast<int64_t>(v.size() * sizeof(double)));
    return data;
}

double doubleAt(const Data& data, int slot)
{
    double d;
    // The slot counts 8-byte doubles, so slot 4 starts at byte 32 of the block.
    std::memcpy(&d, data.getBytes() + slot * 8, sizeof d);
    return d;
}

void putInt32(Bytes& bytes, size_t offset, int32_t value)
{
    // Writes in host order, used to overwrite one field of a fixture copy.
    std::memcpy(bytes.data() + offset, &value, 4);
}

std::unique_ptr<StatisticsSnapshot> parse(const Bytes& bytes)
{
    return StatisticsSnapshot::parse(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The pack count sits right after the 28-byte header area.
constexpr size_t kPackCountOffset = 28;
// The first relax block's length follows the 4-byte pack count.
constexpr size_t kFirstRelaxLengthOffset = 32;
// Records per pack in the fixtures. Each record is 4 bytes, so pack 0's blocks are 160 bytes each.
const int kPuzzles[] = {40, 40, 40, 40, 20, 10};

}  // namespace

TEST(StatisticsFile, EveryVersionParses)
{
    struct Case {
        const char* file;
        int version;
        uint32_t dailyCount;
        int64_t countersSize;
        int32_t dayCode2;
    };
    // Version 100 has no daily block and a 200-byte counters block; version 101 lacks the second
    // day code, which reads as 0.
    const Case cases[] = {{"statistics-v103.dat", 103, 1, 216, 124121},
                          {"statistics-v102.dat", 102, 1, 216, 124121},
                          {"statistics-v101.dat", 101, 1, 216, 0},
                          {"statistics-v100.dat", 100, 0, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto snapshot = parse(fixture(c.file));
        ASSERT_NE(nullptr, snapshot);
        EXPECT_TRUE(snapshot->isValid());
        EXPECT_EQ(c.version, snapshot->version());
        // The 19-character time text begins after the 5-byte magic.
        EXPECT_EQ(0, std::memcmp(snapshot->header() + 5, "2024-05-01 08:30:15", 19));
        ASSERT_EQ(6u, snapshot->packCount);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(kPuzzles[i] * 4, snapshot->relaxBlocks[i].getSize());
            EXPECT_EQ(kPuzzles[i] * 4, snapshot->challengeBlocks[i].getSize());
        }
        // Record 0 of pack 1 (seed 1): (1 + 0) % 30 + 5; record 1 unsolved.
        EXPECT_EQ(6, intsOf(snapshot->relaxBlocks[1])[0]);
        EXPECT_EQ(0, intsOf(snapshot->relaxBlocks[1])[1]);
        EXPECT_EQ(c.countersSize, snapshot->statisticsBlock.getSize());
        EXPECT_EQ(41.0, doubleAt(snapshot->statisticsBlock, 4));
        EXPECT_EQ(c.dailyCount, snapshot->dailyCount);
        EXPECT_EQ(c.dayCode2, snapshot->dayCode2);
        // Only versions above 100 carry the daily fields.
        if (c.version > 100) {
            EXPECT_EQ(48, snapshot->dailyBlocks[0].getSize());
            EXPECT_EQ(2700, snapshot->dayNumber);
            EXPECT_EQ(3, snapshot->rewardIndex);
            EXPECT_EQ(1714552215, snapshot->lastTime);
            EXPECT_EQ(124121, snapshot->dayCode1);
        }
    }
}

TEST(StatisticsFile, SerializeGivesBackWhatWasRead)
{
    for (const char* file : {"statistics-v103.dat", "statistics-v102.dat"}) {
        const Bytes original = fixture(file);
        EXPECT_EQ(original, bytesOf(parse(original)->serialize())) << file;
    }
    // A version-101 file gains its second day code, as read (0).
    const Bytes v101 = fixture("statistics-v101.dat");
    Bytes expected = v101;
    // The second day code is appended as four zero bytes at the end of the file.
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(expected, bytesOf(parse(v101)->serialize()));
}

TEST(StatisticsFile, OldLayoutIsWrittenInTheCountedLayout)
{
    auto old = parse(fixture("statistics-v100.dat"));
    ASSERT_NE(nullptr, old);
    const Data written = old->serialize();
    auto again = StatisticsSnapshot::parse(written.getBytes(), written.getSize());
    ASSERT_NE(nullptr, again);
    // An old file is re-written in the current version; parsing it again and serializing once more
    // gives the same bytes.
    EXPECT_EQ(StatisticsSnapshot::kVersionCurrent, again->version());
    EXPECT_EQ(6u, again->packCount);
    EXPECT_EQ(bytesOf(old->relaxBlocks[3]), bytesOf(again->relaxBlocks[3]));
    EXPECT_EQ(bytesOf(old->statisticsBlock), bytesOf(again->statisticsBlock));
    EXPECT_EQ(bytesOf(written), bytesOf(again->serialize()));
}

TEST(StatisticsFile, MalformedFilesAreRefused)
{
    const Bytes good = fixture("statistics-v103.dat");
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // Each case overwrites one int32 of a good copy. The pack count case with 21 shows that more
    // than 20 packs are refused.
    const Case cases[] = {
        {"wrong magic", 0, 0x4D56505F},  // "_PVM" shifted: the first byte is no longer '_'
        {"relax length 0", kFirstRelaxLengthOffset, 0},
        {"negative relax length", kFirstRelaxLengthOffset, -8},
        {"relax length past the end", kFirstRelaxLengthOffset, 1 << 30},
        {"negative pack count", kPackCountOffset, -1},
        {"more packs than a snapshot holds", kPackCountOffset, 21},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        putInt32(bad, c.offset, c.value);
        if (c.offset == 0) {
            bad[0] = 'x';
        }
        EXPECT_EQ(nullptr, parse(bad)) << c.what;
    }
    // A zero-length daily block makes the file invalid too.
    auto snapshot = parse(good);
    // An empty daily block is serialized with a zero length, which the next parse refuses.
    snapshot->dailyBlocks[0].clear();
    const Data written = snapshot->serialize();
    EXPECT_EQ(nullptr, StatisticsSnapshot::parse(written.getBytes(), written.getSize()));
    // A null pointer and a zero size are both refused.
    EXPECT_EQ(nullptr, StatisticsSnapshot::parse(nullptr, 10));
    EXPECT_EQ(nullptr, StatisticsSnapshot::parse(good.data(), 0));
}

TEST(StatisticsFile, EveryTruncationIsReadSafely)
{
    const Bytes good = fixture("statistics-v103.dat");
    // Packs and counters must be whole; a file may end right after the counters, or anywhere
    // in the retention values once the daily block is whole.
    size_t countersEnd = 28 + 4 + 4 + 216;
    // For the fixture, 28 + 4 + 4 + 216 = 252 bytes, plus four packs at 2 × (4 + 160) = 328 each,
    // plus 168 and 88 for the last two packs. That makes countersEnd 1820, dailyEnd 1876 and a
    // file size of 1900.
    for (int puzzles : kPuzzles) {
        countersEnd += 2 * (4 + 4 * static_cast<size_t>(puzzles));
    }
    // The daily part is a count, a block length and twelve int32s.
    const size_t dailyEnd = countersEnd + 4 + 4 + 12 * 4;
    ASSERT_EQ(good.size(), dailyEnd + 24);
    for (size_t size = 0; size < good.size(); ++size) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(size));
        auto snapshot = parse(cut);
        // A cut is accepted only exactly at the end of the counters, or anywhere from the end of
        // the daily block on, so that part of the retention values may be missing.
        const bool valid = size == countersEnd || size >= dailyEnd;
        EXPECT_EQ(valid, snapshot != nullptr) << size;
    }
}

TEST(StatisticsFile, RecordBlocksKeepTheBetterRecord)
{
    struct Case {
        Data a, b;
        std::vector<int32_t> merged;
    };
    // 0 means unsolved and otherwise the smaller record wins. The result is as long as the longer
    // side: {5,0,9} with {7,4,0,3} gives min 5, nonzero 4, 9, and then 3 from the longer side.
    const Case cases[] = {
        {ints({5, 0, 9}), ints({7, 4, 0, 3}), {5, 4, 9, 3}},
        {ints({7, 4, 0, 3}), ints({5, 0, 9}), {5, 4, 9, 3}},
        {ints({0, 0}), ints({0, 12}), {0, 12}},
        {Data(), ints({1, 2}), {1, 2}},
        {ints({1, 2}), Data(), {1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.merged, intsOf(StatisticsSnapshot::mergeRecordBlocks(c.a, c.b)));
    }
}

TEST(StatisticsFile, CountersKeepTheLargerValue)
{
    Data a = doubles({1, 2, 3, 100});
    Data b = doubles({4, 1, 3, 250, 9});
    const Data merged = StatisticsSnapshot::mergeStatisticsBlocks(a, b);
    // The merged block takes the longer side's length, 5 doubles or 40 bytes, and keeps the larger
    // value in each slot.
    ASSERT_EQ(40, merged.getSize());
    const double expected[] = {4, 2, 3, 250, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], doubleAt(merged, i)) << i;
    }
}

// The streaks fall when a result ends them: the side merged into (the newer one) keeps its
// own, in the snapshot merge and in the merge of two stored files alike, while the other
// counters still take the larger value.
TEST(StatisticsFile, StreaksAreNeverRaisedByAnOlderSide)
{
    // Ordinary counters at slots 19 and 18 take the larger value, whereas the streak slots 20 to
    // 22 keep the newer side's values.
    constexpr int kMoves = 19;
    constexpr int kMasters = 18;
    const int streaks[] = {20, 21, 22};
    auto newer = parse(fixture("statistics-v103.dat"));
    auto older = parse(fixture("statistics-v103.dat"));
    ASSERT_TRUE(newer && older);
    // Rewrites one 8-byte slot by copying the whole block, changing it and storing it back.
    auto set = [](StatisticsSnapshot& s, int slot, double value) {
        Bytes block = bytesOf(s.statisticsBlock);
        std::memcpy(block.data() + 8 * slot, &value, 8);
        s.statisticsBlock = dataOf(block);
    };
    // The older side: a streak of 2 three-star results, 1 two-star and 3 one-star ones; the
    // newer: a result in between ended the first and the third.
    const double olderStreaks[] = {2, 1, 3};
    const double newerStreaks[] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        set(*older, streaks[i], olderStreaks[i]);
        set(*newer, streaks[i], newerStreaks[i]);
    }
    set(*older, kMoves, 500);
    set(*newer, kMoves, 80);
    set(*older, kMasters, 3);
    set(*newer, kMasters, 4);

    // Serialized before merge changes newer, so mergeFiles sees both sides unmerged. The newer
    // file goes first.
    const Data newerFile = newer->serialize();
    const Data olderFile = older->serialize();
    newer->merge(*older);
    const Data conflictFile = StatisticsSnapshot::mergeFiles(newerFile, olderFile);
    auto conflict = StatisticsSnapshot::parse(conflictFile.getBytes(), conflictFile.getSize());
    ASSERT_NE(nullptr, conflict);
    for (const StatisticsSnapshot* merged : {newer.get(), conflict.get()}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(newerStreaks[i], doubleAt(merged->statisticsBlock, streaks[i])) << i;
        }
        EXPECT_EQ(500, doubleAt(merged->statisticsBlock, kMoves));
        EXPECT_EQ(4, doubleAt(merged->statisticsBlock, kMasters));
    }
}

TEST(StatisticsFile, SnapshotMergeFollowsTheCounts)
{
    auto current = parse(fixture("statistics-v103.dat"));
    auto older = parse(fixture("statistics-v100.dat"));
    auto other = parse(fixture("statistics-v103.dat"));
    ASSERT_TRUE(current && older && other);

    // The other side has a better record, a counter raised, a later day and an extra pack.
    other->relaxBlocks[0] = ints({2});
    // Seven packs against six: the merge grows the pack count and copies the extra pack across.
    other->packCount = 7;
    other->relaxBlocks[6] = ints({9, 9});
    other->challengeBlocks[6] = ints({8, 8});
    other->dayNumber = 2800;
    other->rewardIndex = 1;
    other->dayCode1 = 124200;
    current->merge(*other);
    EXPECT_EQ(7u, current->packCount);
    EXPECT_EQ(2, intsOf(current->relaxBlocks[0])[0]);
    // The merged block stays 160 bytes because the record merge keeps the longer side's length.
    EXPECT_EQ(40 * 4, current->relaxBlocks[0].getSize());
    EXPECT_EQ((std::vector<int32_t>{9, 9}), intsOf(current->relaxBlocks[6]));
    EXPECT_EQ(2800, current->dayNumber);
    // The other side's larger day number brings its day number and first day code, but not its
    // reward index.
    EXPECT_EQ(3, current->rewardIndex);  // stays this side's
    EXPECT_EQ(124200, current->dayCode1);

    // Nine or more packs on either side leave the packs alone.
    auto crowded = parse(fixture("statistics-v103.dat"));
    // Nine packs on the other side make the merge skip every pack, so the count stays 6 and the
    // worse record 5 stays.
    crowded->packCount = 9;
    crowded->relaxBlocks[0] = ints({1});
    auto before = parse(fixture("statistics-v103.dat"));
    before->merge(*crowded);
    EXPECT_EQ(6u, before->packCount);
    EXPECT_EQ(5, intsOf(before->relaxBlocks[0])[0]);

    // An invalid side changes nothing.
    StatisticsSnapshot empty;
    const Bytes untouched = bytesOf(older->serialize());
    older->merge(empty);
    EXPECT_EQ(untouched, bytesOf(older->serialize()));
}

TEST(StatisticsFile, ConflictMergeOfTwoFiles)
{
    const Data current = dataOf(fixture("statistics-v103.dat"));
    const Data old = dataOf(fixture("statistics-v100.dat"));
    // Merging a version-103 and a version-100 file yields the conflict-merge version, with the
    // counters and daily data of the first file.
    const Data merged = StatisticsSnapshot::mergeFiles(current, old);
    auto snapshot = StatisticsSnapshot::parse(merged.getBytes(), merged.getSize());
    ASSERT_NE(nullptr, snapshot);
    EXPECT_EQ(StatisticsSnapshot::kVersionConflictMerge, snapshot->version());
    EXPECT_EQ(6u, snapshot->packCount);
    EXPECT_EQ(1u, snapshot->dailyCount);
    EXPECT_EQ(216, snapshot->statisticsBlock.getSize());
    EXPECT_EQ(2700, snapshot->dayNumber);
    EXPECT_EQ(124121, snapshot->dayCode2);
    // Both have the same records, so the merge keeps them.
    auto original = parse(fixture("statistics-v103.dat"));
    EXPECT_EQ(bytesOf(original->relaxBlocks[2]), bytesOf(snapshot->relaxBlocks[2]));

    // An empty side returns the other file unchanged.
    EXPECT_EQ(bytesOf(current), bytesOf(StatisticsSnapshot::mergeFiles(current, Data())));
    EXPECT_EQ(bytesOf(old), bytesOf(StatisticsSnapshot::mergeFiles(Data(), old)));
}

TEST(StatisticsFile, ConflictMergeKeepsCurrentOnBadInput)
{
    const Bytes good = fixture("statistics-v103.dat");
    const Data current = dataOf(good);
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // The first challenge length sits after the first relax block (40 records).
    const size_t firstChallengeLength = kFirstRelaxLengthOffset + 4 + 40 * 4;
    const Case cases[] = {
        {"relax and challenge lengths differ", firstChallengeLength, 39 * 4},
        {"block past the end", kFirstRelaxLengthOffset, 1 << 30},
        {"negative length", kFirstRelaxLengthOffset, -4},
        {"negative pack count", kPackCountOffset, -3},
        {"nine packs", kPackCountOffset, 9},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        putInt32(bad, c.offset, c.value);
        // With a bad second file the current file comes back byte for byte.
        EXPECT_EQ(good, bytesOf(StatisticsSnapshot::mergeFiles(current, dataOf(bad)))) << c.what;
    }
    Bytes noMagic = good;
    noMagic[1] = 'X';
    EXPECT_EQ(good, bytesOf(StatisticsSnapshot::mergeFiles(current, dataOf(noMagic))));
    // Only 20 bytes, shorter than the 28-byte header area.
    Bytes headerOnly(good.begin(), good.begin() + 20);
    EXPECT_EQ(good, bytesOf(StatisticsSnapshot::mergeFiles(current, dataOf(headerOnly))));
}

TEST(StatisticsFile, TimeTextIsNineteenCharacters)
{
    // The time is formatted in the local zone, so the zone is fixed to UTC for a fixed expected
    // text.
    setenv("TZ", "UTC", 1);
    tzset();
    char text[StatisticsSnapshot::kTimeTextSize];
    StatisticsSnapshot::formatTimeText(1714552215, text);
    // Exactly kTimeTextSize characters are compared, so no terminating NUL is expected.
    EXPECT_EQ("2024-05-01 08:30:15", std::string(text, sizeof text));
    StatisticsSnapshot snapshot;
    // Seconds 0 give the epoch text after the "_PVMS" magic.
    snapshot.setHeader(103, 0);
    EXPECT_EQ("_PVMS1970-01-01 00:00:00",
              std::string(reinterpret_cast<const char*>(snapshot.header()), 24));
    unsetenv("TZ");
    tzset();
}

TEST(ByteReader, NeverReadsPastTheEnd)
{
    const unsigned char bytes[] = {1, 0, 0, 0, 2, 0, 0};
    // Creating a reader from zero bytes or a null pointer gives null.
    auto reader = ByteReader::create(bytes, sizeof bytes);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(nullptr, ByteReader::create(bytes, 0));
    EXPECT_EQ(nullptr, ByteReader::create(nullptr, 4));
    EXPECT_EQ(1, reader->readInt32());
    // A read that does not fit returns 0 and consumes nothing, as the three remaining bytes show.
    EXPECT_EQ(0, reader->readInt32());  // three bytes left
    EXPECT_EQ(3, reader->remaining());
    EXPECT_EQ(0, reader->readInt64());
    EXPECT_TRUE(reader->readData(4).isNull());
    // A negative count is never available, and readData with one gives empty data.
    EXPECT_FALSE(reader->hasBytes(-1));
    EXPECT_FALSE(reader->readData(-5).getSize());
    EXPECT_EQ(3, reader->readData(3).getSize());
    EXPECT_EQ(0, reader->remaining());
}

// Streaks fall as well as rise: the three come together, with their stamp, from the side that
// changed them last, by the stamp beside them. A stored file that an older writer left without
// one is ranked by the time it was written, but that time is no stamp to pass on; a side
// written with no history ranks below every stamp and is never dated.
TEST(StatisticsFile, StreaksComeFromTheSideThatChangedThemLast)
{
    // The fixture's header time, 2024-05-01 08:30:15, read in UTC.
    const char* zone = std::getenv("TZ");
    // The zone is saved to be restored at the end, because this test changes it.
    const std::string savedZone = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // The fixture's header time in milliseconds, the unit of the stamp slot.
    constexpr double kWritten = 1714552215.0 * 1000;
    constexpr double kNone = Statistics::kNoStreakHistory;
    // The stamp slot sits beside the streaks. A stamp of 0 means unstamped, so the header time
    // stands in for it when ranking.
    constexpr int kStamp = 3;
    const int streaks[] = {20, 21, 22};
    const double streaksA[] = {0, 2, 0};
    const double streaksB[] = {2, 0, 1};
    struct Case {
        const char* name;
        double stampA, stampB;
        int64_t headerA;  // seconds of a's header; 0: as the fixture
        bool fromB;
        double stamp;  // of the merged streaks
    };
    // If b is unstamped and written after a's stamp, b wins, yet the merged stamp becomes kNone
    // because a header time is never passed on. No history, kNone, ranks below everything,
    // including a later header. Ties go to the side merged into.
    const Case cases[] = {
        {"a changed them last", 2e12, 1e12, 0, false, 2e12},
        {"b changed them last", 1e12, 2e12, 0, true, 2e12},
        {"a has no history: a file restored on a new machine", kNone, kWritten + 1000, 0, true,
         kWritten + 1000},
        {"equal stamps: the side merged into", 1e12, 1e12, 0, false, 1e12},
        {"b unstamped, dated by its header, after a", kWritten - 1000, 0, 0, true, kNone},
        {"b unstamped, dated by its header, before a", kWritten + 1000, 0, 0, false,
         kWritten + 1000},
        {"both unstamped: the later header", 0, 0, 1714552215 - 60, true, kNone},
        {"b from a fresh machine: no history, whatever its header says", kWritten - 1000, kNone, 0,
         false, kWritten - 1000},
        {"neither has history: the side merged into", kNone, kNone, 0, false, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = parse(fixture("statistics-v103.dat"));
        auto b = parse(fixture("statistics-v103.dat"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(1714552215, b->headerSeconds());
        // A headerA of 0 keeps the fixture's header. Otherwise a is re-dated, 60 seconds earlier
        // in the case that uses it.
        if (c.headerA != 0) {
            a->setHeader(StatisticsSnapshot::kVersionCurrent, c.headerA);
        }
        auto set = [](StatisticsSnapshot& s, int slot, double value) {
            Bytes block = bytesOf(s.statisticsBlock);
            std::memcpy(block.data() + 8 * slot, &value, 8);
            s.statisticsBlock = dataOf(block);
        };
        for (int i = 0; i < 3; ++i) {
            set(*a, streaks[i], streaksA[i]);
            set(*b, streaks[i], streaksB[i]);
        }
        set(*a, kStamp, c.stampA);
        set(*b, kStamp, c.stampB);
        // Serialized before merge changes a, so that the file merge starts from the same two
        // sides.
        const Data fileA = a->serialize();
        const Data fileB = b->serialize();

        // The game's state (a) merging a stored file (b), and the merge of two stored
        // versions in conflict: both date streaks an older writer left unstamped by the header.
        a->merge(*b);
        const Data conflictFile = StatisticsSnapshot::mergeFiles(fileA, fileB);
        auto conflict = StatisticsSnapshot::parse(conflictFile.getBytes(), conflictFile.getSize());
        ASSERT_NE(nullptr, conflict);
        const StatisticsSnapshot* results[] = {a.get(), conflict.get()};
        for (int path = 0; path < 2; ++path) {
            SCOPED_TRACE(path == 0 ? "the game's state merging a file" : "two files in conflict");
            const StatisticsSnapshot* merged = results[path];
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(c.fromB ? streaksB[i] : streaksA[i],
                          doubleAt(merged->statisticsBlock, streaks[i]))
                    << i;
            }
            EXPECT_EQ(c.stamp, doubleAt(merged->statisticsBlock, kStamp));
        }
    }
    // A header without a time dates nothing: a side with no history keeps its own streaks.
    Bytes untimed = fixture("statistics-v103.dat");
    std::memset(untimed.data() + StatisticsSnapshot::kMagicSize, 0,
                StatisticsSnapshot::kTimeTextSize);
    auto undated = parse(untimed);
    auto game = parse(fixture("statistics-v103.dat"));
    ASSERT_TRUE(undated && game);
    Bytes block = bytesOf(game->statisticsBlock);
    // The game's side is marked as having no history. The undated side's stamp slot is left as the
    // fixture has it, and its zeroed time text gives no header date.
    std::memcpy(block.data() + 8 * kStamp, &kNone, 8);
    std::memcpy(block.data() + 8 * streaks[0], &streaksA[0], 8);
    game->statisticsBlock = dataOf(block);
    Bytes other = bytesOf(undated->statisticsBlock);
    std::memcpy(other.data() + 8 * streaks[0], &streaksB[0], 8);
    undated->statisticsBlock = dataOf(other);
    game->merge(*undated);
    EXPECT_EQ(streaksA[0], doubleAt(game->statisticsBlock, streaks[0]));
    EXPECT_EQ(kNone, doubleAt(game->statisticsBlock, kStamp));
    // Puts back the zone that was in force before the test, or removes TZ if there was none.
    if (savedZone.empty()) {
        unsetenv("TZ");
    } else {
        setenv("TZ", savedZone.c_str(), 1);
    }
    tzset();
}
