// Writes the seeds of the game-data readers that have no committed fixture: a small puzzle
// database and player databases made through SQLite, the legacy files, the names of a synced
// folder and the list of achievements earned, each as the game or an older version of it
// writes them.

#include "game/data/UsersSchema.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

Bytes littleEndian(const std::vector<int32_t>& values)
{
    Bytes bytes;
    for (const int32_t value : values) {
        const auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(v >> (8 * i)));
        }
    }
    return bytes;
}

// The bytes of a database made at scratch by the statements, in small pages so that it stays
// a few kilobytes; fill (may be null) runs after them.
Bytes database(const std::filesystem::path& scratch, const char* sql,
               bool (*fill)(sqlite3*) = nullptr)
{
    std::filesystem::remove(scratch);
    sqlite3* database = nullptr;
    if (sqlite3_open(scratch.c_str(), &database) != SQLITE_OK) {
        std::fprintf(stderr, "cannot make %s\n", scratch.c_str());
        std::exit(1);
    }
    char* message = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &message) != SQLITE_OK ||
        (fill != nullptr && !fill(database))) {
        std::fprintf(stderr, "cannot fill %s: %s\n", scratch.c_str(),
                     message != nullptr ? message : sqlite3_errmsg(database));
        std::exit(1);
    }
    sqlite3_close(database);
    std::ifstream in(scratch, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(scratch);
    return bytes;
}

// The game's four puzzle tables with a few rows.
const char* const kPuzzleDatabase =
    "PRAGMA page_size=512;"
    "CREATE TABLE packs(pack INTEGER, name TEXT, puzzles INTEGER);"
    "CREATE TABLE daily_packs(pack INTEGER, name TEXT, puzzles INTEGER);"
    "CREATE TABLE puzzles(pack INTEGER, puzzle INTEGER, minmove INTEGER, board TEXT);"
    "CREATE TABLE daily_puzzles(pack INTEGER, puzzle INTEGER, minmove INTEGER, board TEXT, "
    "puzzletype INTEGER);"
    "INSERT INTO packs VALUES(0,'Beginner',2),(5,'Starter Pack',1);"
    "INSERT INTO daily_packs VALUES(0,'Daily',2);"
    "INSERT INTO puzzles VALUES(0,0,3,'0,2,1,1,2 5,0,0,0,3 '),"
    "(0,1,5,'2,2,1,1,2 4,1,0,0,2 0,0,1,0,3 5,5,0,0,1 '),(5,0,1,'0,2,1,1,2 ');"
    "INSERT INTO daily_puzzles VALUES(0,0,3,'.....B.....B........XX..............',4),"
    "(0,1,2,'#.....222...BXX...B.................',1);";

// A player database of an older version: profiles without the daily columns.
const char* const kOlderPlayerDatabase =
    "PRAGMA page_size=512;"
    "CREATE TABLE profiles (pk INTEGER PRIMARY KEY, name TEXT, mode INTEGER DEFAULT 0, "
    "pack1 INTEGER DEFAULT 5, puzzle1 INTEGER DEFAULT 0, pack2 INTEGER DEFAULT 5, "
    "puzzle2 INTEGER DEFAULT 0);"
    "INSERT INTO profiles VALUES (1, 'Player', 1, 2, 17, 5, 3);";

// A player's settings row with packs marked new and the state integers, as a save writes them.
bool fillSettingsRow(sqlite3* database)
{
    return usersschema::createMissingTables(database) &&
           sqlite3_exec(database,
                        "UPDATE config SET newpacks='0:1,3 2: 5:0,21', state='0:1,1:0,2:1,3:1,"
                        "4:0,5:1,6:1,7:1,8:1,9:1,10:1,11:1,12:1,13:1,14:1,15:0,16:1,17:1,18:0,"
                        "19:1,20:1,21:1,22:1,23:0';",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    const std::map<std::string, std::vector<Bytes>> seeds = {
        {"puzzle_database", {database(output / "scratch.db", kPuzzleDatabase)}},
        {"player_profile",
         {database(output / "scratch.db", "PRAGMA page_size=512;", usersschema::createMissingTables),
          database(output / "scratch.db", kOlderPlayerDatabase)}},
        {"config_row",
         {database(output / "scratch.db", "PRAGMA page_size=512;", fillSettingsRow),
          database(output / "scratch.db", "PRAGMA page_size=512;",
                   usersschema::createMissingTables)}},
        {"achievement_list",
         {"com.morvantic.parvolo.great_start\ncom.morvantic.parvolo.on_a_row\n",
          "com.morvantic.parvolo.first_time\r\n\ncom.morvantic.parvolo.fast_thinking"}},
        {"legacy_save",
         {littleEndian({1, 2, 5, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}), littleEndian({0, 5, 5})}},
        {"legacy_config", {Bytes("\x01\x01\x00\x02", 4), Bytes("\x01", 1)}},
        {"version_file", {littleEndian({0x1030600}), Bytes("\x07", 1)}},
        {"storage_names",
         {"pvms_statistics.dat\npvms_statistics.dat\npvms_statistics.dat.conflict-1\n"
          "pvms_statistics.dat.conflict-1.corrupt-20260101-000000\nstatistics.dat\n"
          "pvms_statistics.dat.corrupt-20260101-000000-2"}},
        {"hint_balance", {"hintpoint:3\nhintslot:5\n", "hints:2147483647\nhintpoint:-7\n"}},
        // The kernel's tables as a machine with an IPv4 and an IPv6 default route has them.
        {"route_table",
         {Bytes("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow"
                "\tIRTT\n"
                "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n") +
          Bytes(1, '\0') +
          "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
          "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n"
          "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
          "fd000000000000000000000000000001 00000400 00000005 00000000 00000003     eth0\n"}},
    };
    for (const auto& [target, inputs] : seeds) {
        const std::filesystem::path folder = output / target;
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < inputs.size(); ++i) {
            std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << inputs[i];
        }
    }
    return 0;
}
