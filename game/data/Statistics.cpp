/*
 * Keeps the player's named counters in a map loaded from the statistics table and writes single
 * counters back on request. Loading first upgrades old rows, then reads every row into the map;
 * later reads and raises touch only the map until save, setValue or reset stores the name. Saving
 * a streak also restamps the shared streaks stamp inside one transaction. The file's block of
 * little-endian doubles is read into the map and built from it slot by slot. Recounts zero the
 * solved counters, let each pack sync from its records, then store every touched counter in one
 * transaction.
 */
#include "game/data/Statistics.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LittleEndian.h"
#include "game/data/PlayMode.h"
#include "game/data/DataFiles.h"
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Indexed by pack number, so packCounterName(4, kPlayModeRelax) gives "relax.original.count".
const char* const kPackNames[kRegularPackCount] = {"beginner", "intermediate", "advanced",
                                                   "expert",   "original",     "starterpack"};

// Counters older databases may lack; added with 0.
const char* const kAddedCounters[] = {
    Statistics::kRelaxTotal,     "challenge.total.count",   "relax.original.count",
    "challenge.original.count",  "multiplayer.puzzles.count", "dailypuzzle.puzzles.count",
    "relax.starterpack.count",   "challenge.starterpack.count", "puzzlemaster.in.a.row.count",
    "puzzle.2star.in.a.row.count", "puzzle.1star.in.a.row.count",
};

// Slot of each counter in the statistics file's block of doubles.
struct Slot {
    // Index into the block of doubles; the counter sits at byte 8 * slot.
    int slot;
    const char* name;
    // Most equal 8 * (slot + 1), the end of the slot (slot 23 ends at 192); slots 25 and 26 both
    // need the full 216, and every slot up to 22 fits within the 184 bytes any accepted block
    // holds.
    size_t minimumSize;  // bytes the block must hold for the slot to be read
};
const Slot kSlots[] = {
    {4, "relax.beginner.count", 184},         {5, "relax.intermediate.count", 184},
    {6, "relax.advanced.count", 184},         {7, "relax.expert.count", 184},
    {8, "relax.original.count", 184},         {13, "challenge.beginner.count", 184},
    {14, "challenge.intermediate.count", 184}, {15, "challenge.advanced.count", 184},
    {16, "challenge.expert.count", 184},      {17, "challenge.original.count", 184},
    {18, "puzzlemaster.count", 184},          {19, "moves.count", 184},
    {20, "puzzlemaster.in.a.row.count", 184}, {21, "puzzle.2star.in.a.row.count", 184},
    {22, "puzzle.1star.in.a.row.count", 184}, {23, "multiplayer.puzzles.count", 192},
    {24, "dailypuzzle.puzzles.count", 200},   {25, "relax.starterpack.count", 216},
    {26, "challenge.starterpack.count", 216},
};

// Holds the clock given to setClock; while it is empty, stampNow falls back to the system clock.
Statistics::Clock& stampClock()
{
    static engine::Lasting<Statistics::Clock> function;
    return *function;
}

}  // namespace

std::string Statistics::packCounterName(int pack, int mode)
{
    if (pack < 0 || pack >= kRegularPackCount) {
        return std::string();
    }
    if (mode == kPlayModeRelax) {
        return std::string("relax.") + kPackNames[pack] + ".count";
    }
    if (mode == kPlayModeChallenge) {
        return std::string("challenge.") + kPackNames[pack] + ".count";
    }
    return std::string();
}

// Returns null when allocation fails; otherwise the counters are already loaded from the database.
Statistics* Statistics::create(sqlite3* database)
{
    auto* statistics = new (std::nothrow) Statistics();
    if (statistics != nullptr) {
        statistics->initWithDatabase(database);
    }
    return statistics;
}

Statistics::~Statistics() = default;

void Statistics::initWithDatabase(sqlite3* database)
{
    database_ = database;
    // Upgrading first means the renamed and added rows are among those read below.
    upgradeRows();
    SqlStatement select(database_, "SELECT name, value FROM statistics");
    // An unprepared select steps to an error at once, leaving the map empty; rows with a null name
    // are skipped.
    while (select.step() == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(select.get(), 0);
        if (name != nullptr) {
            counters_[reinterpret_cast<const char*>(name)] =
                sqlite3_column_double(select.get(), 1);
        }
    }
}

void Statistics::upgradeRows()
{
    SqlStatement test(database_, "SELECT name, value FROM statistics WHERE name = ?");
    if (!test.isPrepared()) {
        return;
    }
    engine::log("Preparing statement...");
    // Reuses one prepared query: each call resets it before binding the new name, so a query left
    // on a row does not block the next lookup.
    auto hasRow = [&test](const char* name) {
        test.reset();
        test.bindText(1, name);
        return test.step() == SQLITE_ROW;
    };
    static const char* const kRenames[][2] = {
        {"relax.originalfree.count", "relax.original.count"},
        {"challenge.originalfree.count", "challenge.original.count"},
    };
    // Renames run before the additions, so an old row keeps its value under the new name instead
    // of the new name being added with 0 beside it.
    for (const auto& rename : kRenames) {
        if (hasRow(rename[0])) {
            SqlStatement update(database_, "UPDATE statistics SET name=? WHERE name=?");
            update.bindText(1, rename[1]);
            update.bindText(2, rename[0]);
            update.run();
        }
    }
    // Only missing names are inserted, so running this on an upgraded database adds nothing.
    for (const char* name : kAddedCounters) {
        if (!hasRow(name)) {
            SqlStatement insert(database_, "INSERT INTO statistics (name, value) VALUES (?, 0)");
            insert.bindText(1, name);
            insert.run();
        }
    }
}

double Statistics::getValue(const std::string& name)
{
    return counters_[name];
}

void Statistics::increment(const std::string& name)
{
    // operator[] starts an unknown name at 0, so its first increment gives 1.
    counters_[name] += 1;
}

void Statistics::incrementAndSave(const std::string& name, bool saveNow)
{
    increment(name);
    // Without saveNow the raise stays in memory until a later save of the same name.
    if (saveNow) {
        save(name);
    }
}

void Statistics::setValue(const std::string& name, double value)
{
    counters_[name] = value;
    // Stores at once; for a streak this also restamps the streaks.
    save(name);
}

void Statistics::reset(const std::string& name)
{
    setValue(name, 0);
}

// Only these three names take the stamped path in save.
bool Statistics::isStreak(const std::string& name)
{
    return name == kMasterStreak || name == kTwoStarStreak || name == kOneStarStreak;
}

void Statistics::setClock(Clock function)
{
    stampClock() = std::move(function);
}

double Statistics::stampNow()
{
    using namespace std::chrono;
    // A clock set by setClock wins, so tests can fix the stamp; otherwise milliseconds of the
    // system clock.
    if (stampClock()) {
        return static_cast<double>(stampClock()());
    }
    return static_cast<double>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

bool Statistics::save(const std::string& name)
{
    if (!isStreak(name)) {
        return store(name);
    }
    // The streak and its stamp change together or not at all.
    SqlTransaction transaction(database_);
    // validStamp turns a missing or damaged stamp into 0, so any positive clock reading outranks
    // it.
    const double replaced = validStamp(counters_[kStreaksStamp]);
    const double now = stampNow();
    // The new stamp lies above the one it replaces: with a stored stamp of 1000 and a clock
    // reading 900, the stamp becomes 1001.
    counters_[kStreaksStamp] = now > replaced ? now : replaced + 1;
    // If either store fails the transaction is left uncommitted and rolls back when it goes, so
    // the table keeps the old streak and stamp while the map already holds the new ones.
    const bool stored = store(name) && store(kStreaksStamp);
    if (stored) {
        transaction.commit();
    }
    return stored;
}

bool Statistics::store(const std::string& name)
{
    // Reading through operator[] means a name never set is stored as 0.
    const double value = counters_[name];
    SqlStatement update(database_, "UPDATE statistics SET value=? WHERE name=?");
    if (update.bindDouble(1, value) && update.bindText(2, name) && update.run()) {
        // No changed row means the table lacks this name, so it is inserted instead.
        if (sqlite3_changes(database_) > 0) {
            return true;
        }
        // A counter the table has no row for gets one, so its value is not lost.
        SqlStatement insert(database_, "INSERT INTO statistics (name, value) VALUES (?, ?)");
        if (insert.bindText(1, name) && insert.bindDouble(2, value) && insert.run()) {
            return true;
        }
    }
    engine::log("Statistics::save: cannot store %s: %s", name.c_str(),
                SqlStatement::errorText(database_).c_str());
    // Tells datafiles which database file's counters failed to save; for a database in memory the
    // file name is empty.
    datafiles::noteUnsaved(datafiles::Record::kStatistics, SqlStatement::fileOf(database_));
    return false;
}

void Statistics::resetPackCounter(int pack, int mode)
{
    // The daily counter is one name for all daily packs, so pack is ignored here.
    if (mode == kPlayModeDaily) {
        reset(kDailySolved);
        return;
    }
    const std::string name = packCounterName(pack, mode);
    if (!name.empty()) {
        reset(name);
    }
}

void Statistics::resetAll()
{
    static const char* const kResetOrder[] = {
        "relax.beginner.count",      "relax.intermediate.count",     "relax.advanced.count",
        "relax.expert.count",        "relax.original.count",         "challenge.beginner.count",
        "challenge.intermediate.count", "challenge.advanced.count",  "challenge.expert.count",
        "challenge.original.count",  kPuzzleMaster,                  kMoves,
        kRelaxTotal,                 kChallengeTotal,                kDailySolved,
        kMultiplayerSolved,          "relax.starterpack.count",      "challenge.starterpack.count",
    };
    // Each reset stores its counter on its own, outside any transaction; the three streaks and
    // their stamp are not in the list and keep their values.
    for (const char* name : kResetOrder) {
        reset(name);
    }
    Config* config = AppGlobals::getInstance()->config;
    if (config != nullptr) {
        // Achievements live in the config, not the table, so they are zeroed there and written by
        // the config's own save.
        for (int& achievement : config->achievements) {
            achievement = 0;
        }
        config->save();
    }
}

void Statistics::recount(int regularPacks)
{
    AppGlobals* globals = AppGlobals::getInstance();
    // The puzzle-master counter is zeroed and marked for storing before any pack is synced,
    // whatever later stops the loop.
    counters_[kPuzzleMaster] = 0;
    std::vector<std::string> rebuilt = {kPuzzleMaster};
    bool complete = true;
    for (int pack = 0; pack < regularPacks; ++pack) {
        // Packs are asked for by index in order; the first missing one ends the loop, and packs
        // after it keep their old counters.
        Pack* packObject = globals->getPack(static_cast<unsigned>(pack));
        if (packObject == nullptr) {
            engine::log("Error: Can't get Pack!!!!");
            complete = false;
            break;
        }
        for (int mode : {kPlayModeRelax, kPlayModeChallenge}) {
            const std::string name = packCounterName(pack, mode);
            // Each pack's relax and challenge counters are zeroed just before that pack's
            // syncRecordStatistics runs, and named in rebuilt so their values after the sync are
            // stored.
            counters_[name] = 0;
            rebuilt.push_back(name);
        }
        packObject->syncRecordStatistics();
    }
    // The daily counter is rebuilt only after every regular pack was found; a missing daily pack
    // still leaves it at 0 and stored.
    if (complete) {
        Pack* daily = globals->getPackOfKind(0, true);
        counters_[kDailySolved] = 0;
        rebuilt.push_back(kDailySolved);
        if (daily != nullptr) {
            daily->syncRecordStatistics();
        }
    }
    // A recount stopped by a missing pack still stores what it reset and counted so far: the
    // table must hold what the map holds, or the next start reads the stale numbers back.
    // One transaction: the stored counters change together or not at all.
    SqlTransaction transaction(database_);
    for (const std::string& name : rebuilt) {
        // A failing store logs and notes itself but does not stop the others or the commit.
        store(name);
    }
    transaction.commit();
}

void Statistics::recountFromRecords()
{
    // Rebuilds every regular pack, starter pack included.
    recount(kRegularPackCount);
}

void Statistics::recountOnce()
{
    Config* config = AppGlobals::getInstance()->config;
    // A missing config or a due state below 1 means nothing to do.
    if (config == nullptr || config->getState(Config::kStateRecountDue) < 1) {
        return;
    }
    // The starter pack's counters are kept as they are.
    recount(kPackStarter);
    // Clearing the state after the recount is what makes it run once; a recount stopped by a
    // missing pack still clears it.
    config->setState(Config::kStateRecountDue, 0, true);
}

void Statistics::applyCountersData(const unsigned char* bytes, size_t size)
{
    // Blocks shorter than the oldest layout are ignored entirely, leaving map and table as they
    // are.
    if (bytes == nullptr || size < kCountersDataMinimum) {
        return;
    }
    SqlTransaction transaction(database_);
    for (const Slot& slot : kSlots) {
        // A shorter, older block skips the slots past its end, and those counters keep their
        // current values.
        if (size >= slot.minimumSize) {
            counters_[slot.name] = littleendian::loadDouble(bytes + 8 * slot.slot);
            store(slot.name);
        }
    }
    // Damage in the stamp dates nothing: the streaks then count as having no history.
    const double stamp = littleendian::loadDouble(bytes + 8 * kStreaksStampSlot);
    counters_[kStreaksStamp] = validStamp(stamp);
    // Stored directly rather than through save, so no fresh stamp replaces the block's own.
    store(kStreaksStamp);
    transaction.commit();
}

engine::Data Statistics::fillCountersData()
{
    // Zeroed, so slots with no counter, such as 0 to 2 and 9 to 12, are written as 0.
    unsigned char block[kCountersDataSize] = {};
    for (const Slot& slot : kSlots) {
        littleendian::storeDouble(block + 8 * slot.slot, getValue(slot.name));
    }
    const double stamp = validStamp(getValue(kStreaksStamp));
    // A missing stamp goes out as kNoStreakHistory rather than 0, so a reader does not take it for
    // an older writer's empty slot and date the streaks by the file.
    littleendian::storeDouble(block + 8 * kStreaksStampSlot, stamp > 0 ? stamp : kNoStreakHistory);
    engine::Data data;
    data.copy(block, sizeof block);
    return data;
}
