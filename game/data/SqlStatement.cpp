/*
 * Wraps one prepared SQLite statement and one transaction, each freeing its handle in its
 * destructor. A statement that failed to prepare keeps a null handle, so its binds give false and
 * step gives SQLITE_MISUSE instead of crashing. The transaction begins on construction and rolls
 * back on destruction unless commit succeeded.
 */
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3* database, const char* sql)
{
    if (database != nullptr &&
        sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(statement_);
}

bool SqlStatement::bindInt(int index, int value)
{
    return statement_ != nullptr && sqlite3_bind_int(statement_, index, value) == SQLITE_OK;
}

bool SqlStatement::bindDouble(int index, double value)
{
    return statement_ != nullptr && sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
}

bool SqlStatement::bindText(int index, const std::string& text)
{
    return statement_ != nullptr &&
           sqlite3_bind_text(statement_, index, text.c_str(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

int SqlStatement::step()
{
    return statement_ != nullptr ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

bool SqlStatement::run()
{
    // Only SQLITE_DONE counts; a statement that yields a row (SQLITE_ROW) gives false.
    return step() == SQLITE_DONE;
}

void SqlStatement::reset()
{
    if (statement_ != nullptr) {
        sqlite3_reset(statement_);
        // Bindings are cleared too, so an unbound parameter of the next run is NULL.
        sqlite3_clear_bindings(statement_);
    }
}

bool SqlStatement::execute(sqlite3* database, const char* sql)
{
    SqlStatement statement(database, sql);
    return statement.run();
}

std::string SqlStatement::errorText(sqlite3* database)
{
    return database != nullptr ? sqlite3_errmsg(database) : "no database";
}

std::string SqlStatement::fileOf(sqlite3* database)
{
    const char* file = database != nullptr ? sqlite3_db_filename(database, "main") : nullptr;
    // Temporary and in-memory databases give an empty name.
    return file != nullptr ? file : "";
}

SqlTransaction::SqlTransaction(sqlite3* database) : database_(database)
{
    // IMMEDIATE takes the write lock at once, so the transaction's writes do not meet a busy lock
    // later.
    open_ = SqlStatement::execute(database_, "BEGIN IMMEDIATE");
}

SqlTransaction::~SqlTransaction()
{
    if (open_) {
        SqlStatement::execute(database_, "ROLLBACK");
    }
}

bool SqlTransaction::commit()
{
    if (!open_) {
        return false;
    }
    // A failed COMMIT leaves open_ true, so the destructor still rolls back.
    open_ = !SqlStatement::execute(database_, "COMMIT");
    return !open_;
}
