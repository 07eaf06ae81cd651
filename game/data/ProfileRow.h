#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The player's row of table "profiles" in "users.db": the name, the play mode and the pack and
// puzzle of each mode. The row is the player's file, so its numbers may be anything SQLite
// holds; what is read here is taken as it is but for numbers beyond the int range, which read
// as the nearer end of it (never wrapped round into range), so that the owner's checks of the
// mode and of the packs refuse them.
namespace profilerow {

constexpr int kModes = 3;  // relax, challenge, daily

// The columns read, in order, without a condition.
extern const char* const kSelectText;

struct Row {
    std::string name;
    int mode = 0;
    int packs[kModes] = {};
    int puzzles[kModes] = {};
};

// Adds the daily columns that older databases lack, when the select does not prepare; each
// statement on its own, done only when it completes.
void addMissingColumns(sqlite3* database);
// The row the select statement stands on.
void readRow(sqlite3_stmt* statement, Row* row);

}  // namespace profilerow
