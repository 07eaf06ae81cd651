/*
 * Holds one puzzle pack: name and puzzle count from the puzzle database, each puzzle's least moves
 * from a "minmoves" file, sub-packs from a pack list, and best move counts for the relax,
 * challenge and daily modes. loadFromDatabase runs first, because puzzleCount_ sizes the
 * least-moves table, the record vectors and the fallback sub-pack. Record vectors are allocated on
 * a mode's first read or write, tracked in hasRecords_. They are filled from files or data blobs,
 * filtered by isPlausibleRecord, and reported to the statistics by syncRecordStatistics.
 */
#include "game/data/Pack.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/data/AppGlobals.h"
#include "game/data/DataFiles.h"
#include "game/data/PlayMode.h"
#include "game/data/ProgressFile.h"
#include "game/data/PuzzleDatabase.h"
#include "game/data/SubPackList.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::string formatName(const char* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

}  // namespace

Pack* Pack::create(int packNumber, sqlite3* database, bool daily)
{
    auto* pack = new (std::nothrow) Pack();
    if (pack == nullptr) {
        return nullptr;
    }
    pack->loadFromDatabase(packNumber, database, daily);
    // Returned autoreleased; a caller that keeps the pack must hold a reference.
    pack->autorelease();
    return pack;
}

void Pack::loadFromDatabase(int packNumber, sqlite3* database, bool daily)
{
    database_ = database;
    packNumber_ = packNumber;
    daily_ = daily;
    // Any result but kFound leaves puzzleCount_ at 0 and the name unchanged, so the pack gets
    // empty records and no fallback sub-pack.
    puzzleCount_ = 0;

    puzzledatabase::PackRow row;
    std::string error;
    switch (puzzledatabase::readPack(database, packNumber, daily, &row, &error)) {
    case puzzledatabase::Result::kCannotPrepare:
        engine::log("Assert failed: %s", "Error: failed to prepare statement for pack data.");
        break;
    case puzzledatabase::Result::kNoRow:
        engine::log("Assert failed: %s", "Error: failed to retrieve pack data.");
        break;
    case puzzledatabase::Result::kRefused:
        engine::log("Pack::loadFromDatabase: pack %d refused: %s", packNumber, error.c_str());
        break;
    case puzzledatabase::Result::kFound:
        name_ = row.name;
        puzzleCount_ = row.puzzleCount;
        engine::log("****** Number of puzzle in pack : %d is puzzles : %d", packNumber,
                    puzzleCount_);
        break;
    }

    // Example: pack 7 reads "minmoves007.dat", or "daily-minmoves007.dat" for a daily pack.
    const std::string fileName =
        formatName(daily ? "daily-minmoves%03d.dat" : "minmoves%03d.dat", packNumber);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    engine::Data data;
    if (!path.empty()) {
        data = files->getDataFromFile(path);
    }
    // A missing file gives a null Data, passed on as 0 bytes; the puzzle count tells
    // decodeMinMoves how many entries to produce.
    minMoves_ = progressfile::decodeMinMoves(
        data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()),
        static_cast<size_t>(puzzleCount_));
    // Modes allocated before this load are resized to the new count and zeroed; unallocated modes
    // stay empty.
    for (int mode = 0; mode < kPlayModeCount; ++mode) {
        if (hasRecords_[mode]) {
            recordsOf(mode)->assign(static_cast<size_t>(puzzleCount_), 0);
        }
    }
}

bool Pack::loadSubPacks(const engine::ValueMap& packEntry, std::string* error)
{
    std::vector<subpacklist::Range> ranges;
    if (!subpacklist::read(packEntry, puzzleCount_, name_, &ranges, error)) {
        return false;
    }
    // Sub-packs are gathered locally and assigned only at the end, so a failure part way leaves
    // subPacks_ unchanged. Each sub-pack's index is its position among the ranges.
    engine::Vector<SubPack*> subPacks;
    for (size_t j = 0; j < ranges.size(); ++j) {
        const subpacklist::Range& range = ranges[j];
        engine::log("======> %s", range.name.c_str());
        SubPack* subPack =
            SubPack::create(packNumber_, range.name, range.first, range.last, static_cast<int>(j));
        if (subPack == nullptr) {
            *error = "out of memory";
            return false;
        }
        subPacks.pushBack(subPack);
    }
    subPacks_ = subPacks;
    return true;
}

engine::Vector<Pack*> Pack::createPacksFromList(const std::string& listFile, sqlite3* database)
{
    // A list counts as daily only because "daily" appears in its file name.
    const bool daily = listFile.find("daily") != std::string::npos;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(listFile);
    const engine::ValueMap list = path.empty() ? engine::ValueMap() : files->getValueMapFromFile(path);
    if (list.empty()) {
        engine::log("Pack::createPacksFromList: %s is missing or empty", listFile.c_str());
    }
    engine::Vector<Pack*> packs;
    const int packCount = daily ? kDailyPackCount : kRegularPackCount;
    for (int n = 0; n < packCount; ++n) {
        // A pack that cannot be allocated is left out, so the result can hold fewer than packCount
        // packs.
        Pack* pack = Pack::create(n, database, daily);
        if (pack == nullptr) {
            continue;
        }
        const std::string key = formatName("pack%d", n);
        auto found = list.find(key);
        // Preset for a missing or non-dictionary "pack<n>" entry; loadSubPacks overwrites it with
        // its own reason.
        std::string error = "no dictionary " + key;
        if (found == list.end() || found->second.getType() != engine::Value::Type::MAP ||
            !pack->loadSubPacks(found->second.asValueMap(), &error)) {
            engine::log("Pack::createPacksFromList: %s of %s: %s; one sub-pack covers the pack",
                        key.c_str(), listFile.c_str(), error.c_str());
            pack->subPacks_.clear();
            // The fallback sub-pack spans puzzles 0 to puzzleCount_ - 1, for example 0 to 39 for
            // 40 puzzles; a pack with no puzzles gets none.
            if (pack->puzzleCount_ > 0) {
                pack->subPacks_.pushBack(
                    SubPack::create(n, pack->name_, 0, pack->puzzleCount_ - 1, 0));
            }
        }
        packs.pushBack(pack);
    }
    return packs;
}

SubPack* Pack::getSubPack(int index) const
{
    return index >= 0 && index < subPacks_.size() ? subPacks_.at(index) : nullptr;
}

int Pack::getMinMoves(unsigned index) const
{
    return index < minMoves_.size() ? minMoves_[index] : 0;
}

bool Pack::isPlausibleRecord(unsigned index, int moves) const
{
    // 0 marks an unsolved puzzle and always passes. Other counts must lie between the least moves
    // (at least 1) and kMaxRecord: with least moves 12, 11 fails and 12 passes. An unknown
    // least-moves value of 0 makes the floor 1.
    return moves == 0 || (moves >= std::max(getMinMoves(index), 1) && moves <= kMaxRecord);
}

std::vector<int32_t>* Pack::recordsOf(int mode)
{
    switch (mode) {
    case kPlayModeRelax:
        return &relaxRecords_;
    case kPlayModeChallenge:
        return &challengeRecords_;
    case kPlayModeDaily:
        return &dailyRecords_;
    default:
        return nullptr;
    }
}

const std::vector<int32_t>* Pack::recordsOf(int mode) const
{
    return const_cast<Pack*>(this)->recordsOf(mode);
}

std::vector<int32_t>* Pack::allocatedRecords(int mode)
{
    std::vector<int32_t>* records = recordsOf(mode);
    // The first use of a mode sizes its vector to puzzleCount_ zeros and sets hasRecords_, so
    // later calls keep stored values.
    if (records != nullptr && !hasRecords_[mode]) {
        records->assign(static_cast<size_t>(puzzleCount_), 0);
        hasRecords_[mode] = true;
    }
    return records;
}

int Pack::getRecord(unsigned index, int mode) const
{
    // Reading does not allocate; a mode never used has an empty vector and answers 0.
    const std::vector<int32_t>* records = recordsOf(mode);
    return records != nullptr && index < records->size() ? (*records)[index] : 0;
}

void Pack::setRecord(unsigned index, int mode, int moves)
{
    // Indexes at or past puzzleCount_ and unknown modes are ignored; a valid write allocates the
    // mode first.
    if (index >= static_cast<unsigned>(puzzleCount_) || recordsOf(mode) == nullptr) {
        return;
    }
    (*allocatedRecords(mode))[index] = moves;
}

void Pack::clearRecords()
{
    // Values are zeroed but sizes and hasRecords_ stay, so writeRecords still writes these modes.
    for (std::vector<int32_t>* records : {&relaxRecords_, &challengeRecords_, &dailyRecords_}) {
        std::fill(records->begin(), records->end(), 0);
    }
}

bool Pack::readRecords(const std::string& path, int mode)
{
    std::vector<int32_t>* records = allocatedRecords(mode);
    if (records == nullptr) {
        return false;
    }
    std::vector<unsigned char> bytes;
    // A file that cannot be read leaves the records as they are, and is not written over in
    // this run: it may hold the player's records.
    if (datafiles::readPlayerFile(path, &bytes, datafiles::kProgressFileLimit) !=
        datafiles::ReadResult::kRead) {
        return false;
    }
    // A size other than four bytes per puzzle is only logged; decodeRecords decides how many
    // entries it reads.
    if (bytes.size() != records->size() * 4) {
        engine::log("Pack::readRecords: %s holds %zu bytes for %zu puzzles", path.c_str(),
                    bytes.size(), records->size());
    }
    const size_t read = progressfile::decodeRecords(bytes.data(), bytes.size(), records);
    size_t impossible = 0;
    // Only decoded entries are checked; those past read keep their current values.
    for (size_t i = 0; i < read; ++i) {
        if (!isPlausibleRecord(static_cast<unsigned>(i), (*records)[i])) {
            (*records)[i] = 0;
            ++impossible;
        }
    }
    if (impossible > 0) {
        engine::log("Pack::readRecords: %s holds %zu records that cannot be true", path.c_str(),
                    impossible);
        // The original stays for the player's sake; the file goes on with what can be true,
        // so the next start neither reads the damage again nor loses the rest.
        if (!datafiles::moveAside(path, "holding impossible records").empty()) {
            // Runs only after the move aside succeeded, so the damaged file is replaced only once
            // a copy exists.
            writeRecords(path, mode);
        }
    }
    return true;
}

bool Pack::writeRecords(const std::string& path, int mode) const
{
    // The range is checked before hasRecords_ is indexed; a mode never read or set is not written.
    if (mode < 0 || mode >= kPlayModeCount || !hasRecords_[mode]) {
        return false;
    }
    const std::vector<unsigned char> bytes = progressfile::encodeRecords(*recordsOf(mode));
    if (!datafiles::writeFileAtomically(path, bytes.data(), bytes.size())) {
        engine::log("Pack::writeRecords: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// These six wrappers bind readRecords and writeRecords to one play mode each.
bool Pack::readRelaxRecords(const std::string& path)
{
    return readRecords(path, kPlayModeRelax);
}

bool Pack::readChallengeRecords(const std::string& path)
{
    return readRecords(path, kPlayModeChallenge);
}

bool Pack::readDailyRecords(const std::string& path)
{
    return readRecords(path, kPlayModeDaily);
}

bool Pack::writeRelaxRecords(const std::string& path) const
{
    return writeRecords(path, kPlayModeRelax);
}

bool Pack::writeChallengeRecords(const std::string& path) const
{
    return writeRecords(path, kPlayModeChallenge);
}

bool Pack::writeDailyRecords(const std::string& path) const
{
    return writeRecords(path, kPlayModeDaily);
}

engine::Data Pack::recordsData(int mode) const
{
    engine::Data data;
    const std::vector<unsigned char> bytes = progressfile::encodeRecords(*recordsOf(mode));
    // An empty encoding leaves the Data null.
    if (!bytes.empty()) {
        data.copy(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    return data;
}

void Pack::setRecordsFromData(int mode, const void* bytes, size_t length)
{
    // The mode is allocated even when no bytes arrive.
    std::vector<int32_t>* records = allocatedRecords(mode);
    if (bytes != nullptr && length > 0) {
        // Decoding into a copy keeps implausible entries from replacing stored ones; entries past
        // read, or failing the check, keep their stored value.
        std::vector<int32_t> incoming = *records;
        const size_t read = progressfile::decodeRecords(static_cast<const unsigned char*>(bytes),
                                                        length, &incoming);
        for (size_t i = 0; i < read; ++i) {
            // Earlier builds counted moves past the largest record and stored such records in
            // the statistics file, whose digest vouches for its bytes: the puzzle was solved.
            const int32_t moves = std::min<int32_t>(incoming[i], kMaxRecord);
            if (isPlausibleRecord(static_cast<unsigned>(i), moves)) {
                (*records)[i] = moves;
            }
        }
    }
}

engine::Data Pack::getRelaxRecordsData() const
{
    return recordsData(kPlayModeRelax);
}

engine::Data Pack::getChallengeRecordsData() const
{
    return recordsData(kPlayModeChallenge);
}

engine::Data Pack::getDailyRecordsData() const
{
    return recordsData(kPlayModeDaily);
}

void Pack::setRelaxRecordsFromData(const void* bytes, size_t length)
{
    setRecordsFromData(kPlayModeRelax, bytes, length);
}

void Pack::setChallengeRecordsFromData(const void* bytes, size_t length)
{
    setRecordsFromData(kPlayModeChallenge, bytes, length);
}

void Pack::setDailyRecordsFromData(const void* bytes, size_t length)
{
    setRecordsFromData(kPlayModeDaily, bytes, length);
}

void Pack::syncRecordStatistics() const
{
    AppGlobals* globals = AppGlobals::getInstance();
    // Relax and challenge are counted only when both are allocated; for each puzzle the challenge
    // record goes first. Daily records are counted independently.
    if (hasRecords_[kPlayModeRelax] && hasRecords_[kPlayModeChallenge]) {
        for (int i = 0; i < puzzleCount_; ++i) {
            globals->countSolvedPuzzle(i, packNumber_, challengeRecords_[i], kPlayModeChallenge);
            globals->countSolvedPuzzle(i, packNumber_, relaxRecords_[i], kPlayModeRelax);
        }
    }
    if (hasRecords_[kPlayModeDaily]) {
        for (int i = 0; i < puzzleCount_; ++i) {
            globals->countSolvedPuzzle(i, packNumber_, dailyRecords_[i], kPlayModeDaily);
        }
    }
}
