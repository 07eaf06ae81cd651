#include "tools/thumbnails/ThumbnailSheets.h"

#include "tools/assetcommon/AssetFiles.h"
#include "tools/thumbnails/ThumbnailPainter.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace tools {

namespace {

struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close(handle); }
};

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

std::string columnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

// Sheets by file name, each an 880 x 880 transparent picture until drawn on.
using Sheets = std::map<std::string, Image>;

Image& sheetNamed(Sheets* sheets, const std::string& name)
{
    auto it = sheets->find(name);
    if (it == sheets->end()) {
        it = sheets->emplace(name, Image()).first;
        it->second.resize(thumb::kSheetPixels, thumb::kSheetPixels);
    }
    return it->second;
}

void placeThumbnail(Sheets* sheets, const std::string& name, int puzzle,
                    const std::vector<boardcodes::BlockSpec>& blocks, ExitSide exit)
{
    const int slot = puzzle % thumb::kPerSheet;
    paintThumbnail(blocks, exit, (slot % thumb::kPerRow) * thumb::kCellPixels,
                   (slot / thumb::kPerRow) * thumb::kCellPixels, &sheetNamed(sheets, name));
}

bool readRegular(sqlite3* db, const std::string& path, Sheets* sheets)
{
    Statement statement;
    if (sqlite3_prepare_v2(db, "SELECT pack, puzzle, board FROM puzzles ORDER BY pack, puzzle", -1,
                           &statement.handle, nullptr) != SQLITE_OK) {
        reportError(path, std::string("cannot read the puzzles: ") + sqlite3_errmsg(db));
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        const int pack = sqlite3_column_int(statement.handle, 0);
        const int puzzle = sqlite3_column_int(statement.handle, 1);
        const auto blocks = boardcodes::readBlockRecords(columnText(statement.handle, 2));
        std::string error;
        if (pack < 0 || pack > 99 || puzzle < 0 || !boardcodes::validateBlocks(blocks, &error)) {
            reportError(path, "puzzle " + std::to_string(pack) + "/" + std::to_string(puzzle) +
                                  " is not a playable board: " + error);
            return false;
        }
        placeThumbnail(sheets, regularSheetName(pack, puzzle), puzzle, blocks, ExitSide::Right);
    }
    return step == SQLITE_DONE;
}

bool readDaily(sqlite3* db, const std::string& path, Sheets* sheets)
{
    Statement statement;
    if (sqlite3_prepare_v2(db,
                           "SELECT puzzle, board, puzzletype FROM daily_puzzles WHERE pack = 0 "
                           "ORDER BY puzzle",
                           -1, &statement.handle, nullptr) != SQLITE_OK) {
        reportError(path, std::string("cannot read the daily puzzles: ") + sqlite3_errmsg(db));
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        const int puzzle = sqlite3_column_int(statement.handle, 0);
        const std::string board = columnText(statement.handle, 1);
        const PuzzleType type = sqlite3_column_int(statement.handle, 2);
        std::vector<boardcodes::BlockSpec> blocks;
        std::string error;
        if (puzzle < 0 || !boardcodes::boardStringToBlocks(board, &blocks, &error)) {
            reportError(path, "daily puzzle " + std::to_string(puzzle) +
                                  " is not a playable board: " + error);
            return false;
        }
        // Drawn as shown: the cells after the transform, the exit on its side.
        const std::string shown = boardcodes::transformBoardString(board, type);
        if (!boardcodes::boardStringToBlocks(shown, &blocks, &error)) {
            reportError(path, "daily puzzle " + std::to_string(puzzle) + " under type " +
                                  std::to_string(type) + ": " + error);
            return false;
        }
        int goalRow = 0;
        for (const auto& block : blocks) {
            if (block.goal) {
                goalRow = block.row;
            }
        }
        int column = 0;
        int row = 0;
        ExitSide exit = ExitSide::None;
        if (boardcodes::exitCellForType(type, goalRow, &column, &row)) {
            exit = column == 0 ? ExitSide::Left : ExitSide::Right;
        }
        placeThumbnail(sheets, dailySheetName(puzzle), puzzle, blocks, exit);
    }
    return step == SQLITE_DONE;
}

}  // namespace

std::string regularSheetName(int pack, int puzzle)
{
    char name[32];
    std::snprintf(name, sizeof name, "thumb%04d.png", pack * 100 + puzzle / thumb::kPerSheet);
    return name;
}

std::string dailySheetName(int puzzle)
{
    char name[32];
    std::snprintf(name, sizeof name, "thumbda%04d.png", puzzle / thumb::kPerSheet);
    return name;
}

bool writeThumbnailSheets(const std::string& database, const std::vector<std::string>& outDirs)
{
    Database db;
    if (sqlite3_open_v2(database.c_str(), &db.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        reportError(database, "cannot open the puzzle database");
        return false;
    }
    Sheets sheets;
    if (!readRegular(db.handle, database, &sheets) || !readDaily(db.handle, database, &sheets)) {
        return false;
    }
    for (const auto& entry : sheets) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!encodePng(entry.second, PngLayout::Palette, &bytes, &error)) {
            reportError(entry.first, error);
            return false;
        }
        for (const std::string& dir : outDirs) {
            if (!writeFileAtomically((std::filesystem::path(dir) / entry.first).string(), bytes)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tools
