/*
 * Tests the puzzle tool. Generating from the committed seed must reproduce the committed starter
 * pack. A collection written to a folder must read back the same, and reading must notice a lost
 * unique index. The verifier must report each of many deliberate breaks. committed() loads the
 * asset collection once, and smallCollection shrinks it and fills VerifyRules with the matching
 * puzzle counts. verify runs the checks and returns only the failure messages.
 */
#include "tools/puzzletool/ClusterGraph.h"
#include "tools/puzzletool/Generator.h"
#include "tools/puzzletool/PuzzleFiles.h"
#include "tools/puzzletool/Verifier.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace boardcodes;
using namespace collection;

namespace {

// The seed the committed collection was generated with.
static constexpr uint64_t kCommittedSeed = 1;
// Number of threads passed to verifyCollection.
static constexpr int kVerifyThreads = 2;

// Loads the collection on the first call only and returns the same static object after that. A
// read failure is reported as a test failure, but done is still set, so later calls do not retry
// and get whatever was loaded.
const Collection& committed()
{
    static Collection loaded;
    static bool done = false;
    if (!done) {
        std::string error;
        EXPECT_TRUE(puzzlefiles::readCollection(PARVOLUX_PUZZLE_ASSETS, &loaded, &error)) << error;
        done = true;
    }
    return loaded;
}

// mkdtemp replaces the XXXXXX with a unique name and creates the directory. An empty result means
// it failed, and callers assert on that.
std::string temporaryFolder()
{
    char pattern[] = "/tmp/puzzletool-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

// Copies the pack but keeps only the picked puzzles, in pick order. minMoveBytes is kept in step,
// one byte per puzzle. Sub-packs are rebuilt to cover indexes 0 to count - 1: four picks split
// into 0-1 ("Original") and 2-3 ("Expansion 1"). The one-sub-pack branch reuses the first
// sub-pack's name, so the pack must have at least one.
PackEntry shrink(const PackEntry& pack, std::vector<size_t> picks, bool twoSubPacks)
{
    PackEntry small = pack;
    small.puzzles.clear();
    small.minMoveBytes.clear();
    for (size_t i : picks) {
        small.puzzles.push_back(pack.puzzles[i]);
        small.minMoveBytes.push_back(pack.minMoveBytes[i]);
    }
    const int count = static_cast<int>(picks.size());
    small.subPacks.clear();
    if (twoSubPacks) {
        small.subPacks.push_back(SubPackEntry{0, count / 2 - 1, "Original"});
        small.subPacks.push_back(SubPackEntry{count / 2, count - 1, "Expansion 1"});
    } else {
        small.subPacks.push_back(SubPackEntry{0, count - 1, pack.subPacks[0].name});
    }
    return small;
}

// A few puzzles of every pack of the committed collection, still keeping every rule.
Collection smallCollection(VerifyRules* rules)
{
    const Collection& full = committed();
    Collection small;
    small.uniqueIndexes = true;
    for (const PackEntry& pack : full.packs) {
        std::vector<size_t> picks = {0, 1, 2, 3};
        // For the original pack, takes the first puzzle with at least 6, 21, 26 and 31 moves. If
        // no puzzle reaches a threshold, that pick is skipped, and the count in rules still
        // matches because it uses picks.size().
        if (pack.number == kOriginalPack) {
            picks.clear();
            for (int lowest : {6, 21, 26, 31}) {
                for (size_t i = 0; i < pack.puzzles.size(); ++i) {
                    if (pack.puzzles[i].moves >= lowest) {
                        picks.push_back(i);
                        break;
                    }
                }
            }
        }
        // Advanced and Expert get two sub-packs each, because the verifier asks Expert for at
        // least two.
        const bool two = pack.number == kAdvancedPack || pack.number == kExpertPack;
        small.packs.push_back(shrink(pack, picks, two));
        // Tells the verifier how many puzzles each shrunk pack must hold.
        rules->packPuzzles[pack.number] = static_cast<int>(picks.size());
    }
    std::vector<size_t> picks;
    // Keeps the first daily puzzle of each playable type. Sorting restores collection order, so
    // the daily list keeps its original sequence.
    for (PuzzleType type : {0, 1, 4, 5}) {
        for (size_t i = 0; i < full.daily.puzzles.size(); ++i) {
            if (full.daily.puzzles[i].type == type) {
                picks.push_back(i);
                break;
            }
        }
    }
    std::sort(picks.begin(), picks.end());
    small.daily = shrink(full.daily, picks, false);
    rules->dailyPuzzles = static_cast<int>(picks.size());
    return small;
}

std::vector<std::string> verify(const Collection& c, const VerifyRules& rules)
{
    std::vector<std::string> failures;
    std::string summary;
    // The summary is ignored; tests match only failure texts.
    verifyCollection(c, rules, kVerifyThreads, &failures, &summary);
    return failures;
}

// A block that can be added to the puzzle without changing its fewest moves.
bool addUselessBlock(PuzzleEntry& p)
{
    // Tries a length-1 block on each of the 36 cells, then a length-2 block on each. A candidate
    // is kept only if the board stays valid, the cluster graph builds and the fewest moves stay
    // p.moves. Otherwise it is removed before the next try. Returns false if no cell works.
    std::vector<BlockSpec> blocks = readBlockRecords(p.stored);
    for (int cell = 0; cell < 36 * 2; ++cell) {
        {
            BlockSpec b;
            b.column = cell % 6;
            b.row = (cell / 6) % 6;
            b.length = cell < 36 ? 1 : 2;
            blocks.push_back(b);
            ClusterGraph graph;
            if (validateBlocks(blocks, nullptr) && graph.init(blocks) &&
                graph.minMoves() == p.moves) {
                // Rewrites both forms so the stored records and the board string still describe
                // the same blocks.
                p.stored = formatBlockRecords(blocks);
                p.board = blocksToBoardString(blocks);
                return true;
            }
            blocks.pop_back();
        }
    }
    return false;
}

}  // namespace

TEST(PuzzleTool, GenerateReproducesTheCommittedStarterPack)
{
    GenerateOptions options;
    options.seed = kCommittedSeed;
    options.starterOnly = true;
    Collection generated;
    std::string error;
    ASSERT_TRUE(generateCollection(options, &generated, &error)) << error;
    const PackEntry& mine = generated.packs[kStarterPack];
    const PackEntry& theirs = committed().packs[kStarterPack];
    ASSERT_EQ(mine.puzzles.size(), theirs.puzzles.size());
    std::string bytes;
    for (size_t i = 0; i < mine.puzzles.size(); ++i) {
        // Generated puzzles keep only a board string, so each is turned into records before
        // comparing. Each move count is then appended as one byte and must equal the pack's
        // minMoveBytes.
        EXPECT_EQ(boardStringToBlockRecords(mine.puzzles[i].board), theirs.puzzles[i].stored) << i;
        EXPECT_EQ(mine.puzzles[i].moves, theirs.puzzles[i].moves) << i;
        bytes.push_back(static_cast<char>(mine.puzzles[i].moves));
    }
    EXPECT_EQ(bytes, theirs.minMoveBytes);
}

TEST(PuzzleTool, FilesReadBackAsWritten)
{
    VerifyRules rules;
    const Collection small = smallCollection(&rules);
    const std::string folder = temporaryFolder();
    ASSERT_FALSE(folder.empty());
    std::string error;
    ASSERT_TRUE(puzzlefiles::writeCollection(small, folder, &error)) << error;
    Collection back;
    ASSERT_TRUE(puzzlefiles::readCollection(folder, &back, &error)) << error;
    EXPECT_TRUE(back.uniqueIndexes);
    // The read-back collection must still pass every rule that smallCollection set.
    EXPECT_TRUE(verify(back, rules).empty());
    for (size_t p = 0; p < small.packs.size(); ++p) {
        ASSERT_EQ(back.packs[p].puzzles.size(), small.packs[p].puzzles.size());
        EXPECT_EQ(back.packs[p].minMoveBytes, small.packs[p].minMoveBytes);
        EXPECT_EQ(back.packs[p].subPacks.size(), small.packs[p].subPacks.size());
        for (size_t i = 0; i < small.packs[p].puzzles.size(); ++i) {
            EXPECT_EQ(back.packs[p].puzzles[i].stored, small.packs[p].puzzles[i].stored);
        }
    }
    // Checks the puzzle type survives the round trip; this needs at least two daily picks.
    EXPECT_EQ(back.daily.puzzles[1].type, small.daily.puzzles[1].type);

    // A database whose puzzle table lost its unique index is caught.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/puzzles.db").c_str(), &db), SQLITE_OK);
    // Dropping this index must make the next read set uniqueIndexes to false.
    EXPECT_EQ(sqlite3_exec(db, "DROP INDEX puzzles_pack_puzzle", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(puzzlefiles::readCollection(folder, &back, &error)) << error;
    EXPECT_FALSE(back.uniqueIndexes);
    // Removes the temporary folder through the shell; the quotes keep the path as one argument.
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(PuzzleTool, VerifyCatchesBrokenCollections)
{
    VerifyRules rules;
    const Collection good = smallCollection(&rules);
    ASSERT_TRUE(verify(good, rules).empty());

    struct Case {
        const char* name;
        std::function<void(Collection&, VerifyRules&)> breakIt;
        const char* expected;
    };
    // Each case breaks one property of a copy and names a phrase expected among the failure
    // messages. In "mirror image", puzzle 1 becomes the type-1 mirror of puzzle 0, so transformed
    // boards must count as the same. "overlapping records" repeats the first record with its
    // separator, "record without separator" drops the final space, and "descending" swaps puzzles
    // and bytes together so only the order is wrong.
    const Case cases[] = {
        {"wrong minmove", [](Collection& c, VerifyRules&) { c.packs[1].puzzles[0].moves += 1; },
         "minmove says"},
        {"minimum-move byte",
         [](Collection& c, VerifyRules&) { c.daily.minMoveBytes[0] ^= 1; },
         "disagrees with minmove"},
        {"mirror image",
         [](Collection& c, VerifyRules&) {
             PuzzleEntry& p = c.packs[0].puzzles[1];
             const PuzzleEntry& q = c.packs[0].puzzles[0];
             p.board = transformBoardString(q.board, 1);
             p.stored = boardStringToBlockRecords(p.board);
         },
         "the same board"},
        {"overlapping records",
         [](Collection& c, VerifyRules&) {
             std::string& s = c.packs[2].puzzles[0].stored;
             s += s.substr(0, s.find(' ') + 1);
         },
         "bad block records"},
        {"record without separator",
         [](Collection& c, VerifyRules&) { c.packs[3].puzzles[0].stored.pop_back(); },
         "written form"},
        {"useless block",
         [](Collection& c, VerifyRules&) {
             bool added = false;
             for (size_t i = 0; i < c.packs[1].puzzles.size() && !added; ++i) {
                 added = addUselessBlock(c.packs[1].puzzles[i]);
             }
             ASSERT_TRUE(added);
         },
         "without changing the minimum"},
        {"descending",
         [](Collection& c, VerifyRules&) {
             std::swap(c.packs[4].puzzles[0], c.packs[4].puzzles[3]);
             std::swap(c.packs[4].minMoveBytes[0], c.packs[4].minMoveBytes[3]);
         },
         "fewer moves than"},
        {"sub-pack gap", [](Collection& c, VerifyRules&) { c.packs[2].subPacks[1].start += 1; },
         "expected to start"},
        {"unknown sub-pack name",
         [](Collection& c, VerifyRules&) { c.packs[0].subPacks[0].name = "Advanced"; },
         "unknown name"},
        {"one sub-pack for Expert",
         [](Collection& c, VerifyRules&) {
             // Drops the second sub-pack and stretches the first over all four puzzles, so the
             // sub-pack coverage stays whole and only the count breaks.
             c.packs[3].subPacks.pop_back();
             c.packs[3].subPacks[0].end = 3;
         },
         "at least two sub-packs"},
        {"unplayable type", [](Collection& c, VerifyRules&) { c.daily.puzzles[0].type = 2; },
         "cannot be played"},
        {"no fixed block",
         [](Collection& c, VerifyRules&) {
             std::string& s = c.daily.puzzles[1].stored;
             for (char& ch : s) {
                 ch = ch == kFixed ? kEmpty : ch;
             }
             c.daily.puzzles[1].board = s;
         },
         "no fixed block"},
        {"too easy for Expert",
         [](Collection& c, VerifyRules&) { c.packs[3].puzzles[0] = c.packs[5].puzzles[0]; },
         "is outside"},
        {"missing index", [](Collection& c, VerifyRules&) { c.uniqueIndexes = false; },
         "unique index"},
        {"pack size", [](Collection&, VerifyRules& r) { r.packPuzzles[3] += 1; }, "puzzles, not"},
    };
    // Every case starts from fresh copies of the good collection and its rules, so the breaks
    // never add up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Collection broken = good;
        VerifyRules brokenRules = rules;
        c.breakIt(broken, brokenRules);
        const std::vector<std::string> failures = verify(broken, brokenRules);
        bool found = false;
        for (const std::string& f : failures) {
            // A case passes when any failure message contains its phrase; other failures are
            // allowed.
            found = found || f.find(c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << "expected \"" << c.expected << "\" among " << failures.size()
                           << " failures" << (failures.empty() ? "" : ": " + failures[0]);
    }
}
