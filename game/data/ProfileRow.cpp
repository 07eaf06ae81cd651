/*
 * Describes the player's profile row and reads it from a SQLite statement. addMissingColumns
 * brings an older "profiles" table up to the full column set, so that kSelectText prepares, and
 * readRow then copies the current row into a Row.
 */
#include "game/data/ProfileRow.h"

#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace profilerow {

const char* const kSelectText =
    "SELECT name,mode,pack1,puzzle1,pack2,puzzle2,pack3,puzzle3 FROM profiles";

namespace {

// Each statement runs on its own, so one that fails, such as a column that already exists, does
// not stop the other.
const char* const kAddedColumns[] = {
    "ALTER TABLE profiles ADD COLUMN pack3 INTEGER DEFAULT 0",
    "ALTER TABLE profiles ADD COLUMN puzzle3 INTEGER DEFAULT 0",
};

int heldInt(sqlite3_stmt* statement, int column)
{
    const sqlite3_int64 value = sqlite3_column_int64(statement, column);
    // Clamps rather than truncates. For example, 4294967301 reads as INT_MAX instead of wrapping
    // to 5.
    return static_cast<int>(std::max<sqlite3_int64>(INT_MIN, std::min<sqlite3_int64>(INT_MAX, value)));
}

}  // namespace

void addMissingColumns(sqlite3* database)
{
    if (database == nullptr) {
        return;
    }
    SqlStatement test(database, kSelectText);
    // A select that prepares means every column it names already exists, so nothing is altered.
    if (test.isPrepared()) {
        return;
    }
    for (const char* sql : kAddedColumns) {
        SqlStatement::execute(database, sql);
    }
}

void readRow(sqlite3_stmt* statement, Row* row)
{
    const unsigned char* name = sqlite3_column_text(statement, 0);
    // A NULL name column gives a null pointer here, which becomes the empty string.
    row->name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    row->mode = heldInt(statement, 1);
    for (int mode = 0; mode < kModes; ++mode) {
        // The columns come in pack and puzzle pairs per mode: mode 0 reads columns 2 and 3, and
        // mode 2 reads columns 6 and 7, matching kSelectText.
        row->packs[mode] = heldInt(statement, 2 + 2 * mode);
        row->puzzles[mode] = heldInt(statement, 3 + 2 * mode);
    }
}

}  // namespace profilerow
