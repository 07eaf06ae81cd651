// userdb: writes the template player database "users.db" that the bundle carries: the tables
// the game reads and writes, with a new player's rows.
//
//   userdb OUTPUT

#include "game/data/UsersSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: userdb OUTPUT\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string temporary = output + ".tmp";
    std::remove(temporary.c_str());
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(temporary.c_str(), &database,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "userdb: cannot create %s: %s\n", temporary.c_str(),
                     database != nullptr ? sqlite3_errmsg(database) : "out of memory");
        sqlite3_close(database);
        return 1;
    }
    const bool ok = usersschema::createMissingTables(database);
    if (!ok) {
        std::fprintf(stderr, "userdb: cannot fill %s: %s\n", temporary.c_str(),
                     sqlite3_errmsg(database));
    }
    if (sqlite3_close(database) != SQLITE_OK || !ok ||
        std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "userdb: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
