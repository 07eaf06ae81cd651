/*
 * Reads, writes and merges the binary statistics file: a header with a tag, a time text and a
 * version, then relax and challenge record blocks per pack, the counters block, daily record
 * blocks and a tail of day fields. ByteReader walks a buffer with bounds-checked little-endian
 * reads that give 0 or empty data past the end, and ByteWriter appends the same encodings.
 * StatisticsSnapshot parses a whole file into its blocks, writes it back in the counted layout and
 * merges another snapshot into itself. mergeFiles instead merges two stored files block by block
 * through two MergeSide walkers, returning the current file unchanged on anything it cannot read.
 * In both merges a record keeps the smaller nonzero value, a counter the larger, and the three
 * streaks come from the side that changed them later.
 */
#include "game/data/StatisticsFile.h"

#include "game/data/LittleEndian.h"
#include "game/data/Statistics.h"

#include <algorithm>
#include <cstring>
#include <ctime>

using engine::Data;

namespace {

// Each record is one int32 per puzzle; each counter one double.
constexpr int64_t kRecordSize = 4;
constexpr int64_t kCounterSize = 8;

using littleendian::loadDouble;
using littleendian::loadInt32;
using littleendian::storeDouble;
using littleendian::storeInt32;

// Wraps Data::copy so callers get a filled Data in one expression.
Data copyOf(const unsigned char* bytes, int64_t size)
{
    Data data;
    data.copy(bytes, size);
    return data;
}

// A length-prefixed block whose length is positive and whose bytes are all there.
bool readBlock(ByteReader& reader, Data* out)
{
    if (!reader.hasBytes(4)) {
        return false;
    }
    const int32_t length = reader.readInt32();
    // Unlike MergeSide::readBlock, a zero length is refused here, so a parsed file needs a
    // nonempty block for every record it counts.
    if (length <= 0 || !reader.hasBytes(length)) {
        return false;
    }
    *out = reader.readData(length);
    return true;
}

// A count of packs: present, not negative, within what a snapshot holds.
bool readCount(ByteReader& reader, uint32_t* out)
{
    if (!reader.hasBytes(4)) {
        return false;
    }
    const int32_t count = reader.readInt32();
    // The upper bound keeps every later index into the kMaxPacks-long block arrays in range.
    if (count < 0 || count > StatisticsSnapshot::kMaxPacks) {
        return false;
    }
    *out = static_cast<uint32_t>(count);
    return true;
}

bool hasMagic(const Data& data)
{
    // Data shorter than the tag fails here rather than being compared past its end.
    return data.getSize() >= StatisticsSnapshot::kMagicSize &&
           std::memcmp(data.getBytes(), StatisticsSnapshot::kMagic,
                       StatisticsSnapshot::kMagicSize) == 0;
}

// One side of the byte-level conflict merge: walks a stored file and refuses anything that
// would point outside it.
class MergeSide {
public:
    explicit MergeSide(const Data& data)
        : reader_(ByteReader::create(data.getBytes(), data.getSize()))
    {
    }

    bool start()
    {
        // Reads continue from just past the version field, where readPartCount takes up the body;
        // a null reader, from empty data, fails here.
        if (reader_ == nullptr || !reader_->seek(StatisticsSnapshot::kVersionOffset)) {
            return false;
        }
        if (!reader_->hasBytes(4)) {
            return false;
        }
        version_ = reader_->readInt32();
        return true;
    }

    // Versions up to kVersionWithoutCounts use the old layout: fixed counts, and counters running
    // to the end of the file.
    bool isOld() const { return version_ <= StatisticsSnapshot::kVersionWithoutCounts; }
    int32_t version() const { return version_; }

    // The count of the next part; an old file has its fixed count; an ended file counts 0.
    bool readPartCount(int32_t oldCount, int32_t* count)
    {
        if (isOld()) {
            *count = oldCount;
            return true;
        }
        *count = reader_->readInt32();
        // An ended file reads 0 from readInt32 and so counts no parts; only a negative count
        // fails.
        return *count >= 0;
    }

    // A block of the next pack: length 0 when this side lacks the pack or has ended.
    bool readBlock(bool present, Data* block)
    {
        block->clear();
        // Consumes nothing for an absent pack or an ended file, so the position stays where the
        // next part begins.
        if (!present || reader_->remaining() == 0) {
            return true;
        }
        if (!reader_->hasBytes(4)) {
            return false;
        }
        const int32_t length = reader_->readInt32();
        // Zero gives an empty block; a negative length or one past the end fails the whole merge.
        if (length < 0 || !reader_->hasBytes(length)) {
            return false;
        }
        *block = reader_->readData(length);
        return true;
    }

    bool readStatistics(Data* block)
    {
        int64_t length = 0;
        if (isOld()) {
            // The counters run to the end of an old file.
            length = reader_->remaining();
        } else {
            if (!reader_->hasBytes(4)) {
                return false;
            }
            length = reader_->readInt32();
        }
        if (length < 0 || !reader_->hasBytes(length)) {
            return false;
        }
        block->clear();
        // A zero length leaves the block cleared rather than reading no bytes.
        if (length > 0) {
            *block = reader_->readData(length);
        }
        return true;
    }

    // 0 when the file has ended.
    int32_t readInt32() { return reader_->readInt32(); }
    int64_t readInt64() { return reader_->readInt64(); }

private:
    std::unique_ptr<ByteReader> reader_;
    int32_t version_ = 0;
};

// How late the block's streaks changed, for a merge: their stamp; when an older writer left
// the slot 0, the time their file was written (when known); otherwise 0, below every stamp.
double streaksAge(const Data& counters, int64_t written)
{
    const double stamp = StatisticsSnapshot::streaksStamp(counters);
    constexpr int64_t offset = Statistics::kStreaksStampSlot * kCounterSize;
    // A valid stamp is returned as is; so is 0 when no write time is known or the block is too
    // short to hold the slot.
    if (stamp > 0 || written <= 0 || counters.getSize() < offset + kCounterSize) {
        return stamp;
    }
    // Only an exact 0, what older writers leave, is dated by the file; kNoStreakHistory or a
    // damaged value gives 0. A file written at 1000 s, for instance, gives 1,000,000 ms.
    return loadDouble(counters.getBytes() + offset) == 0 ? static_cast<double>(written) * 1000.0
                                                         : 0;
}

// Whether none of the block's streaks holds a count.
bool streaksAreEmpty(const Data& counters)
{
    for (int slot = Statistics::kFirstStreakSlot; slot <= Statistics::kLastStreakSlot; ++slot) {
        const int64_t offset = slot * kCounterSize;
        // Slots past the block's end count as empty, so a short block may hold no streaks at all.
        if (counters.getSize() >= offset + kCounterSize &&
            loadDouble(counters.getBytes() + offset) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- ByteReader ---

std::unique_ptr<ByteReader> ByteReader::create(const unsigned char* bytes, int64_t size)
{
    if (bytes == nullptr || size <= 0) {
        return nullptr;
    }
    return std::unique_ptr<ByteReader>(new ByteReader(bytes, size));
}

bool ByteReader::hasBytes(int64_t n) const
{
    // Written as n <= size_ - position_ so that a large n cannot overflow position_ + n.
    return n >= 0 && position_ <= size_ && n <= size_ - position_;
}

int64_t ByteReader::remaining() const
{
    // Never negative, even if position_ were past size_.
    return position_ < size_ ? size_ - position_ : 0;
}

bool ByteReader::seek(int64_t position)
{
    // Seeking to size_ itself is allowed and leaves nothing to read.
    if (position < 0 || position > size_) {
        return false;
    }
    position_ = position;
    return true;
}

int32_t ByteReader::readInt32()
{
    // Past the end it returns 0 without moving, which the format's readers take for a missing
    // count or field.
    if (!hasBytes(4)) {
        return 0;
    }
    const int32_t value = loadInt32(data_ + position_);
    position_ += 4;
    return value;
}

int64_t ByteReader::readInt64()
{
    if (!hasBytes(8)) {
        return 0;
    }
    // Low word first, matching ByteWriter::appendInt64; each half is widened unsigned so the low
    // word's sign does not spread into the high bits.
    const auto low = static_cast<uint32_t>(loadInt32(data_ + position_));
    const auto high = static_cast<uint32_t>(loadInt32(data_ + position_ + 4));
    position_ += 8;
    return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

Data ByteReader::readData(int64_t n)
{
    // Zero, negative or overlong requests return empty Data and leave the position as it was.
    if (n <= 0 || !hasBytes(n)) {
        return Data();
    }
    Data data = copyOf(data_ + position_, n);
    position_ += n;
    return data;
}

bool ByteReader::readRaw(void* destination, int64_t n)
{
    // An n of 0 succeeds without copying.
    if (n < 0 || !hasBytes(n)) {
        return false;
    }
    std::memcpy(destination, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return true;
}

// --- ByteWriter ---

void ByteWriter::appendRaw(const void* bytes, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    bytes_.insert(bytes_.end(), p, p + n);
}

void ByteWriter::appendInt32(int32_t value)
{
    unsigned char b[4];
    storeInt32(b, value);
    appendRaw(b, sizeof b);
}

void ByteWriter::appendInt64(int64_t value)
{
    const auto v = static_cast<uint64_t>(value);
    // Low 32 bits, then high 32 bits, each as a little-endian int32.
    appendInt32(static_cast<int32_t>(static_cast<uint32_t>(v)));
    appendInt32(static_cast<int32_t>(static_cast<uint32_t>(v >> 32)));
}

void ByteWriter::appendBlock(const Data& block)
{
    // The prefix is the size cast to int32, and only non-null blocks add bytes after it.
    appendInt32(static_cast<int32_t>(block.getSize()));
    if (!block.isNull()) {
        appendRaw(block.getBytes(), static_cast<size_t>(block.getSize()));
    }
}

Data ByteWriter::toData() const
{
    return copyOf(bytes_.data(), static_cast<int64_t>(bytes_.size()));
}

// --- StatisticsSnapshot ---

const char StatisticsSnapshot::kMagic[kMagicSize + 1] = "_PVMS";

StatisticsSnapshot::StatisticsSnapshot()
{
    // A fresh snapshot has an all-zero header until setHeader or read fills it.
    std::memset(header_, 0, sizeof header_);
}

std::unique_ptr<StatisticsSnapshot> StatisticsSnapshot::parse(const unsigned char* bytes,
                                                              int64_t length)
{
    auto snapshot = std::make_unique<StatisticsSnapshot>();
    // A file that fails to read gives null, never a half-read snapshot.
    if (!snapshot->read(bytes, length)) {
        return nullptr;
    }
    return snapshot;
}

int32_t StatisticsSnapshot::version() const
{
    return loadInt32(header_ + kVersionOffset);
}

void StatisticsSnapshot::formatTimeText(int64_t seconds, char out[kTimeTextSize])
{
    // The output is zero-filled first, so a failed conversion or a short text leaves zeros, and no
    // terminator is added within kTimeTextSize.
    std::memset(out, 0, kTimeTextSize);
    const auto t = static_cast<time_t>(seconds);
    std::tm local{};
    // localtime_r is the POSIX thread-safe conversion; a time it cannot convert leaves the text
    // all zero.
    if (localtime_r(&t, &local) == nullptr) {
        return;
    }
    char text[32];
    const size_t n = std::strftime(text, sizeof text, kTimeFormat, &local);
    // Years past 9999 would widen the text; the header keeps 19 characters whatever happens.
    std::memcpy(out, text, std::min<size_t>(n, kTimeTextSize));
}

void StatisticsSnapshot::setHeader(int32_t version, int64_t seconds)
{
    // The header is the tag, then the local time text of seconds, then the version at
    // kVersionOffset.
    std::memcpy(header_, kMagic, kMagicSize);
    formatTimeText(seconds, reinterpret_cast<char*>(header_ + kMagicSize));
    storeInt32(header_ + kVersionOffset, version);
}

void StatisticsSnapshot::clear()
{
    for (int i = 0; i < kMaxPacks; ++i) {
        relaxBlocks[i].clear();
        challengeBlocks[i].clear();
        dailyBlocks[i].clear();
    }
    statisticsBlock.clear();
    packCount = 0;
    dailyCount = 0;
    dayNumber = rewardIndex = dayCode1 = dayCode2 = 0;
    lastTime = 0;
    std::memset(header_, 0, sizeof header_);
    valid_ = false;
}

void StatisticsSnapshot::copyFrom(const StatisticsSnapshot& other)
{
    // Self-copy is skipped; Data members are assigned block by block.
    if (&other == this) {
        return;
    }
    std::memcpy(header_, other.header_, sizeof header_);
    for (int i = 0; i < kMaxPacks; ++i) {
        relaxBlocks[i] = other.relaxBlocks[i];
        challengeBlocks[i] = other.challengeBlocks[i];
        dailyBlocks[i] = other.dailyBlocks[i];
    }
    statisticsBlock = other.statisticsBlock;
    packCount = other.packCount;
    dailyCount = other.dailyCount;
    dayNumber = other.dayNumber;
    rewardIndex = other.rewardIndex;
    dayCode1 = other.dayCode1;
    dayCode2 = other.dayCode2;
    lastTime = other.lastTime;
    valid_ = other.valid_;
}

bool StatisticsSnapshot::read(const unsigned char* bytes, int64_t length)
{
    // Clearing first means valid_ stays false on every failing path below, though blocks read
    // before the failure remain filled.
    clear();
    std::unique_ptr<ByteReader> reader = ByteReader::create(bytes, length);
    if (reader == nullptr || !reader->readRaw(header_, kHeaderSize)) {
        // A file shorter than the header leaves the header zeroed rather than half copied.
        std::memset(header_, 0, sizeof header_);
        return false;
    }
    if (std::memcmp(header_, kMagic, kMagicSize) != 0) {
        return false;
    }
    const bool old = version() <= kVersionWithoutCounts;

    // An old file carries no count: it holds kOldPackCount pairs.
    uint32_t packs = kOldPackCount;
    if (!old && !readCount(*reader, &packs)) {
        return false;
    }
    for (uint32_t i = 0; i < packs; ++i) {
        if (!readBlock(*reader, &relaxBlocks[i]) || !readBlock(*reader, &challengeBlocks[i])) {
            return false;
        }
    }
    packCount = packs;

    if (old) {
        // Old files end with the counters block, so everything left is taken; with nothing left
        // the read fails.
        statisticsBlock = reader->readData(reader->remaining());
        if (statisticsBlock.isNull()) {
            return false;
        }
    } else {
        if (!readBlock(*reader, &statisticsBlock)) {
            return false;
        }
        // An ended file has no daily packs.
        uint32_t daily = 0;
        // A file ending right after the counters is accepted with no daily blocks.
        if (reader->remaining() > 0 && !readCount(*reader, &daily)) {
            return false;
        }
        for (uint32_t i = 0; i < daily; ++i) {
            if (!readBlock(*reader, &dailyBlocks[i])) {
                return false;
            }
        }
        dailyCount = daily;
        // These fields use the zero-returning reads, so a file cut short anywhere in them reads
        // the missing ones as 0 and still counts as valid.
        dayNumber = reader->readInt32();
        rewardIndex = reader->readInt32();
        lastTime = reader->readInt64();
        dayCode1 = reader->readInt32();
        dayCode2 = reader->readInt32();
    }
    valid_ = true;
    return true;
}

Data StatisticsSnapshot::serialize() const
{
    ByteWriter writer;
    unsigned char header[kHeaderSize];
    std::memcpy(header, header_, sizeof header);
    // The body is always written in the counted layout; a header that announced the old,
    // uncounted one would make the result unreadable.
    if (version() <= kVersionWithoutCounts) {
        // A snapshot read from an old file keeps its header text but goes out with
        // kVersionCurrent, matching the counted body written below.
        storeInt32(header + kVersionOffset, kVersionCurrent);
    }
    writer.appendRaw(header, sizeof header);
    writer.appendInt32(static_cast<int32_t>(packCount));
    // The loops are capped at kMaxPacks, but the count written above is packCount as it stands.
    for (uint32_t i = 0; i < packCount && i < static_cast<uint32_t>(kMaxPacks); ++i) {
        writer.appendBlock(relaxBlocks[i]);
        writer.appendBlock(challengeBlocks[i]);
    }
    writer.appendBlock(statisticsBlock);
    writer.appendInt32(static_cast<int32_t>(dailyCount));
    for (uint32_t i = 0; i < dailyCount && i < static_cast<uint32_t>(kMaxPacks); ++i) {
        writer.appendBlock(dailyBlocks[i]);
    }
    writer.appendInt32(dayNumber);
    writer.appendInt32(rewardIndex);
    writer.appendInt64(lastTime);
    writer.appendInt32(dayCode1);
    writer.appendInt32(dayCode2);
    return writer.toData();
}

Data StatisticsSnapshot::mergeRecordBlocks(const Data& a, const Data& b)
{
    // A null side gives the other unchanged; with both null, a comes back.
    if (b.isNull()) {
        return a;
    }
    if (a.isNull()) {
        return b;
    }
    const bool aLonger = a.getSize() >= b.getSize();
    // The longer block's copy supplies the result, so puzzles only it holds keep their values;
    // only the shared prefix is merged.
    Data result = aLonger ? a : b;
    const int64_t shared = std::min(a.getSize(), b.getSize()) / kRecordSize;
    for (int64_t i = 0; i < shared; ++i) {
        const int32_t x = loadInt32(a.getBytes() + i * kRecordSize);
        const int32_t y = loadInt32(b.getBytes() + i * kRecordSize);
        int32_t best = 0;
        // Zero counts as no record: 0 and 5 give 5, 3 and 5 give 3.
        if (x == 0) {
            best = y;
        } else if (y == 0) {
            best = x;
        } else {
            best = std::min(x, y);
        }
        storeInt32(result.getBytes() + i * kRecordSize, best);
    }
    return result;
}

Data StatisticsSnapshot::mergeStatisticsBlocks(const Data& a, const Data& b, int64_t writtenA,
                                               int64_t writtenB)
{
    if (b.isNull()) {
        return a;
    }
    if (a.isNull()) {
        return b;
    }
    // Slots only the longer block holds are copied from it untouched.
    Data result = a.getSize() >= b.getSize() ? a : b;
    const double ageA = streaksAge(a, writtenA);
    const double ageB = streaksAge(b, writtenB);
    // With ages 0 and 5000, for instance, b's streaks win; equal ages keep a's.
    bool streaksOfB = ageB > ageA;
    // Example: a holds streaks 0, 0, 0 and b holds 3, 1, 2, neither with an age, so b's are taken;
    // if both hold counts, a keeps its own.
    if (ageA <= 0 && ageB <= 0) {
        // Neither side can say when its streaks changed. Streaks that are all zero (a fresh
        // install's) hold nothing to keep, so they give way to the other side's; otherwise
        // each side keeps its own.
        streaksOfB = streaksAreEmpty(a) && !streaksAreEmpty(b);
    }
    // A date from a file's header only ranks the streaks: it is no stamp of theirs to pass on.
    const double stamp = streaksStamp(streaksOfB ? b : a);
    const int64_t shared = std::min(a.getSize(), b.getSize()) / kCounterSize;
    for (int64_t i = 0; i < shared; ++i) {
        const double x = loadDouble(a.getBytes() + i * kCounterSize);
        const double y = loadDouble(b.getBytes() + i * kCounterSize);
        // Every other counter takes the larger of the two, so a raise on either side survives.
        double merged = x >= y ? x : y;
        if (i >= Statistics::kFirstStreakSlot && i <= Statistics::kLastStreakSlot) {
            merged = streaksOfB ? y : x;
        } else if (i == Statistics::kStreaksStampSlot) {
            // The stamp slot takes the chosen side's own stamp, or kNoStreakHistory when it had
            // none, never a header-derived age.
            merged = stamp > 0 ? stamp : Statistics::kNoStreakHistory;
        }
        storeDouble(result.getBytes() + i * kCounterSize, merged);
    }
    return result;
}

double StatisticsSnapshot::streaksStamp(const Data& counters)
{
    constexpr int64_t offset = Statistics::kStreaksStampSlot * kCounterSize;
    if (counters.isNull() || counters.getSize() < offset + kCounterSize) {
        return 0;
    }
    // No history, an older writer's 0, or damage: no stamp.
    return Statistics::validStamp(loadDouble(counters.getBytes() + offset));
}

int64_t StatisticsSnapshot::headerSeconds() const
{
    return parseTimeText(header_ + kMagicSize);
}

int64_t StatisticsSnapshot::parseTimeText(const unsigned char text[kTimeTextSize])
{
    char copy[kTimeTextSize + 1];
    std::memcpy(copy, text, kTimeTextSize);
    copy[kTimeTextSize] = '\0';
    std::tm local{};
    const char* end = strptime(copy, kTimeFormat, &local);
    // The whole text must match the format; trailing or missing characters give 0.
    if (end == nullptr || *end != '\0') {
        return 0;
    }
    local.tm_isdst = -1;  // whatever the season was when it was written
    // mktime reads the fields as local time, as formatTimeText wrote them; an error (-1) or the
    // epoch itself gives 0.
    const time_t seconds = std::mktime(&local);
    return seconds > 0 ? static_cast<int64_t>(seconds) : 0;
}

void StatisticsSnapshot::merge(const StatisticsSnapshot& other)
{
    // A snapshot that failed to read, on either side, merges nothing.
    if (!valid_ || !other.valid_) {
        return;
    }
    const uint32_t packs = std::max(packCount, other.packCount);
    // At or above kMergeLimit the packs are left as they are, but the counters below are still
    // merged.
    if (packs < static_cast<uint32_t>(kMergeLimit)) {
        for (uint32_t i = 0; i < packs; ++i) {
            // Packs only this side holds stay untouched; packs only other holds are copied in.
            if (i >= other.packCount) {
                continue;
            }
            if (i < packCount) {
                relaxBlocks[i] = mergeRecordBlocks(relaxBlocks[i], other.relaxBlocks[i]);
                challengeBlocks[i] =
                    mergeRecordBlocks(challengeBlocks[i], other.challengeBlocks[i]);
            } else {
                relaxBlocks[i] = other.relaxBlocks[i];
                challengeBlocks[i] = other.challengeBlocks[i];
            }
        }
        packCount = packs;
    }

    // Header times date streaks an older writer left unstamped.
    statisticsBlock = mergeStatisticsBlocks(statisticsBlock, other.statisticsBlock,
                                            headerSeconds(), other.headerSeconds());

    const uint32_t daily = std::max(dailyCount, other.dailyCount);
    if (daily < static_cast<uint32_t>(kMergeLimit)) {
        for (uint32_t i = 0; i < daily; ++i) {
            if (i >= other.dailyCount) {
                continue;
            }
            dailyBlocks[i] = i < dailyCount ? mergeRecordBlocks(dailyBlocks[i], other.dailyBlocks[i])
                                            : other.dailyBlocks[i];
        }
        dailyCount = daily;
        // Day number and both day codes take the larger value; rewardIndex and lastTime stay this
        // side's.
        dayNumber = std::max(dayNumber, other.dayNumber);
        dayCode1 = std::max(dayCode1, other.dayCode1);
        dayCode2 = std::max(dayCode2, other.dayCode2);
    }
}

Data StatisticsSnapshot::mergeFiles(const Data& current, const Data& other)
{
    if (current.isNull()) {
        return other;
    }
    if (other.isNull()) {
        return current;
    }
    // Anything that is not a statistics file, or cannot be walked, leaves the current file as the
    // result.
    if (!hasMagic(current) || !hasMagic(other)) {
        return current;
    }
    MergeSide a(current);
    MergeSide b(other);
    if (!a.start() || !b.start()) {
        return current;
    }

    StatisticsSnapshot header;
    // The merged file carries the conflict-merge version and the time of the merge.
    header.setHeader(kVersionConflictMerge, static_cast<int64_t>(std::time(nullptr)));
    ByteWriter writer;
    writer.appendRaw(header.header(), kHeaderSize);

    int32_t packsA = 0;
    int32_t packsB = 0;
    if (!a.readPartCount(kOldPackCount, &packsA) || !b.readPartCount(kOldPackCount, &packsB)) {
        return current;
    }
    const int32_t packs = std::max(packsA, packsB);
    if (packs >= kMergeLimit) {
        return current;
    }
    writer.appendInt32(packs);
    for (int32_t i = 0; i < packs; ++i) {
        Data relaxA, challengeA, relaxB, challengeB;
        // Both sides are read in step for every index, so one side's pack i always meets the
        // other's pack i.
        if (!a.readBlock(i < packsA, &relaxA) || !a.readBlock(i < packsA, &challengeA) ||
            !b.readBlock(i < packsB, &relaxB) || !b.readBlock(i < packsB, &challengeB)) {
            return current;
        }
        // A side whose relax and challenge blocks differ in size is taken as damaged and stops the
        // merge.
        if (relaxA.getSize() != challengeA.getSize() || relaxB.getSize() != challengeB.getSize()) {
            return current;
        }
        writer.appendBlock(mergeRecordBlocks(relaxA, relaxB));
        writer.appendBlock(mergeRecordBlocks(challengeA, challengeB));
    }

    Data countersA, countersB;
    if (!a.readStatistics(&countersA) || !b.readStatistics(&countersB)) {
        return current;
    }
    // Both are stored files: streaks an older writer left without a stamp are dated by
    // their file's header.
    writer.appendBlock(mergeStatisticsBlocks(countersA, countersB,
                                             parseTimeText(current.getBytes() + kMagicSize),
                                             parseTimeText(other.getBytes() + kMagicSize)));

    int32_t dailyA = 0;
    int32_t dailyB = 0;
    if (!a.readPartCount(kOldDailyCount, &dailyA) || !b.readPartCount(kOldDailyCount, &dailyB)) {
        return current;
    }
    const int32_t daily = std::max(dailyA, dailyB);
    if (daily >= kMergeLimit) {
        return current;
    }
    writer.appendInt32(daily);
    for (int32_t i = 0; i < daily; ++i) {
        // An old file names one daily pack but carries none.
        Data blockA, blockB;
        if (!a.readBlock(i < dailyA && !a.isOld(), &blockA) ||
            !b.readBlock(i < dailyB && !b.isOld(), &blockB)) {
            return current;
        }
        writer.appendBlock(mergeRecordBlocks(blockA, blockB));
    }

    auto retention = [](MergeSide& side, int32_t* dayNumber, int32_t* rewardIndex,
                        int64_t* lastTime, int32_t* code1, int32_t* code2) {
        // An old file has no day fields, so its side contributes zeros.
        if (side.isOld()) {
            *dayNumber = *rewardIndex = *code1 = *code2 = 0;
            *lastTime = 0;
            return;
        }
        *dayNumber = side.readInt32();
        *rewardIndex = side.readInt32();
        *lastTime = side.readInt64();
        *code1 = side.readInt32();
        *code2 = side.version() > kVersionWithoutSecondDayCode ? side.readInt32() : 0;
    };
    int32_t dayA, rewardA, code1A, code2A, dayB, rewardB, code1B, code2B;
    int64_t lastA, lastB;
    retention(a, &dayA, &rewardA, &lastA, &code1A, &code2A);
    retention(b, &dayB, &rewardB, &lastB, &code1B, &code2B);
    // Day number and codes take the larger; rewardIndex and lastTime come from current alone.
    writer.appendInt32(std::max(dayA, dayB));
    writer.appendInt32(rewardA);
    writer.appendInt64(lastA);
    writer.appendInt32(std::max(code1A, code1B));
    writer.appendInt32(std::max(code2A, code2B));
    return writer.toData();
}
