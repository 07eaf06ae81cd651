#pragma once

#include "engine/foundation/Data.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // When the three streaks last changed, in milliseconds since 1970 (UTC); 0 when they never
    // have on this machine, or came from a file that carried no stamp for them. Streaks can
    // fall, so a merge cannot keep the larger of two: it takes the three from the side that
    // changed them last. Every change is stamped later than the stamp it replaces.
    static constexpr const char* kStreaksStamp = "in.a.row.changed.time";

    // Bytes of the counters block of the statistics file, and the shorter blocks of older
    // files that are still read.
    static constexpr size_t kCountersDataSize = 216;
    static constexpr size_t kCountersDataMinimum = 184;
    // The block's slots of the three streaks, and of their stamp, which rides in a slot that
    // older writers leave 0 and older readers skip.
    static constexpr int kFirstStreakSlot = 20;
    static constexpr int kLastStreakSlot = 22;
    static constexpr int kStreaksStampSlot = 3;
    // What the stamp slot holds for streaks without a stamp: below every stamp, and unlike the
    // 0 of an older writer, never dated by the time of the file that carries it.
    static constexpr double kNoStreakHistory = -1;
    static bool isStreak(const std::string& name);
    // The stamp a slot or row holds, or 0 (none) for what no clock gives: nothing above 0,
    // an endless value, or one so large that a millisecond more reads the same, which would
    // let no later change outrank it. Inline: the statistics file's reader uses it without
    // the database side of this class.
    static double validStamp(double stamp)
    {
        constexpr double kExactMilliseconds = 9007199254740992.0;  // 2^53
        return std::isfinite(stamp) && stamp > 0 && stamp < kExactMilliseconds ? stamp : 0;
    }
    // Now as a streaks stamp.
    static double stampNow();
    // Milliseconds since 1970 (UTC) for the streaks stamp; the system clock unless set (tests
    // run one machine's clock ahead of another's).
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);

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
    // Saving a streak stamps the streaks with the time, or with a millisecond past their stamp
    // when the clock is behind it (a stamp taken from a machine whose clock runs ahead).
    bool save(const std::string& name);

    void resetPackCounter(int pack, int mode);
    void resetAll();

    // Rebuilds the solved counters from the records when the config asks for it (once).
    void recountOnce();
    void recountFromRecords();

    // The counters as the statistics file carries them (little-endian doubles). Applying takes
    // the block's streaks with the block's stamp: they are as old as the side they came from;
    // without one they have no history here either.
    void applyCountersData(const unsigned char* bytes, size_t size);
    engine::Data fillCountersData();

    const std::map<std::string, double>& getCounters() const { return counters_; }

private:
    Statistics() = default;
    void recount(int regularPacks);
    // Writes the counter's value as it is, nothing else.
    bool store(const std::string& name);

    sqlite3* database_ = nullptr;  // weak: AppGlobals owns the handle and outlives us
    std::map<std::string, double> counters_;
};
