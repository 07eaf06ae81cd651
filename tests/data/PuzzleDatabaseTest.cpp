#include "tests/data/GameDataFixture.h"

#include "game/data/Pack.h"
#include "game/data/PuzzleDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

using gamedatatest::GameDataFixture;

namespace {

// A puzzle database of the game's four tables, each row as the statement gives it.
class PuzzleDatabaseTest : public GameDataFixture {
protected:
    // Builds the database at path from the rows (statements run in order) and opens it as the
    // game does.
    sqlite3* make(const std::string& rows)
    {
        const std::string path = writable("puzzles-" + std::to_string(made_++) + ".db");
        sqlite3* writer = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &writer));
        const std::string schema =
            "CREATE TABLE packs(pack INTEGER, name TEXT, puzzles INTEGER);"
            "CREATE TABLE daily_packs(pack INTEGER, name TEXT, puzzles INTEGER);"
            "CREATE TABLE puzzles(pack INTEGER, puzzle INTEGER, minmove INTEGER, board TEXT);"
            "CREATE TABLE daily_puzzles(pack INTEGER, puzzle INTEGER, minmove INTEGER, "
            "board TEXT, puzzletype INTEGER);";
        char* message = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(writer, (schema + rows).c_str(), nullptr, nullptr,
                                          &message))
            << (message != nullptr ? message : "");
        sqlite3_free(message);
        sqlite3_close(writer);
        std::string error;
        sqlite3* database = puzzledatabase::open(path, &error);
        EXPECT_NE(nullptr, database) << error;
        return database;
    }

    int made_ = 0;
};

const char* const kGoodBoard = "0,2,1,1,2 5,0,0,0,3 ";
const char* const kGoodDailyBoard = ".....B.....B........XX..............";

}  // namespace

// A pack row that lies about its count or carries a name longer than any the game writes is
// refused in one line, and the pack holds nothing of it.
TEST_F(PuzzleDatabaseTest, PackRowsThatLieAreRefused)
{
    struct RowCase {
        const char* what;
        std::string row;
        bool found;
        int count;
    };
    const RowCase rows[] = {
        {"a sound row", "INSERT INTO packs VALUES(0,'Beginner',150);", true, 150},
        {"a count past 32 bits", "INSERT INTO packs VALUES(0,'Beginner',4294967301);", false, 0},
        {"a negative count", "INSERT INTO packs VALUES(0,'Beginner',-1);", false, 0},
        {"a count past the bound", "INSERT INTO packs VALUES(0,'Beginner',1048577);", false, 0},
        {"a name of 100000 bytes",
         "INSERT INTO packs VALUES(0,'Beginner' || printf('%.*c', 100000, 'x'),150);", false, 0},
    };
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.what);
        sqlite3* database = make(r.row);
        log.clear();
        Pack* pack = Pack::create(0, database, false);
        ASSERT_NE(nullptr, pack);
        EXPECT_EQ(r.count, pack->getPuzzleCount());
        EXPECT_EQ(r.found ? "Beginner" : "", pack->getName());
        EXPECT_EQ(r.found ? 0 : 1, log.count("refused"));
        sqlite3_close(database);
    }
}

// A puzzle row is taken only when it makes a board the game can play; every other row is
// refused with the reason.
TEST_F(PuzzleDatabaseTest, PuzzleRowsThatLieAreRefused)
{
    struct RowCase {
        const char* what;
        bool daily;
        std::string row;
        const char* reason;  // null: found
    };
    const std::string regular = "INSERT INTO puzzles VALUES(0,0,3,";
    const std::string daily = "INSERT INTO daily_puzzles VALUES(0,0,3,";
    const RowCase rows[] = {
        {"a sound regular row", false, regular + "'" + kGoodBoard + "');", nullptr},
        {"a sound daily row", true, daily + "'" + kGoodDailyBoard + "',4);", nullptr},
        {"a column that wraps round to 5 in 32 bits", false,
         regular + "'0,2,1,1,2 4294967301,0,0,0,3 ');", "leaves the grid"},
        {"a board of 100000 bytes", false,
         regular + "'" + kGoodBoard + "' || printf('%.*c', 100000, ' '));", "string or blob too big"},
        {"no goal", false, regular + "'5,0,0,0,3 ');", "goal blocks"},
        {"a puzzle type past the last", true, daily + "'" + kGoodDailyBoard + "',8);",
         "puzzle type 8"},
        {"a puzzle type past 32 bits", true, daily + "'" + kGoodDailyBoard + "',4294967296);",
         "puzzle type 4294967296"},
        {"a negative puzzle type", true, daily + "'" + kGoodDailyBoard + "',-1);",
         "puzzle type -1"},
        {"a board string cut short", true, daily + "'XX....',0);", "bad board"},
    };
    for (const RowCase& r : rows) {
        SCOPED_TRACE(r.what);
        sqlite3* database = make(r.row);
        puzzledatabase::PuzzleRow row;
        std::string error;
        const puzzledatabase::Result result =
            puzzledatabase::readPuzzle(database, 0, 0, r.daily, &row, &error);
        if (r.reason == nullptr) {
            EXPECT_EQ(puzzledatabase::Result::kFound, result) << error;
            EXPECT_EQ(2u, row.blocks.size());
            EXPECT_EQ(r.daily ? 4 : 0, row.puzzleType);
        } else {
            EXPECT_EQ(puzzledatabase::Result::kRefused, result);
            EXPECT_NE(std::string::npos, error.find(r.reason)) << error;
            EXPECT_TRUE(row.blocks.empty());
        }
        sqlite3_close(database);
    }
}

// A database whose schema is damaged is refused when it is opened, in one reason, instead of
// being read again by every query of the run.
TEST_F(PuzzleDatabaseTest, ADamagedSchemaIsRefusedAtOpen)
{
    sqlite3* database = make("INSERT INTO packs VALUES(0,'Beginner',150);");
    sqlite3_close(database);
    const std::string path = writable("puzzles-0.db");
    std::vector<unsigned char> bytes = readFile("puzzles-0.db");
    ASSERT_GT(bytes.size(), 200u);
    // The schema table's page header and cell pointers, past the file header.
    for (size_t i = 100; i < 112; ++i) {
        bytes[i] = 0xFF;
    }
    writeFile("puzzles-0.db", bytes);
    std::string error;
    EXPECT_EQ(nullptr, puzzledatabase::open(path, &error));
    EXPECT_NE(std::string::npos, error.find("malformed")) << error;
}

// Something other than a file under the database's name is refused before it is opened: a
// pipe would keep the start waiting for a writer.
TEST_F(PuzzleDatabaseTest, APipeIsNotOpened)
{
    const std::string path = writable("puzzles.db");
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    std::string error;
    EXPECT_EQ(nullptr, puzzledatabase::open(path, &error));
    EXPECT_EQ("not a file", error);
}
