/*
 * Draws thumbnail sheets from a read-only SQLite puzzle database: regular puzzles first, then the
 * pack-0 daily puzzles. Each row goes to one SheetWriter, which paints it into the current
 * 100-slot picture. When a row's sheet name differs from the one being drawn, the writer encodes
 * the finished picture once as a palette PNG, writes it into every output folder and clears it.
 * Both queries must therefore return rows grouped by sheet. Any bad board or failed write stops
 * the run.
 */
#include "tools/thumbnails/ThumbnailSheets.h"

#include "tools/assetcommon/AssetFiles.h"
#include "tools/thumbnails/ThumbnailPainter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tools {

namespace {

// Closes the connection on every return path; closing a null handle is a harmless no-op.
struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close(handle); }
};

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// A NULL column reads as an empty string.
std::string columnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

// The sheet being drawn. Puzzles arrive in sheet order, so one picture is drawn, written and
// cleared for the next sheet: a few megabytes in use instead of one picture per sheet.
class SheetWriter {
public:
    explicit SheetWriter(const std::vector<std::string>& outDirs) : outDirs_(outDirs)
    {
        picture_.resize(thumb::kSheetPixels, thumb::kSheetPixels);
    }

    // A change of name first writes out the previous sheet. A name met again after another sheet
    // has started gets a blank picture and overwrites its file. The slot is puzzle % 100: puzzle
    // 237 goes to slot 37, which is column 7, row 3, drawn at pixel (616, 264).
    bool place(const std::string& name, int puzzle,
               const std::vector<boardcodes::BlockSpec>& blocks, ExitSide exit)
    {
        if (name != name_ && !flush()) {
            return false;
        }
        name_ = name;
        const int slot = puzzle % thumb::kPerSheet;
        paintThumbnail(blocks, exit, (slot % thumb::kPerRow) * thumb::kCellPixels,
                       (slot / thumb::kPerRow) * thumb::kCellPixels, &picture_);
        return true;
    }

    // Writes the sheet drawn so far (if any) into every folder and clears the picture.
    bool flush()
    {
        if (name_.empty()) {
            return true;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        // The sheet is encoded once and the same bytes go to every folder, stopping at the first
        // failed write.
        if (!encodePng(picture_, PngLayout::Palette, &bytes, &error)) {
            reportError(name_, error);
            return false;
        }
        for (const std::string& dir : outDirs_) {
            if (!writeFileAtomically((std::filesystem::path(dir) / name_).string(), bytes)) {
                return false;
            }
        }
        // All-zero pixels leave the unused slots of the next sheet transparent.
        std::fill(picture_.rgba.begin(), picture_.rgba.end(), 0);
        name_.clear();
        return true;
    }

private:
    // Held by reference, so the caller's folder list must outlive the writer.
    const std::vector<std::string>& outDirs_;
    Image picture_;
    std::string name_;
};

bool readRegular(sqlite3* db, const std::string& path, SheetWriter* sheets)
{
    Statement statement;
    // Ordering by pack and then puzzle keeps each sheet's rows together.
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
        // Rejects packs outside 0 to 99, negative puzzle numbers and any board that validateBlocks
        // refuses. One bad row stops the whole run.
        if (pack < 0 || pack > 99 || puzzle < 0 || !boardcodes::validateBlocks(blocks, &error)) {
            reportError(path, "puzzle " + std::to_string(pack) + "/" + std::to_string(puzzle) +
                                  " is not a playable board: " + error);
            return false;
        }
        if (!sheets->place(regularSheetName(pack, puzzle), puzzle, blocks, ExitSide::Right)) {
            return false;
        }
    }
    // Only a clean end of rows counts as success.
    return step == SQLITE_DONE;
}

bool readDaily(sqlite3* db, const std::string& path, SheetWriter* sheets)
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
        // The stored board is checked before its transform, so a broken stored board and a failed
        // transform give different messages.
        if (puzzle < 0 || !boardcodes::boardStringToBlocks(board, &blocks, &error)) {
            reportError(path, "daily puzzle " + std::to_string(puzzle) +
                                  " is not a playable board: " + error);
            return false;
        }
        // Drawn as shown: the cells after the transform, the exit on its side.
        const std::string shown = boardcodes::transformBoardString(board, type);
        // Reparsing replaces the blocks with the cells as the player sees them.
        if (!boardcodes::boardStringToBlocks(shown, &blocks, &error)) {
            reportError(path, "daily puzzle " + std::to_string(puzzle) + " under type " +
                                  std::to_string(type) + ": " + error);
            return false;
        }
        // If there are several goal blocks, the last one's row is used. With none, row 0 is passed
        // on, but the painter then draws no marker.
        int goalRow = 0;
        for (const auto& block : blocks) {
            if (block.goal) {
                goalRow = block.row;
            }
        }
        int column = 0;
        int row = 0;
        ExitSide exit = ExitSide::None;
        // An exit cell in column 0 means the left side and any other column means the right. No
        // exit cell means no marker.
        if (boardcodes::exitCellForType(type, goalRow, &column, &row)) {
            exit = column == 0 ? ExitSide::Left : ExitSide::Right;
        }
        if (!sheets->place(dailySheetName(puzzle), puzzle, blocks, exit)) {
            return false;
        }
    }
    return step == SQLITE_DONE;
}

}  // namespace

std::string regularSheetName(int pack, int puzzle)
{
    char name[32];
    // For example, pack 3, puzzle 237 gives 3 * 100 + 2 = 302, which is "thumb0302.png".
    std::snprintf(name, sizeof name, "thumb%04d.png", pack * 100 + puzzle / thumb::kPerSheet);
    return name;
}

std::string dailySheetName(int puzzle)
{
    char name[32];
    // For example, daily puzzle 150 lands on "thumbda0001.png".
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
    SheetWriter sheets(outDirs);
    // Stops at the first failure. The last regular sheet is written when the first daily row
    // brings a new name, or by the closing flush if there are no daily rows. The closing flush
    // always writes whatever sheet is still open.
    return readRegular(db.handle, database, &sheets) && readDaily(db.handle, database, &sheets) &&
           sheets.flush();
}

}  // namespace tools
