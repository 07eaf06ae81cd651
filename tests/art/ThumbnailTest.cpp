/*
 * Checks the bundle's puzzle thumbnail sheets against the puzzle database: each sampled board is
 * read back from the sheet's pixels and compared cell by cell with the board stored in SQLite.
 * PuzzleDb runs queries and returns every column as text. gridOf turns block records into a 6×6
 * grid of cell kinds. decode samples the centre pixel of each board cell and picks the nearest of
 * the four painter colours. The tests also check how many sheets each pack has, check the exit
 * notch beside a daily puzzle's goal row, and check that hd and ipad share the same sheet bytes.
 */
#include "ArtBundle.h"
#include "AssetTestSupport.h"

#include "game/puzzle/BoardCodes.h"
#include "tools/thumbnails/ThumbnailPainter.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace arttest;
namespace thumb = tools::thumb;

namespace {

// Both sides of the comparison come down to these kinds; decode maps each painter colour onto one
// of them.
enum class Cell { Empty, Block, Goal, Fixed };

// The puzzle database of the bundle, opened read-only.
class PuzzleDb {
public:
    PuzzleDb()
    {
        EXPECT_EQ(sqlite3_open_v2((kBundle + "/puzzles.db").c_str(), &db_, SQLITE_OPEN_READONLY,
                                  nullptr),
                  SQLITE_OK);
    }
    ~PuzzleDb() { sqlite3_close(db_); }

    // First column of every row, as text.
    std::vector<std::vector<std::string>> rows(const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        // A failed prepare leaves statement null, so the loop is skipped and the result is empty.
        // Stepping stops at the first result that is not a row.
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            // Every column of the row is kept, in query order, and a NULL value becomes an empty
            // string.
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* t = sqlite3_column_text(statement, c);
                row.push_back(t != nullptr ? reinterpret_cast<const char*>(t) : "");
            }
            out.push_back(row);
        }
        // sqlite3_finalize accepts a null statement, so this line is reached on both paths.
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

using Grid = std::array<std::array<Cell, 6>, 6>;  // [row][column]

Grid gridOf(const std::vector<boardcodes::BlockSpec>& blocks)
{
    Grid grid;
    for (auto& row : grid) {
        row.fill(Cell::Empty);
    }
    for (const auto& b : blocks) {
        // Any block of length 1 counts as Fixed, even one marked as the goal; longer blocks are
        // Goal or Block.
        const Cell kind = b.length == 1 ? Cell::Fixed : b.goal ? Cell::Goal : Cell::Block;
        for (int i = 0; i < b.length; ++i) {
            // Horizontal blocks step along the columns and vertical ones down the rows. For
            // example, a vertical block of length 3 at row 1, column 4 fills rows 1 to 3 of column
            // 4.
            grid[b.row + (b.horizontal ? 0 : i)][b.column + (b.horizontal ? i : 0)] = kind;
        }
    }
    return grid;
}

int distance(const std::uint8_t* p, thumb::Rgb c)
{
    // Manhattan distance over the three colour channels, ignoring any fourth byte: equal colours
    // give 0, and the most it can be is 765.
    return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b);
}

// Reads the board back from the middle pixel of each cell of the thumbnail.
Grid decode(const tools::Image& sheet, int puzzle)
{
    // The caller picks the sheet, so only the slot within it matters. Slots run row by row,
    // kPerRow to a row, each kCellPixels square, with the board offset by kBoardOrigin inside its
    // slot.
    const int slot = puzzle % thumb::kPerSheet;
    const int left = (slot % thumb::kPerRow) * thumb::kCellPixels + thumb::kBoardOrigin;
    const int top = (slot / thumb::kPerRow) * thumb::kCellPixels + thumb::kBoardOrigin;
    Grid grid;
    const std::pair<Cell, thumb::Rgb> kinds[] = {{Cell::Empty, thumb::kEmpty},
                                                 {Cell::Block, thumb::kBlock},
                                                 {Cell::Goal, thumb::kGoal},
                                                 {Cell::Fixed, thumb::kFixed}};
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::uint8_t* p = sheet.pixel(left + c * thumb::kBoardCell + thumb::kBoardCell / 2,
                                                top + r * thumb::kBoardCell + thumb::kBoardCell / 2);
            Cell best = Cell::Empty;
            int bestDistance = 1 << 30;
            for (const auto& kind : kinds) {
                // Strict less-than keeps the earlier kind on a tie, so Empty wins ties.
                if (distance(p, kind.second) < bestDistance) {
                    bestDistance = distance(p, kind.second);
                    best = kind.first;
                }
            }
            // A best distance of 30 or more means no known colour is close; the cell still gets
            // the nearest kind so the grid comparison can report it.
            EXPECT_LT(bestDistance, 30) << "cell " << c << "," << r << " has no known colour";
            grid[r][c] = best;
        }
    }
    return grid;
}

}  // namespace

TEST(ArtThumbnails, RegularSheetsMatchTheirPuzzles)
{
    PuzzleDb db;
    const auto packs = db.rows("SELECT pack, puzzles FROM packs ORDER BY pack");
    ASSERT_FALSE(packs.empty());
    for (const auto& pack : packs) {
        const int number = std::stoi(pack[0]);
        const int count = std::stoi(pack[1]);
        // A sample across sheets and slots: first, second, last of a sheet, first of the next,
        // a middle one, the last puzzle of the pack.
        for (const int puzzle : {0, 1, 57, 99, 100, 1234, count - 1}) {
            // Samples past the pack's count are skipped, and count - 1 may repeat an earlier one.
            // For a pack of 80, only puzzles 0, 1, 57 and 79 are checked.
            if (puzzle >= count) {
                continue;
            }
            SCOPED_TRACE("pack " + pack[0] + " puzzle " + std::to_string(puzzle));
            const auto rows = db.rows("SELECT board FROM puzzles WHERE pack=" + pack[0] +
                                      " AND puzzle=" + std::to_string(puzzle));
            ASSERT_EQ(rows.size(), 1u);
            char name[32];
            // The sheet number joins the pack and the hundred. For example, pack 5, puzzle 1234
            // gives 5*100 + 12 = 512, so the file is thumb0512.png.
            std::snprintf(name, sizeof name, "thumb%04d.png", number * 100 + puzzle / 100);
            const tools::Image& sheet = bundleImage(std::string("images/hd/") + name);
            ASSERT_EQ(sheet.width, thumb::kSheetPixels);
            ASSERT_EQ(sheet.height, thumb::kSheetPixels);
            EXPECT_EQ(decode(sheet, puzzle), gridOf(boardcodes::readBlockRecords(rows[0][0])));
        }
        // One sheet per hundred puzzles, and no more.
        const int sheets = (count + 99) / 100;
        char last[32];
        char beyond[32];
        std::snprintf(last, sizeof last, "thumb%04d.png", number * 100 + sheets - 1);
        std::snprintf(beyond, sizeof beyond, "thumb%04d.png", number * 100 + sheets);
        EXPECT_TRUE(std::filesystem::exists(kBundle + "/images/hd/" + last)) << last;
        EXPECT_FALSE(std::filesystem::exists(kBundle + "/images/hd/" + beyond)) << beyond;
    }
}

TEST(ArtThumbnails, DailySheetsShowTheTransformedBoardAndItsExitSide)
{
    PuzzleDb db;
    // The first puzzle of each type the pack holds.
    const auto rows = db.rows(
        "SELECT puzzle, board, puzzletype FROM daily_puzzles WHERE pack=0 AND puzzle IN "
        "(SELECT MIN(puzzle) FROM daily_puzzles WHERE pack=0 GROUP BY puzzletype)");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        const int puzzle = std::stoi(row[0]);
        const int type = std::stoi(row[2]);
        SCOPED_TRACE("daily puzzle " + row[0] + " type " + row[2]);
        char name[32];
        std::snprintf(name, sizeof name, "thumbda%04d.png", puzzle / 100);
        const tools::Image& sheet = bundleImage(std::string("images/hd/") + name);
        std::vector<boardcodes::BlockSpec> blocks;
        std::string error;
        // The stored board string is transformed by the puzzle's type before decoding, and the
        // sheet must show that transformed layout.
        ASSERT_TRUE(boardcodes::boardStringToBlocks(boardcodes::transformBoardString(row[1], type),
                                                    &blocks, &error))
            << error;
        EXPECT_EQ(decode(sheet, puzzle), gridOf(blocks));
        // If several blocks are goals, the last one's row is used; with no goal the row stays 0.
        int goalRow = 0;
        for (const auto& b : blocks) {
            if (b.goal) {
                goalRow = b.row;
            }
        }
        int exitColumn = 0;
        int exitRow = 0;
        ASSERT_TRUE(boardcodes::exitCellForType(type, goalRow, &exitColumn, &exitRow));
        // The exit notch sits in the frame beside the goal row, on the exit's side only.
        const int slot = puzzle % thumb::kPerSheet;
        // Here left is the slot's own edge, without kBoardOrigin. The two probes sit 2 pixels into
        // the frame, one just past the board's right edge and one just past kFrameInset on the
        // left.
        const int left = (slot % thumb::kPerRow) * thumb::kCellPixels;
        const int y = (slot / thumb::kPerRow) * thumb::kCellPixels + thumb::kBoardOrigin +
                      goalRow * thumb::kBoardCell + thumb::kBoardCell / 2;
        const int rightX = left + thumb::kBoardOrigin + 6 * thumb::kBoardCell + 2;
        const int leftX = left + thumb::kFrameInset + 2;
        // Only column 5 counts as the right side; every other exit column is treated as the left.
        const bool right = exitColumn == 5;
        EXPECT_LT(distance(sheet.pixel(right ? rightX : leftX, y), thumb::kExit), 30);
        // The opposite side must be clearly unlike the exit colour (distance over 60), not merely
        // short of a match.
        EXPECT_GT(distance(sheet.pixel(right ? leftX : rightX, y), thumb::kExit), 60);
    }
}

TEST(ArtThumbnails, OneSheetServesBothScales)
{
    for (const char* name : {"thumb0000.png", "thumb0500.png", "thumbda0000.png"}) {
        // Whole files are compared byte for byte, so the ipad copy must be identical to the hd
        // one.
        const std::string hd = assettest::readText(kBundle + "/images/hd/" + name);
        ASSERT_FALSE(hd.empty()) << name;
        EXPECT_EQ(hd, assettest::readText(kBundle + "/images/ipad/" + name)) << name;
    }
}
