/*
 * Reads packs and puzzles from a read-only SQLite puzzle database. open checks the file's kind,
 * caps value length on the connection and reads the schema once, so that later failures point at
 * single rows. Each of readPack and readPuzzle prepares its own statement, binds the pack (and
 * puzzle), steps once with stepOnce and checks every column before anything is written to the
 * caller's row. Every failure leaves that row at its default and sets the error text.
 */
#include "game/data/PuzzleDatabase.h"

#include "engine/platform/RegularFile.h"
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>

namespace puzzledatabase {

namespace {

const char* const kPackQuery = "SELECT name,puzzles FROM packs WHERE pack=?";
const char* const kDailyPackQuery = "SELECT name,puzzles FROM daily_packs WHERE pack=?";
const char* const kDailyQuery =
    "SELECT minmove,board,puzzletype FROM daily_puzzles WHERE pack=? AND puzzle=?";
const char* const kRegularQuery = "SELECT minmove,board FROM puzzles WHERE pack=? AND puzzle=?";

// The text of a column, refused when it is longer than the game takes.
bool columnText(sqlite3_stmt* statement, int column, std::string* text, std::string* error)
{
    // The length is checked first, so an oversized value is refused without being copied into a
    // string. A NULL column has length 0 and reads as the empty string.
    const int bytes = sqlite3_column_bytes(statement, column);
    if (bytes < 0 || bytes > kMaxValueBytes) {
        *error = "a value of " + std::to_string(bytes) + " bytes, over the bound of " +
                 std::to_string(kMaxValueBytes);
        return false;
    }
    const unsigned char* value = sqlite3_column_text(statement, column);
    text->assign(value != nullptr ? reinterpret_cast<const char*>(value) : "");
    return true;
}

// Steps the statement once: kFound with a row, kNoRow without, kRefused with SQLite's reason
// when the step fails (a value over the connection's bound, a damaged file).
Result stepOnce(sqlite3* database, SqlStatement& statement, std::string* error)
{
    // Only the first row matters: the queries select by key, and any further row is never stepped
    // to.
    const int result = statement.step();
    if (result == SQLITE_ROW) {
        return Result::kFound;
    }
    if (result == SQLITE_DONE) {
        return Result::kNoRow;
    }
    *error = SqlStatement::errorText(database);
    return Result::kRefused;
}

}  // namespace

sqlite3* open(const std::string& path, std::string* error)
{
    // SQLite reads the file a page at a time, whatever its size; only its kind is checked.
    using Status = engine::FileUtils::Status;
    // Passes the largest int64 as the size limit, so that the call judges only what kind of file
    // it is.
    constexpr int64_t kAnySize = std::numeric_limits<int64_t>::max();
    // Only NOT_REGULAR_FILE is refused here. A missing path falls through, and the read-only
    // sqlite3_open_v2 then fails because it does not create files.
    if (engine::openRegularFile(path, kAnySize, nullptr, nullptr) ==
        Status::NOT_REGULAR_FILE) {
        *error = "not a file";
        return nullptr;
    }
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = database != nullptr ? sqlite3_errmsg(database) : "cannot open";
        // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here.
        // Closing a null handle does nothing.
        sqlite3_close(database);
        return nullptr;
    }
    // Caps the length of any string or blob on this connection at kMaxValueBytes, so a larger
    // value makes the step fail instead of being returned.
    sqlite3_limit(database, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // SQLite reads the schema at the first statement and again at every later one while it is
    // damaged: a damaged one is found here, once, rather than by every query of the run.
    bool schemaRead = false;
    {
        // The inner block ends the statement's life before the connection can be closed below.
        SqlStatement schema(database, "SELECT count(*) FROM sqlite_master");
        schemaRead = schema.isPrepared() && schema.step() == SQLITE_ROW;
    }
    if (!schemaRead) {
        *error = SqlStatement::errorText(database);
        sqlite3_close(database);
        return nullptr;
    }
    return database;
}

Result readPack(sqlite3* database, int pack, bool daily, PackRow* row, std::string* error)
{
    *row = PackRow();
    SqlStatement statement(database, daily ? kDailyPackQuery : kPackQuery);
    if (database == nullptr || !statement.isPrepared()) {
        *error = SqlStatement::errorText(database);
        return Result::kCannotPrepare;
    }
    statement.bindInt(1, pack);
    const Result stepped = stepOnce(database, statement, error);
    if (stepped != Result::kFound) {
        return stepped;
    }
    const sqlite3_int64 count = sqlite3_column_int64(statement.get(), 1);
    // The count is checked before the name is read. For example, a count of -1 or of 2^20 + 1
    // refuses the row, while 0 to 2^20 is kept.
    if (count < 0 || count > kMaxPuzzlesPerPack) {
        *error = "a puzzle count of " + std::to_string(count);
        return Result::kRefused;
    }
    std::string name;
    if (!columnText(statement.get(), 0, &name, error)) {
        return Result::kRefused;
    }
    row->name = std::move(name);
    row->puzzleCount = static_cast<int>(count);
    return Result::kFound;
}

Result readPuzzle(sqlite3* database, int pack, int puzzle, bool daily, PuzzleRow* row,
                  std::string* error)
{
    *row = PuzzleRow();
    SqlStatement statement(database, daily ? kDailyQuery : kRegularQuery);
    if (database == nullptr || !statement.isPrepared()) {
        *error = SqlStatement::errorText(database);
        return Result::kCannotPrepare;
    }
    statement.bindInt(1, pack);
    statement.bindInt(2, puzzle);
    const Result stepped = stepOnce(database, statement, error);
    if (stepped != Result::kFound) {
        return stepped;
    }
    std::string board;
    if (!columnText(statement.get(), 1, &board, error)) {
        return Result::kRefused;
    }
    // Results are built in a local row and moved into *row only after every check passes.
    PuzzleRow found;
    std::string why;
    if (daily) {
        const sqlite3_int64 type = sqlite3_column_int64(statement.get(), 2);
        // A daily row's type must be 0 to kLastPuzzleType; otherwise it is refused before its
        // board is parsed.
        if (type < 0 || type > kLastPuzzleType) {
            *error = "puzzle type " + std::to_string(type) + " is not one of 0-" +
                     std::to_string(kLastPuzzleType);
            return Result::kRefused;
        }
        found.puzzleType = static_cast<int>(type);
        if (!boardcodes::boardStringToBlocks(board, &found.blocks, &why)) {
            *error = "bad board \"" + board + "\": " + why;
            return Result::kRefused;
        }
    } else {
        // Regular rows hold block records rather than a board string, so they are read first and
        // then validated as a whole.
        found.blocks = boardcodes::readBlockRecords(board);
        if (!boardcodes::validateBlocks(found.blocks, &why)) {
            *error = "bad block records \"" + board + "\": " + why;
            return Result::kRefused;
        }
    }
    *row = std::move(found);
    return Result::kFound;
}

}  // namespace puzzledatabase
