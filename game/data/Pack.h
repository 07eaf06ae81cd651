#pragma once

#include "engine/foundation/Data.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/Vector.h"
#include "game/data/SubPack.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// One pack of puzzles for the run: name and puzzle count from the puzzle database, minimum
// moves from the bundle's minimum-move file, the player's records per mode and the sub-packs.
class Pack : public engine::Ref {
public:
    static Pack* create(int packNumber, sqlite3* database, bool daily);

    void loadFromDatabase(int packNumber, sqlite3* database, bool daily);

    // Builds every pack listed in a sub-pack list of the bundle ("subpacks.plist" or
    // "daily-subpacks.plist"; a name containing "daily" is the daily one). A pack whose list
    // is missing or malformed (gaps, overlaps, outside the pack) gets one sub-pack covering
    // the whole pack, with a log line saying why.
    static engine::Vector<Pack*> createPacksFromList(const std::string& listFile,
                                                     sqlite3* database);
    // The sub-packs of one pack from its dictionary of the list; false with the reason in
    // error when it is malformed (then nothing is added).
    bool loadSubPacks(const engine::ValueMap& packEntry, std::string* error);

    // The largest record a file may hold: far beyond any real solve, and what the screens
    // have room for. Play stops counting moves here, so every record a solve stores reads
    // back at the next start.
    static constexpr int kMaxRecord = 9999;

    // 0 for an index outside the pack.
    int getMinMoves(unsigned index) const;
    // Whether a record read from a file can be true: 0 (unsolved), or from the puzzle's
    // minimum (1 when the bundle gives none) up to kMaxRecord.
    bool isPlausibleRecord(unsigned index, int moves) const;
    // Mode 0 relax, 1 challenge, 2 daily; 0 for an index or mode out of range.
    int getRecord(unsigned index, int mode) const;
    void setRecord(unsigned index, int mode, int moves);
    void clearRecords();

    // Progress files: the pack's puzzle count of little-endian int32 records. Reading a short
    // file leaves the rest unchanged, a long one is cut, a missing one changes nothing; false
    // when the file is missing or unreadable. A file holding records that cannot be true is
    // damaged: it is kept aside, those records read as unsolved and the file is written again
    // with the rest. Writing is atomic; false, logged, on failure (the old file stays whole).
    bool readRelaxRecords(const std::string& path);
    bool readChallengeRecords(const std::string& path);
    bool readDailyRecords(const std::string& path);
    bool writeRelaxRecords(const std::string& path) const;
    bool writeChallengeRecords(const std::string& path) const;
    bool writeDailyRecords(const std::string& path) const;
    bool readRecords(const std::string& path, int mode);
    bool writeRecords(const std::string& path, int mode) const;

    // Records as little-endian int32 bytes (the statistics file's blocks).
    engine::Data getRelaxRecordsData() const;
    engine::Data getChallengeRecordsData() const;
    engine::Data getDailyRecordsData() const;
    // Records that cannot be true leave the pack's record as it was; one past the largest
    // record reads as the largest.
    void setRelaxRecordsFromData(const void* bytes, size_t length);
    void setChallengeRecordsFromData(const void* bytes, size_t length);
    void setDailyRecordsFromData(const void* bytes, size_t length);

    // Counts every record into the statistics (AppGlobals::countSolvedPuzzle).
    void syncRecordStatistics() const;

    sqlite3* getDatabase() const { return database_; }
    int getPuzzleCount() const { return puzzleCount_; }
    int getPackNumber() const { return packNumber_; }
    bool isDaily() const { return daily_; }
    const std::string& getName() const { return name_; }
    const engine::Vector<SubPack*>& getSubPacks() const { return subPacks_; }
    int getSubPackCount() const { return static_cast<int>(subPacks_.size()); }
    // Null for an index out of range.
    SubPack* getSubPack(int index) const;

private:
    Pack() = default;
    ~Pack() override = default;

    std::vector<int32_t>* recordsOf(int mode);
    const std::vector<int32_t>* recordsOf(int mode) const;
    // The mode's records, allocated zeroed on first need; null for another mode.
    std::vector<int32_t>* allocatedRecords(int mode);
    engine::Data recordsData(int mode) const;
    void setRecordsFromData(int mode, const void* bytes, size_t length);

    sqlite3* database_ = nullptr;  // weak: AppGlobals owns the handle and outlives us
    int puzzleCount_ = 0;
    int packNumber_ = 0;
    bool daily_ = false;
    std::string name_;
    // Records per mode, allocated (zeroed, puzzleCount_ long) on first need; empty until then.
    std::vector<int32_t> relaxRecords_;
    std::vector<int32_t> challengeRecords_;
    std::vector<int32_t> dailyRecords_;
    bool hasRecords_[3] = {};
    std::vector<uint8_t> minMoves_;  // puzzleCount_ long
    engine::Vector<SubPack*> subPacks_;
};
