#pragma once


#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalised when it goes. Values are only ever bound, never
// spliced into the text.
class SqlStatement {
public:
    SqlStatement(sqlite3* database, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isPrepared() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    bool bindInt(int index, int value);
    bool bindDouble(int index, double value);
    bool bindText(int index, const std::string& text);  // copied
    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when not prepared).
    int step();
    // Steps once; true when the statement completed.
    bool run();
    void reset();

    // Prepares, steps and finalises a statement without parameters; true when it completed.
    static bool execute(sqlite3* database, const char* sql);
    // The database's last error text ("no database" without one).
    static std::string errorText(sqlite3* database);
    // The database's main file, for telling which of the player's records a failed save was
    // (datafiles::noteUnsaved); empty for a database in memory or none.
    static std::string fileOf(sqlite3* database);

private:
    sqlite3_stmt* statement_ = nullptr;  // owned
};

// BEGIN ... COMMIT, rolled back when it goes without commit().
class SqlTransaction {
public:
    explicit SqlTransaction(sqlite3* database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    bool isOpen() const { return open_; }
    bool commit();

private:
    sqlite3* database_;  // weak: the caller's handle outlives the transaction
    bool open_ = false;
};
