#pragma once

#include "engine/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <vector>

// Reads little-endian values from a byte buffer it does not own; no read ever goes past size.
class ByteReader {
public:
    // Null for absent bytes or a size of 0 or less.
    static std::unique_ptr<ByteReader> create(const unsigned char* bytes, int64_t size);

    // 0 without advancing when fewer than 4 (8) bytes remain.
    int32_t readInt32();
    int64_t readInt64();
    // Empty and not advancing when fewer than n bytes remain (or n is not positive).
    engine::Data readData(int64_t n);
    bool hasBytes(int64_t n) const;
    bool readRaw(void* destination, int64_t n);
    int64_t remaining() const;
    int64_t position() const { return position_; }
    // Moves to an absolute position within the buffer; false (unmoved) outside it.
    bool seek(int64_t position);

private:
    ByteReader(const unsigned char* bytes, int64_t size) : data_(bytes), size_(size) {}

    const unsigned char* data_;  // weak: the caller's buffer outlives the reader
    int64_t size_;
    int64_t position_ = 0;
};

// Appends little-endian values to a growing buffer.
class ByteWriter {
public:
    void appendRaw(const void* bytes, size_t n);
    void appendInt32(int32_t value);
    void appendInt64(int64_t value);
    // The block's length as an int32, then its bytes.
    void appendBlock(const engine::Data& block);
    engine::Data toData() const;
    size_t size() const { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
};

// The binary snapshot of the player's progress that travels in "statistics.dat": every
// puzzle's best move count per mode, the statistics counters, the daily records and the
// retention values. Both sides of a merge keep what they have: the smaller non-zero record,
// the larger counter; the streaks, which can fall, come from the side that changed them last.
class StatisticsSnapshot {
public:
    static constexpr int kHeaderSize = 28;
    static constexpr int kMagicSize = 5;
    static constexpr int kTimeTextSize = 19;
    static constexpr int kVersionOffset = kMagicSize + kTimeTextSize;
    // Versions: the current writer, the conflict merge and its predecessor, older files.
    static constexpr int32_t kVersionCurrent = 103;
    static constexpr int32_t kVersionConflictMerge = 102;
    static constexpr int32_t kVersionWithoutSecondDayCode = 101;
    static constexpr int32_t kVersionWithoutCounts = 100;
    // Packs of a file of version 100 or below, which carries no count.
    static constexpr int32_t kOldPackCount = 6;
    static constexpr int32_t kOldDailyCount = 1;
    // A snapshot holds at most this many packs and daily packs.
    static constexpr int32_t kMaxPacks = 20;
    // From this many packs (or daily packs) on, a merge leaves that part alone.
    static constexpr int32_t kMergeLimit = 9;
    // The counters block of a file of version 100 or below, for the conflict merge.
    static constexpr int32_t kOldStatisticsBlockSize = 216;
    // strftime form of the time text: 19 characters in every locale.
    static constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
    static const char kMagic[kMagicSize + 1];

    StatisticsSnapshot();

    // A new snapshot read from the bytes; null unless they are a valid snapshot.
    static std::unique_ptr<StatisticsSnapshot> parse(const unsigned char* bytes, int64_t length);
    // A snapshot of the game's current state.
    static std::unique_ptr<StatisticsSnapshot> createFromGame();

    bool read(const unsigned char* bytes, int64_t length);
    bool isValid() const { return valid_; }
    engine::Data serialize() const;

    void fillFromGame();
    // Merges the other snapshot into this one; nothing unless both are valid.
    void merge(const StatisticsSnapshot& other);
    // Writes the snapshot into the game's packs, counters and retention state.
    void apply() const;

    void clear();
    void copyFrom(const StatisticsSnapshot& other);

    // The version-102 merge of two stored files, byte by byte, used when document versions
    // conflict. Absent current gives other and the reverse; any structural fault gives current.
    static engine::Data mergeFiles(const engine::Data& current, const engine::Data& other);

    // The merge of two record blocks (int32 per puzzle, 0 unsolved) and of two counter blocks.
    // Counters keep the larger value, except the three streaks (3-, 2- and 1-star results in
    // a row): they fall as well as rise, so they come together, with their stamp, from the
    // side whose streaks stamp is later, and from a when the stamps are equal: the caller
    // passes the side it holds for newer as a. Streaks that an older writer left without a
    // stamp (its slot 0) are as old as their file: writtenA and writtenB are the seconds of
    // the header each block comes with (0 for none), which date them for this comparison only;
    // taken, they carry no stamp on. The game's own blocks always hold a stamp or no history,
    // so the time of their header dates nothing.
    static engine::Data mergeRecordBlocks(const engine::Data& a, const engine::Data& b);
    static engine::Data mergeStatisticsBlocks(const engine::Data& a, const engine::Data& b,
                                              int64_t writtenA = 0, int64_t writtenB = 0);

    // The streaks stamp of a counters block; 0 when the block has none.
    static double streaksStamp(const engine::Data& counters);
    // The header's time of writing, local time as written; 0 when it has none.
    int64_t headerSeconds() const;
    static int64_t parseTimeText(const unsigned char text[kTimeTextSize]);
    // The local time as the header's 19 characters.
    static void formatTimeText(int64_t seconds, char out[kTimeTextSize]);

    int32_t version() const;
    void setHeader(int32_t version, int64_t seconds);
    const unsigned char* header() const { return header_; }

    // Fields, public as the plain record they are.
    uint32_t packCount = 0;
    engine::Data relaxBlocks[kMaxPacks];
    engine::Data challengeBlocks[kMaxPacks];
    engine::Data statisticsBlock;
    uint32_t dailyCount = 0;
    engine::Data dailyBlocks[kMaxPacks];
    int32_t dayNumber = 0;
    int32_t rewardIndex = 0;
    int32_t dayCode1 = 0;
    int32_t dayCode2 = 0;
    int64_t lastTime = 0;

private:
    unsigned char header_[kHeaderSize];
    bool valid_ = false;
};
