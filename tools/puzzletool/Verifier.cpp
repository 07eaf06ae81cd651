/*
 * Checks a read-back collection against the game's rules, collecting every failure rather than
 * stopping at the first. verifyCollection first runs the pack-level checks and the duplicate-board
 * test one after another. It then hands one Job per puzzle to runJobs; each job solves its board
 * with searchSolution and, for packs that demand it, tests whether a block could be dropped.
 * Results are merged in job order, so the failure list is the same for any thread count, and a
 * per-pack summary counts how many puzzles need each move count.
 */
#include "tools/puzzletool/Verifier.h"

#include "game/puzzle/SolverSearch.h"
#include "tools/puzzletool/ClusterGraph.h"
#include "tools/puzzletool/Jobs.h"

#include <map>
#include <set>

using namespace boardcodes;
using namespace collection;

namespace {

// Upper bound on the number of sub-packs checkPack accepts for one pack.
static constexpr int kMaxSubPacks = 22;  // sub-packs a pack may have (the config's flags)

// Inclusive bounds on the solved move count, and whether uselessBlock must find that every
// non-goal block matters.
struct PackRule {
    int lowest;   // fewest moves allowed
    int highest;  // most moves allowed
    bool everyBlockMatters;
};

// Indexed by pack number.
const PackRule kPackRules[kRegularPacks] = {
    {6, 20, false}, {21, 25, true}, {26, 30, true}, {31, 255, true}, {1, 255, false}, {2, 12, false},
};
// The daily pack's bounds, with no block test.
const PackRule kDailyRule = {10, 40, false};

// The bands Original must mix.
const int kBands[][2] = {{6, 20}, {21, 25}, {26, 30}, {31, 255}};

// One puzzle to check. The pointers refer into the collection and the rule tables, which must
// outlive runJobs.
struct Job {
    const PackEntry* pack;
    size_t index;
    bool daily;
    const PackRule* rule;
};

// Names a puzzle in failure texts, for example "pack 2 puzzle 14".
std::string where(const Job& job)
{
    return std::string(job.daily ? "daily " : "pack ") + std::to_string(job.pack->number) +
           " puzzle " + std::to_string(job.index);
}

// Which blocks the solution moves (first move first). Removing such a block can only shorten
// the puzzle: the other moves stay legal and still reach the exit.
std::vector<bool> movedBlocks(std::vector<BlockSpec> blocks, const std::vector<MoveCode>& moves)
{
    // blocks is a copy, so moving its entries here replays the solution without touching the
    // caller's board.
    std::vector<bool> moved(blocks.size(), false);
    for (MoveCode m : moves) {
        // A move names the position of the block it moves by column and row. The first block at
        // that position takes the move, and a move matching no block is ignored.
        for (size_t i = 0; i < blocks.size(); ++i) {
            BlockSpec& b = blocks[i];
            if (b.column != moveCodeColumn(m) || b.row != moveCodeRow(m)) {
                continue;
            }
            const int d = moveCodeDistance(m);
            switch (moveCodeDirection(m)) {
                case kMoveLeft: b.column -= d; break;
                case kMoveRight: b.column += d; break;
                case kMoveUp: b.row -= d; break;
                // Any direction other than left, right or up is treated as down.
                default: b.row += d; break;
            }
            moved[i] = true;
            break;
        }
    }
    return moved;
}

// Every non-goal block must matter: without it the puzzle needs fewer moves. Only the blocks
// the solution leaves in place need a search of their own.
std::string uselessBlock(const std::vector<BlockSpec>& blocks, int moves,
                         const std::vector<MoveCode>& solution)
{
    // Goal blocks and moved blocks are skipped, so the costly search runs only for blocks the
    // solution never touches.
    const std::vector<bool> moved = movedBlocks(blocks, solution);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].goal != 0 || moved[i]) {
            continue;
        }
        std::vector<BlockSpec> without = blocks;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        ClusterGraph graph;
        // Block i is reported when init rejects the reduced board, or when minMoves, given a limit
        // one below the solution length, answers negative. The first such block ends the scan and
        // comes back as its block record; an empty string means none was found.
        if (!graph.init(without) || graph.minMoves(moves - 1) < 0) {
            return formatBlockRecords({blocks[i]});
        }
    }
    return std::string();
}

std::vector<std::string> checkPuzzle(const Job& job)
{
    std::vector<std::string> failures;
    const PuzzleEntry& p = job.pack->puzzles[job.index];
    const std::string at = where(job);
    std::vector<BlockSpec> blocks;
    std::string error;
    // Daily puzzles are checked as board strings and must have a block of length 1 and a playable
    // type. A bad string or type ends the check, since the solving below cannot run without them.
    if (job.daily) {
        if (!boardStringToBlocks(p.stored, &blocks, &error)) {
            failures.push_back(at + ": bad board string: " + error);
            return failures;
        }
        bool fixed = false;
        for (const BlockSpec& b : blocks) {
            fixed = fixed || b.length == 1;
        }
        if (!fixed) {
            failures.push_back(at + ": no fixed block");
        }
        if (!isPlayablePuzzleType(p.type)) {
            failures.push_back(at + ": puzzle type " + std::to_string(p.type) +
                               " cannot be played");
            return failures;
        }
    } else {
        // Regular puzzles are decoded from block records, and re-encoding must give back the
        // stored text exactly; a difference is reported but the solving still goes on.
        blocks = readBlockRecords(p.stored);
        if (!validateBlocks(blocks, &error)) {
            failures.push_back(at + ": bad block records: " + error);
            return failures;
        }
        if (formatBlockRecords(blocks) != p.stored) {
            failures.push_back(at + ": block records not in the written form: \"" + p.stored +
                               "\"");
        }
    }
    // Solve what the player sees, with the exit of the shown goal row.
    const std::string shown = transformBoardString(blocksToBoardString(blocks), p.type);
    // The goal row is the row of the first goal cell, scanning the transformed board row by row;
    // it stays -1 when no goal cell shows. exitCellForType turns the type and that row into the
    // exit cell.
    int goalRow = -1;
    for (int i = 0; i < kBoardCells; ++i) {
        if (shown[i] == kGoal) {
            goalRow = i / kBoardSize;
            break;
        }
    }
    int exitColumn = 0;
    int exitRow = 0;
    exitCellForType(p.type, goalRow, &exitColumn, &exitRow);
    // An unsolvable board ends the check, since every later test needs the move count.
    const SearchResult result = searchSolution(shown, exitColumn, exitRow);
    if (result.status != SearchStatus::kSolved) {
        failures.push_back(at + ": has no solution");
        return failures;
    }
    const int moves = static_cast<int>(result.moves.size());
    if (moves == 0) {
        failures.push_back(at + ": the goal block starts on the exit");
    }
    // The solved length must equal the stored minmove and lie within the rule's inclusive range:
    // under the rule 21-25, a 26-move solution fails the range test.
    if (moves != p.moves) {
        failures.push_back(at + ": minmove says " + std::to_string(p.moves) + ", solved in " +
                           std::to_string(moves));
    }
    if (moves < job.rule->lowest || moves > job.rule->highest) {
        failures.push_back(at + ": " + std::to_string(moves) + " moves is outside " +
                           std::to_string(job.rule->lowest) + "-" +
                           std::to_string(job.rule->highest));
    }
    // The block test needs at least one move, since uselessBlock searches with one move fewer.
    if (job.rule->everyBlockMatters && moves > 0) {
        const std::string useless = uselessBlock(blocks, moves, movesInPlayOrder(result));
        if (!useless.empty()) {
            failures.push_back(at + ": block " + useless + "can go without changing the minimum");
        }
    }
    return failures;
}

// Appends pack-level failures to *failures; puzzles is the count the rules ask for.
void checkPack(const PackEntry& pack, int puzzles, bool daily,
               std::vector<std::string>* failures)
{
    const std::string at = std::string(daily ? "daily pack " : "pack ") + std::to_string(pack.number);
    const std::string expectedName = daily ? dailyPackName() : packName(pack.number);
    const int count = static_cast<int>(pack.puzzles.size());
    if (pack.name != expectedName) {
        failures->push_back(at + ": named \"" + pack.name + "\", not \"" + expectedName + "\"");
    }
    if (count != puzzles) {
        failures->push_back(at + ": " + std::to_string(count) + " puzzles, not " +
                            std::to_string(puzzles));
    }
    // The min-move file must hold one byte per puzzle; the byte comparisons below cover only the
    // bytes present.
    if (pack.minMoveBytes.size() != pack.puzzles.size()) {
        failures->push_back(at + ": the minimum-move file has " +
                            std::to_string(pack.minMoveBytes.size()) + " bytes");
    }
    for (int i = 0; i < count; ++i) {
        const int moves = pack.puzzles[i].moves;
        if (moves < 1 || moves > 255) {
            failures->push_back(at + " puzzle " + std::to_string(i) + ": minmove " +
                                std::to_string(moves) + " is outside 1-255");
        }
        if (i < static_cast<int>(pack.minMoveBytes.size()) &&
            static_cast<unsigned char>(pack.minMoveBytes[i]) != moves) {
            failures->push_back(at + " puzzle " + std::to_string(i) +
                                ": the minimum-move file disagrees with minmove");
        }
        // Move counts may repeat but never drop: 6, 6, 7 passes, while 7 followed by 6 fails at
        // the second puzzle.
        if (i > 0 && moves < pack.puzzles[i - 1].moves) {
            failures->push_back(at + " puzzle " + std::to_string(i) +
                                ": fewer moves than the puzzle before it");
        }
    }
    // Sub-packs: contiguous, covering the pack, few enough, with names the game can show.
    const auto& subs = pack.subPacks;
    if (subs.empty() || static_cast<int>(subs.size()) > kMaxSubPacks) {
        failures->push_back(at + ": " + std::to_string(subs.size()) + " sub-packs");
    }
    // next is where the following sub-pack must start. Ranges 0-19 and 20-39 in a 40-puzzle pack
    // leave next at 40, which matches the count.
    int next = 0;
    for (size_t s = 0; s < subs.size(); ++s) {
        if (subs[s].start != next || subs[s].end < subs[s].start) {
            failures->push_back(at + " sub-pack " + std::to_string(s) + ": runs " +
                                std::to_string(subs[s].start) + "-" + std::to_string(subs[s].end) +
                                ", expected to start at " + std::to_string(next));
        }
        if (!isKnownSubPackName(subs[s].name)) {
            failures->push_back(at + " sub-pack " + std::to_string(s) + ": unknown name \"" +
                                subs[s].name + "\"");
        }
        next = subs[s].end + 1;
    }
    // An empty list has already been reported above, so the coverage test runs only when sub-packs
    // exist.
    if (!subs.empty() && next != count) {
        failures->push_back(at + ": the sub-packs end at " + std::to_string(next - 1) +
                            ", not at the last puzzle");
    }
    if (!daily && (pack.number == kAdvancedPack || pack.number == kExpertPack) &&
        subs.size() < 2) {
        failures->push_back(at + ": needs at least two sub-packs");
    }
    // The Original pack needs at least one puzzle in each band of kBands.
    if (!daily && pack.number == kOriginalPack) {
        for (const auto& band : kBands) {
            bool present = false;
            for (const PuzzleEntry& p : pack.puzzles) {
                present = present || (p.moves >= band[0] && p.moves <= band[1]);
            }
            if (!present) {
                failures->push_back(at + ": no puzzle of " + std::to_string(band[0]) + "-" +
                                    std::to_string(band[1]) + " moves");
            }
        }
    }
    if (daily) {
        // The daily pack must hold at least one puzzle of each of these types.
        for (PuzzleType type : {0, 1, 4, 5}) {
            bool present = false;
            for (const PuzzleEntry& p : pack.puzzles) {
                present = present || p.type == type;
            }
            if (!present) {
                failures->push_back(at + ": no puzzle of type " + std::to_string(type));
            }
        }
    }
}

// Counts puzzles per move count in ascending order: moves 6, 6, 7 give "label (3): 6:2 7:1".
std::string distribution(const PackEntry& pack, const char* label)
{
    std::map<int, int> counts;
    for (const PuzzleEntry& p : pack.puzzles) {
        ++counts[p.moves];
    }
    std::string text = std::string(label) + " (" + std::to_string(pack.puzzles.size()) + "):";
    for (const auto& entry : counts) {
        text += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
    }
    return text + "\n";
}

}  // namespace

// Returns true only when no failure was found; failures is replaced and summary is rewritten.
bool verifyCollection(const Collection& collection, const VerifyRules& rules, int threads, std::vector<std::string>* failures,
                      std::string* summary)
{
    failures->clear();
    // The rule tables are indexed by pack number, so a wrong pack count stops here before any
    // lookup.
    if (static_cast<int>(collection.packs.size()) != kRegularPacks) {
        failures->push_back("the collection has " + std::to_string(collection.packs.size()) +
                            " regular packs");
        return false;
    }
    if (!collection.uniqueIndexes) {
        failures->push_back("the puzzle tables lack a unique index on (pack, puzzle)");
    }
    std::vector<Job> jobs;
    for (const PackEntry& pack : collection.packs) {
        checkPack(pack, rules.packPuzzles[pack.number], false, failures);
        for (size_t i = 0; i < pack.puzzles.size(); ++i) {
            jobs.push_back(Job{&pack, i, false, &kPackRules[pack.number]});
        }
    }
    checkPack(collection.daily, rules.dailyPuzzles, true, failures);
    for (size_t i = 0; i < collection.daily.puzzles.size(); ++i) {
        jobs.push_back(Job{&collection.daily, i, true, &kDailyRule});
    }
    // No board twice, not even as a mirror image.
    std::map<std::string, std::string> seen;
    // canonicalKey decides which boards collide. The first board in job order is kept, and each
    // later one is reported against it.
    for (const Job& job : jobs) {
        const std::string& board = job.pack->puzzles[job.index].board;
        const auto inserted = seen.emplace(canonicalKey(board), where(job));
        if (!inserted.second) {
            failures->push_back(where(job) + ": the same board as " + inserted.first->second +
                                " (or its mirror image)");
        }
    }
    // runJobs answers in job order, so the per-puzzle failures land in the same order for any
    // thread count.
    const auto results = runJobs<std::vector<std::string>>(
        jobs.size(), threads, [&](size_t i) { return checkPuzzle(jobs[i]); });
    for (const auto& list : results) {
        failures->insert(failures->end(), list.begin(), list.end());
    }
    summary->clear();
    // The summary lists the regular packs in a fixed order, then the daily pack.
    for (int p : {kStarterPack, kBeginnerPack, kIntermediatePack, kAdvancedPack, kExpertPack,
                  kOriginalPack}) {
        *summary += distribution(collection.packs[p], packName(p));
    }
    *summary += distribution(collection.daily, dailyPackName());
    return failures->empty();
}
