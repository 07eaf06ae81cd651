// libFuzzer entries for the game's reads of its databases: the input is written to a file
// and opened as the game opens it (SQLite parses it), then read as the game reads it; the build
// picks one with PARVOLUX_FUZZ_<NAME>.
// - puzzle_database: "puzzles.db": every pack and the first puzzles of each. A row that is
//   found must make a board the game can play.
// - player_profile: "users.db" as the start checks and completes it, then the player's row.
// - config_row: "users.db" as the start checks it, then the text columns of its settings row
//   that the game parses itself (the packs marked new, the states).

#include "engine/foundation/Log.h"
#include "game/data/ConfigRow.h"
#include "game/data/ProfileRow.h"
#include "game/data/PuzzleDatabase.h"
#include "game/data/SqlStatement.h"
#include "game/data/UsersSchema.h"
#include "game/puzzle/BoardCodes.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string databasePath;

void check(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

#if defined(PARVOLUX_FUZZ_PLAYER_PROFILE) || defined(PARVOLUX_FUZZ_CONFIG_ROW)
// The player's database as the start opens it (read-write, never created) and checks it; null
// when it does not open or the check finds it unsound. The caller closes it.
sqlite3* openCheckedPlayerDatabase()
{
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(database);
        return nullptr;
    }
    bool sound = false;
    {
        SqlStatement quickCheck(database, "PRAGMA quick_check");
        const unsigned char* verdict = quickCheck.step() == SQLITE_ROW
                                           ? sqlite3_column_text(quickCheck.get(), 0)
                                           : nullptr;
        sound = verdict != nullptr && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
    }
    if (!sound) {
        sqlite3_close_v2(database);
        return nullptr;
    }
    return database;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);
    // The parsers log what they read; only problems reach standard error.
    engine::setLogEcho(engine::LogEcho::kProblems);
    const char* folder = std::getenv("TMPDIR");
    char path[4096];
    std::snprintf(path, sizeof path, "%s/parvolux-fuzz-database-XXXXXX",
                  folder != nullptr && *folder != '\0' ? folder : "/tmp");
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    databasePath = path;
    std::atexit([] {
        std::remove(databasePath.c_str());
        std::remove((databasePath + "-journal").c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(databasePath.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
    // What a lying file leaves in SQLite's journal must not carry over to the next input.
    std::remove((databasePath + "-journal").c_str());
    std::remove((databasePath + "-wal").c_str());
    std::remove((databasePath + "-shm").c_str());

#if defined(PARVOLUX_FUZZ_PUZZLE_DATABASE)
    std::string error;
    sqlite3* database = puzzledatabase::open(databasePath, &error);
    if (database == nullptr) {
        return 0;
    }
    for (const bool daily : {false, true}) {
        for (int pack = 0; pack < 6; ++pack) {
            puzzledatabase::PackRow packRow;
            const puzzledatabase::Result found =
                puzzledatabase::readPack(database, pack, daily, &packRow, &error);
            check(found == puzzledatabase::Result::kFound ||
                  (packRow.puzzleCount == 0 && packRow.name.empty()));
            check(packRow.puzzleCount >= 0 &&
                  packRow.puzzleCount <= puzzledatabase::kMaxPuzzlesPerPack);
            check(packRow.name.size() <= static_cast<size_t>(puzzledatabase::kMaxValueBytes));
            const int puzzles = packRow.puzzleCount < 4 ? packRow.puzzleCount : 4;
            for (int puzzle = -1; puzzle <= puzzles; ++puzzle) {
                puzzledatabase::PuzzleRow row;
                if (puzzledatabase::readPuzzle(database, pack, puzzle, daily, &row, &error) !=
                    puzzledatabase::Result::kFound) {
                    check(row.blocks.empty());
                    continue;
                }
                check(boardcodes::validateBlocks(row.blocks, nullptr));
                check(row.puzzleType >= 0 && row.puzzleType <= puzzledatabase::kLastPuzzleType);
                check(daily || row.puzzleType == 0);
                // What the play screen and the solver make of it.
                const std::string board = boardcodes::blocksToBoardString(row.blocks);
                check(board.size() == static_cast<size_t>(boardcodes::kBoardCells));
                boardcodes::transformBoardString(board, row.puzzleType);
                for (const boardcodes::BlockSpec& block : row.blocks) {
                    check(boardcodes::blockSpecFromValue(boardcodes::makeBlockValue(block)) ==
                          block);
                    boardcodes::transformBlock(block, row.puzzleType);
                }
            }
        }
    }
    sqlite3_close(database);
#elif defined(PARVOLUX_FUZZ_PLAYER_PROFILE)
    sqlite3* database = openCheckedPlayerDatabase();
    if (database == nullptr) {
        return 0;
    }
    if (usersschema::countTables(database) > 0) {
        usersschema::createMissingTables(database);
        profilerow::addMissingColumns(database);
        const std::string sql = std::string(profilerow::kSelectText) + " WHERE pk=?";
        SqlStatement select(database, sql.c_str());
        for (const int pk : {1, 0, -1}) {
            if (!select.isPrepared()) {
                break;
            }
            select.bindInt(1, pk);
            if (select.step() == SQLITE_ROW) {
                profilerow::Row row;
                profilerow::readRow(select.get(), &row);
            }
            select.reset();
        }
    }
    sqlite3_close_v2(database);
#elif defined(PARVOLUX_FUZZ_CONFIG_ROW)
    // The settings are read once the start has checked the database.
    sqlite3* database = openCheckedPlayerDatabase();
    if (database == nullptr) {
        return 0;
    }
    {
        SqlStatement select(database, "SELECT newpacks, state FROM config");
        // The game reads the first row; a few more give the parsers more texts.
        for (int n = 0; select.isPrepared() && n < 4 && select.step() == SQLITE_ROW; ++n) {
            const unsigned char* newPacks = sqlite3_column_text(select.get(), 0);
            configrow::PackMarks packs;
            configrow::SubPackMarks subPacks;
            configrow::parseNewPacks(
                newPacks != nullptr ? reinterpret_cast<const char*>(newPacks) : "", packs,
                subPacks);
            // What a save writes reads back as the same marks.
            configrow::PackMarks packsAgain;
            configrow::SubPackMarks subPacksAgain;
            configrow::parseNewPacks(configrow::newPacksText(packs, subPacks), packsAgain,
                                     subPacksAgain);
            check(std::memcmp(packs, packsAgain, sizeof packs) == 0 &&
                  std::memcmp(subPacks, subPacksAgain, sizeof subPacks) == 0);
            const unsigned char* stateText = sqlite3_column_text(select.get(), 1);
            configrow::States states;
            configrow::parseState(
                stateText != nullptr ? reinterpret_cast<const char*>(stateText) : nullptr,
                states);
            configrow::States statesAgain;
            const std::string written = configrow::stateText(states);
            configrow::parseState(written.c_str(), statesAgain);
            check(std::memcmp(states, statesAgain, sizeof states) == 0);
        }
    }
    sqlite3_close_v2(database);
#endif
    return 0;
}
