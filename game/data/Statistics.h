#pragma once

#include "engine/foundation/Data.h"

#include <cstddef>
#include <map>
#include <string>

struct sqlite3;

// The player's counters: table statistics (name, value) of "users.db", mirrored in memory.
// Counters raised in memory are written when their callers save them.
class Statistics {
public:
    // Counter names.
    static constexpr const char* kRelaxTotal = "relax.total.count";
    static constexpr const char* kChallengeTotal = "challenge.total.count";
    static constexpr const char* kDailySolved = "dailypuzzle.puzzles.count";
    static constexpr const char* kMultiplayerSolved = "multiplayer.puzzles.count";
    static constexpr const char* kPuzzleMaster = "puzzlemaster.count";
    static constexpr const char* kMoves = "moves.count";
    static constexpr const char* kMasterStreak = "puzzlemaster.in.a.row.count";
    static constexpr const char* kTwoStarStreak = "puzzle.2star.in.a.row.count";
    static constexpr const char* kOneStarStreak = "puzzle.1star.in.a.row.count";

    // Bytes of the counters block of the statistics file, and the shorter blocks of older
    // files that are still read.
    static constexpr size_t kCountersDataSize = 216;
    static constexpr size_t kCountersDataMinimum = 184;

    // The per-pack solved counter of a mode (0 relax, 1 challenge) for pack 0-5; empty
    // otherwise.
    static std::string packCounterName(int pack, int mode);

    static Statistics* create(sqlite3* database);
    ~Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    void initWithDatabase(sqlite3* database);
    // Renames legacy counters and adds the rows that older databases lack.
    void upgradeRows();

    // A name without a value reads 0 (and is added to the map, not to the table).
    double getValue(const std::string& name);
    void increment(const std::string& name);
    void incrementAndSave(const std::string& name, bool save);
    void setValue(const std::string& name, double value);
    void reset(const std::string& name);
    // Writes the counter's value; a counter without a row gets one. False, logged, on failure.
    bool save(const std::string& name);

    void resetPackCounter(int pack, int mode);
    void resetAll();

    // Rebuilds the solved counters from the records when the config asks for it (once).
    void recountOnce();
    void recountFromRecords();

    // The counters as the statistics file carries them (little-endian doubles).
    void applyCountersData(const unsigned char* bytes, size_t size);
    engine::Data fillCountersData();

    const std::map<std::string, double>& getCounters() const { return counters_; }

private:
    Statistics() = default;
    void recount(int regularPacks);

    sqlite3* database_ = nullptr;  // weak: AppGlobals owns the handle and outlives us
    std::map<std::string, double> counters_;
};
