#pragma once

#include <sqlite3.h>

// The player database "users.db" as a new player gets it: the tables with their first rows.
// The bundle's template is made from these statements by tools/userdb, and the game creates
// a missing table from them. Plain SQL without parameters: nothing here comes from outside.
namespace usersschema {

inline constexpr const char* kCreateConfig =
    "CREATE TABLE IF NOT EXISTS config ("
    "music INTEGER DEFAULT 1, sound INTEGER DEFAULT 1, theme INTEGER DEFAULT 0, "
    "tutorial_hint INTEGER DEFAULT 1, tutorial_undo INTEGER DEFAULT 1, "
    "back_count INTEGER DEFAULT 0, xmas_notify INTEGER DEFAULT 1, "
    "first_time INTEGER DEFAULT 0, puzzle_master INTEGER DEFAULT 0, "
    "fast_thinking INTEGER DEFAULT 0, novice INTEGER DEFAULT 0, apprentice INTEGER DEFAULT 0, "
    "expert INTEGER DEFAULT 0, grand_master INTEGER DEFAULT 0, collection INTEGER DEFAULT 0, "
    "ultimate_collection INTEGER DEFAULT 0, perfectionist INTEGER DEFAULT 0, "
    "so_easy INTEGER DEFAULT 0, more_difficulties_please INTEGER DEFAULT 0, "
    "make_them_harder INTEGER DEFAULT 0, im_a_genius INTEGER DEFAULT 0, "
    "parvolo_addicted INTEGER DEFAULT 0, move_the_world INTEGER DEFAULT 0, "
    "scraping_by INTEGER DEFAULT 0, consistent_solver INTEGER DEFAULT 0, "
    "triple_perfect INTEGER DEFAULT 0, great_start INTEGER DEFAULT 0, "
    "on_a_row INTEGER DEFAULT 0, config_version INTEGER DEFAULT 0, "
    "newpacks TEXT(255) DEFAULT '', state TEXT(255) DEFAULT NULL, "
    "language INTEGER DEFAULT 0, never_reset_puzzle INTEGER DEFAULT 0, "
    "ask_optin_daily_puzzle INTEGER DEFAULT 0)";
// The one row, all defaults (no state text: every state starts at its default).
inline constexpr const char* kSeedConfig =
    "INSERT INTO config DEFAULT VALUES";

inline constexpr const char* kCreateProfiles =
    "CREATE TABLE IF NOT EXISTS profiles (pk INTEGER PRIMARY KEY, name TEXT, "
    "mode INTEGER DEFAULT 0, pack1 INTEGER DEFAULT 5, puzzle1 INTEGER DEFAULT 0, "
    "pack2 INTEGER DEFAULT 5, puzzle2 INTEGER DEFAULT 0, pack3 INTEGER DEFAULT 0, "
    "puzzle3 INTEGER DEFAULT 0)";
// A new player starts on the starter pack in relax and challenge, on the first daily puzzle.
inline constexpr const char* kSeedProfile =
    "INSERT INTO profiles (pk, name, mode, pack1, puzzle1, pack2, puzzle2, pack3, puzzle3) "
    "VALUES (1, 'Player', 0, 5, 0, 5, 0, 0, 0)";

inline constexpr const char* kCreateStatistics =
    "CREATE TABLE IF NOT EXISTS statistics (name TEXT NOT NULL, value REAL DEFAULT 0)";
inline constexpr const char* kCounterNames[] = {
    "relax.beginner.count",        "relax.intermediate.count",
    "relax.advanced.count",        "relax.expert.count",
    "relax.original.count",        "relax.starterpack.count",
    "relax.total.count",           "challenge.beginner.count",
    "challenge.intermediate.count", "challenge.advanced.count",
    "challenge.expert.count",      "challenge.original.count",
    "challenge.starterpack.count", "challenge.total.count",
    "dailypuzzle.puzzles.count",   "multiplayer.puzzles.count",
    "puzzlemaster.count",          "moves.count",
    "puzzlemaster.in.a.row.count", "puzzle.2star.in.a.row.count",
    "puzzle.1star.in.a.row.count",
};
// Bound with one counter name.
inline constexpr const char* kSeedCounter = "INSERT INTO statistics (name, value) VALUES (?, 0)";

// Table names the game needs, with the statement that creates each.
struct Table {
    const char* name;
    const char* create;
};
inline constexpr Table kTables[] = {
    {"config", kCreateConfig},
    {"profiles", kCreateProfiles},
    {"statistics", kCreateStatistics},
};

namespace detail {

inline bool run(sqlite3* database, const char* sql, const char* text = nullptr)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK;
    if (ok && text != nullptr) {
        ok = sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

inline bool hasTable(sqlite3* database, const char* name)
{
    sqlite3_stmt* statement = nullptr;
    bool found = sqlite3_prepare_v2(database,
                                    "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?",
                                    -1, &statement, nullptr) == SQLITE_OK &&
                 sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC) == SQLITE_OK &&
                 sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

}  // namespace detail

// Number of the game's tables the database holds (0 to 3).
inline int countTables(sqlite3* database)
{
    int count = 0;
    for (const Table& table : kTables) {
        count += detail::hasTable(database, table.name) ? 1 : 0;
    }
    return count;
}

// Creates every missing table with its first rows, in one transaction. False when any
// statement failed (then nothing was changed).
inline bool createMissingTables(sqlite3* database)
{
    if (!detail::run(database, "BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = true;
    for (const Table& table : kTables) {
        if (!ok || detail::hasTable(database, table.name)) {
            continue;
        }
        ok = detail::run(database, table.create);
        if (table.create == kCreateConfig) {
            ok = ok && detail::run(database, kSeedConfig);
        } else if (table.create == kCreateProfiles) {
            ok = ok && detail::run(database, kSeedProfile);
        } else {
            for (const char* name : kCounterNames) {
                ok = ok && detail::run(database, kSeedCounter, name);
            }
        }
    }
    ok = ok && detail::run(database, "COMMIT");
    if (!ok) {
        detail::run(database, "ROLLBACK");
    }
    return ok;
}

}  // namespace usersschema
