/*
 * Tests the boardcodes helpers: the packed value of one block, the space-separated text records,
 * validation of a block list, conversion between block lists and 36-character board strings, move
 * codes, the board transforms of the playable puzzle types, exit cells and undo entries. Most
 * tests round-trip one form into another, for example records to blocks to records. The tests also
 * show the order the helpers expect: readBlockRecords only parses, and validateBlocks then decides
 * whether the parsed blocks make a board.
 */
#include "game/puzzle/BoardCodes.h"
#include "tests/puzzle/RandomBoards.h"

#include <gtest/gtest.h>

#include <climits>

using namespace boardcodes;

namespace {

// Fills a BlockSpec field by field in record order (column, row, horizontal, goal, length), so
// each case can be written on one line and compared whole with EXPECT_EQ.
BlockSpec spec(int column, int row, int horizontal, int goal, int length)
{
    BlockSpec b;
    b.column = column;
    b.row = row;
    b.horizontal = horizontal;
    b.goal = goal;
    b.length = length;
    return b;
}

using puzzletest::rows;

}  // namespace

TEST(BoardCodes, BlockValueRoundTrip)
{
    const BlockSpec cases[] = {spec(0, 2, 1, 1, 2), spec(5, 3, 0, 0, 3), spec(4, 5, 0, 0, 1),
                               spec(3, 0, 1, 0, 3)};
    for (const BlockSpec& b : cases) {
        // Tags each case by column and row, so spec(5, 3, ...) shows as 53. The tag is unique only
        // because every column and row here is below 10.
        SCOPED_TRACE(b.column * 10 + b.row);
        EXPECT_EQ(blockSpecFromValue(makeBlockValue(b)), b);
    }
    // The expected values show the layout: length in the lowest bits, goal at bit 2, horizontal at
    // bit 3, row from bit 4 and column from bit 8. Here 2 << 4 | 8 | 4 | 2 is 46, and the next
    // case gives 1 << 8 | 3 = 259.
    EXPECT_EQ(makeBlockValue(spec(0, 2, 1, 1, 2)), 2 << 4 | 1 << 3 | 1 << 2 | 2);
    EXPECT_EQ(makeBlockValue(spec(1, 0, 0, 0, 3)), 1 << 8 | 3);
}

TEST(BoardCodes, RecordsNeedTheirSeparator)
{
    // A record ends at a space or a newline, so the trailing newline closes the second record.
    const std::vector<BlockSpec> two = readBlockRecords("0,2,1,1,2 1,0,0,0,3\n");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], spec(0, 2, 1, 1, 2));
    EXPECT_EQ(two[1], spec(1, 0, 0, 0, 3));
    // With no separator after it, the last record is dropped, not read.
    EXPECT_TRUE(readBlockRecords("0,2,1,1,2").empty());
    // Short records make nothing; extra fields are ignored; a non-number reads as 0.
    EXPECT_TRUE(readBlockRecords("1,2,3 ").empty());
    // Six fields: the leading "x" reads as column 0, and the extra 9 is ignored.
    const std::vector<BlockSpec> odd = readBlockRecords("x,2,1,1,2,9 ");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0], spec(0, 2, 1, 1, 2));
    // Each written record is followed by a space, so the output always ends in a separator and
    // reads back unchanged.
    EXPECT_EQ(formatBlockRecords(two), "0,2,1,1,2 1,0,0,0,3 ");
    EXPECT_EQ(readBlockRecords(formatBlockRecords(two)), two);
}

TEST(BoardCodes, ValidationRefusesBrokenBoards)
{
    const BlockSpec goal = spec(0, 2, 1, 1, 2);
    struct Case {
        const char* name;
        std::vector<BlockSpec> blocks;
        bool valid;
    };
    // Length-1 blocks must be vertical ("horizontal fixed" fails). A block must fit: a horizontal
    // truck at column 4 would need columns 4 to 6. The INT_MAX cases check that counting cells on
    // from the first one does not overflow and wrap back into the grid.
    const Case cases[] = {
        {"goal alone", {goal}, true},
        {"no goal", {spec(0, 0, 1, 0, 2)}, false},
        {"two goals", {goal, spec(0, 3, 1, 1, 2)}, false},
        {"vertical goal", {spec(0, 0, 0, 1, 2)}, false},
        {"long goal", {spec(0, 2, 1, 1, 3)}, false},
        {"overlap", {goal, spec(1, 1, 0, 0, 2)}, false},
        {"off the right", {goal, spec(4, 0, 1, 0, 3)}, false},
        {"off the bottom", {goal, spec(0, 4, 0, 0, 3)}, false},
        {"negative", {goal, spec(-1, 0, 0, 0, 2)}, false},
        {"length 4", {goal, spec(0, 0, 1, 0, 4)}, false},
        {"length 0", {goal, spec(0, 0, 1, 0, 0)}, false},
        {"flag 2", {goal, spec(0, 0, 2, 0, 2)}, false},
        {"horizontal fixed", {goal, spec(5, 5, 1, 0, 1)}, false},
        {"fixed and trucks", {goal, spec(5, 5, 0, 0, 1), spec(3, 3, 0, 0, 3)}, true},
        // Cells are counted on from the first one, which may be any number a record holds.
        {"at the last column an int holds", {goal, spec(INT_MAX, 0, 1, 0, 2)}, false},
        {"at the last row an int holds", {goal, spec(0, INT_MAX, 0, 0, 3)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(validateBlocks(c.blocks, &error), c.valid);
        // The error text is filled exactly when validation fails, and it stays empty for a valid
        // board.
        EXPECT_EQ(error.empty(), c.valid);
    }
}

// Fields beyond the int range read as its ends (the records come from a database file), never
// as a cell they wrap round to, and then make no board.
TEST(BoardCodes, RecordsWithNumbersBeyondAnIntAreRefused)
{
    // 4294967301 is 2^32 + 5, and -4294967296 is -2^32. Wrapped to 32 bits they would become
    // column 5 and row 0, both inside the grid. They must instead clamp to an int end, so both
    // blocks still parse and then fail validation.
    const char* const records[] = {
        "0,2,1,1,2 4294967301,0,0,0,3 ",
        "0,2,1,1,2 5,-4294967296,0,0,3 ",
        "0,2,1,1,2 99999999999999999999,0,1,0,2 ",
        "0,2,1,1,2 0,-99999999999999999999,0,0,3 ",
    };
    for (const char* text : records) {
        SCOPED_TRACE(text);
        const std::vector<BlockSpec> blocks = readBlockRecords(text);
        ASSERT_EQ(2u, blocks.size());
        std::string error;
        EXPECT_FALSE(validateBlocks(blocks, &error));
        // Validation names a block past the edge with the phrase "leaves the grid". The test
        // matches only that phrase.
        EXPECT_NE(std::string::npos, error.find("leaves the grid")) << error;
    }
}

TEST(BoardCodes, BoardStringToRecords)
{
    // The board is given row by row: a vertical truck in column 2, rows 0 to 2, and the goal pair
    // in row 2.
    const std::string board =
        rows("..C...", "..C...", "XXC...", "......", "......", "......");
    // Records come out in scan order from the top-left. The truck's first cell is at index 2,
    // before the goal's first cell at index 12, so the truck record comes first.
    EXPECT_EQ(boardStringToBlockRecords(board), "2,0,0,0,3 0,2,1,1,2 ");
}

TEST(BoardCodes, TouchingLikeBlocksRoundTrip)
{
    // Two horizontal pairs side by side, two vertical pairs stacked, two trucks in a row:
    // the string cannot tell them apart, but splitting from the top-left finds them again.
    const std::vector<BlockSpec> blocks = {
        spec(0, 0, 1, 0, 2), spec(2, 0, 1, 0, 2), spec(0, 1, 0, 0, 2), spec(0, 3, 0, 0, 2),
        spec(1, 2, 1, 1, 2), spec(0, 5, 1, 0, 3), spec(3, 5, 1, 0, 3), spec(5, 1, 0, 0, 1),
    };
    ASSERT_TRUE(validateBlocks(blocks, nullptr));
    const std::string board = blocksToBoardString(blocks);
    // In this string, two touching horizontal pairs show as "2222" and two stacked vertical pairs
    // as four "B" cells. The two trucks make "333333", the fixed block shows as '#' and the goal
    // as "XX".
    EXPECT_EQ(board, rows("2222..", "B....#", "BXX...", "B.....", "B.....", "333333"));
    std::vector<BlockSpec> back;
    std::string error;
    // Splitting each run of like characters into blocks of that character's length, starting from
    // the top-left, gives back blocks that draw the same string.
    ASSERT_TRUE(boardStringToBlocks(board, &back, &error)) << error;
    EXPECT_EQ(blocksToBoardString(back), board);
    EXPECT_EQ(back.size(), blocks.size());
    // The records written from the string parse to the same list that boardStringToBlocks built.
    EXPECT_EQ(readBlockRecords(boardStringToBlockRecords(board)), back);
}

TEST(BoardCodes, MalformedBoardStringsAreRefused)
{
    // Each case breaks one rule: a board must hold exactly 36 known characters, whole blocks and
    // exactly one two-cell goal.
    const char* const cases[] = {
        "",                                        // empty
        "XX..................................x",   // 37 characters
        "XX...........................Q......",    // unknown character
        "XX................................B.",    // vertical block cut off by the bottom
        "XX.................................3",    // truck cut short
        "XXX.................................",    // goal of three cells
        "....................................",    // no goal
    };
    for (const char* board : cases) {
        SCOPED_TRACE(board);
        EXPECT_FALSE(boardStringToBlocks(board, nullptr, nullptr));
    }
}

TEST(BoardCodes, MoveCodeFields)
{
    // One hex digit per field: column 3, row 2, direction, distance 1. So kMoveRight shows as 2
    // here, and the next case shows kMoveDown as 8.
    const MoveCode code = makeMoveCode(3, 2, kMoveRight, 1);
    EXPECT_EQ(code, 0x3221);
    EXPECT_EQ(moveCodeColumn(code), 3);
    EXPECT_EQ(moveCodeRow(code), 2);
    EXPECT_EQ(moveCodeDirection(code), kMoveRight);
    EXPECT_EQ(moveCodeDistance(code), 1);
    EXPECT_EQ(makeMoveCode(5, 5, kMoveDown, 5), 0x5585);
}

TEST(BoardCodes, TransformsOfPlayableTypes)
{
    struct Case {
        PuzzleType type;
        BlockSpec stored;
        int column, row;
    };
    // Type 0 leaves a block in place. Type 1 mirrors rows: a vertical block of length L at row r
    // lands at row 6 - L - r, so the truck at row 0 goes to row 3. Type 5 mirrors columns in the
    // same way, and type 4 mirrors both, which sends the fixed block at (5,5) to (0,0).
    const Case cases[] = {
        {0, spec(0, 2, 1, 1, 2), 0, 2},
        {1, spec(0, 2, 1, 1, 2), 0, 3},
        {4, spec(0, 2, 1, 1, 2), 4, 3},
        {5, spec(0, 2, 1, 1, 2), 4, 2},
        {1, spec(1, 0, 0, 0, 3), 1, 3},
        {4, spec(1, 0, 0, 0, 3), 4, 3},
        {5, spec(1, 0, 0, 0, 3), 4, 0},
        {4, spec(5, 5, 0, 0, 1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.stored.column << ","
                                        << c.stored.row);
        const BlockSpec shown = transformBlock(c.stored, c.type);
        EXPECT_EQ(shown.column, c.column);
        EXPECT_EQ(shown.row, c.row);
        // A transform moves the block's first cell but never turns it, so the axis stays the same.
        EXPECT_EQ(shown.horizontal, c.stored.horizontal);
    }
    // The string transform agrees with moving every block.
    const std::vector<BlockSpec> blocks = {spec(0, 2, 1, 1, 2), spec(1, 0, 0, 0, 3),
                                           spec(3, 5, 1, 0, 3), spec(5, 4, 0, 0, 1)};
    for (PuzzleType type : {0, 1, 4, 5}) {
        std::vector<BlockSpec> shown;
        for (const BlockSpec& b : blocks) {
            shown.push_back(transformBlock(b, type));
        }
        // Transforming the drawn board must give the same string as drawing the transformed
        // blocks.
        EXPECT_EQ(transformBoardString(blocksToBoardString(blocks), type),
                  blocksToBoardString(shown))
            << "type " << type;
    }
}

TEST(BoardCodes, ExitCellsAndUnplayableTypes)
{
    int column = -1;
    int row = -1;
    // Type 1 mirrors only rows, so the exit stays in column 5. Type 5 mirrors columns and moves
    // the exit to column 0.
    ASSERT_TRUE(exitCellForType(1, 3, &column, &row));
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 3);
    ASSERT_TRUE(exitCellForType(5, 2, &column, &row));
    EXPECT_EQ(column, 0);
    // Only types 0, 1, 4 and 5 are playable. For every other type, including a negative one,
    // exitCellForType returns false.
    for (PuzzleType type : {2, 3, 6, 7, 8, -1}) {
        EXPECT_FALSE(isPlayablePuzzleType(type));
        EXPECT_FALSE(exitCellForType(type, 2, &column, &row)) << type;
    }
}

TEST(BoardCodes, UndoEntryRoundTrip)
{
    const std::string entry = makeUndoEntry(4, 3, 2001);
    // The row takes the low 4 bits, the column bits 4 to 7 and the tag bits from 8 on. The entry
    // is that number in decimal: 3 + 64 + 2001 * 256 = 512323.
    EXPECT_EQ(entry, std::to_string(3 | 4 << 4 | 2001 << 8));
    int column = 0;
    int row = 0;
    int tag = 0;
    ASSERT_TRUE(readUndoEntry(entry, &column, &row, &tag));
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(tag, 2001);
    // An empty entry fails, and so does a number followed by a non-digit character.
    EXPECT_FALSE(readUndoEntry("", &column, &row, &tag));
    EXPECT_FALSE(readUndoEntry("12a", &column, &row, &tag));
}
