/*
 * Generates the whole collection: first a starter pack of easy random boards, then the regular
 * packs and the fixed-block daily pack from parallel climbing chains. A chain mutates a block set
 * and jumps to the hardest position of its cluster. It then strips the blocks the puzzle does not
 * need and hands wanted results to a Family. The Family buckets them by fewest moves within bands
 * and caps each count. One set of canonical keys is shared by all three stages, so a board taken
 * earlier, in any transformed form, is never taken again. Afterwards the regular bands are dealt
 * between their main pack and Original, and every pack is cut into sub-packs.
 */
#include "tools/puzzletool/Generator.h"

#include "tools/puzzletool/ClusterGraph.h"
#include "tools/puzzletool/Jobs.h"
#include "tools/puzzletool/Random.h"

#include <algorithm>
#include <map>
#include <set>

using namespace boardcodes;
using namespace collection;

namespace {

// farthest gives distance -1 for larger clusters, so hardestOf reports them as unusable.
static constexpr size_t kMaxClusterStates = 100000;  // bigger clusters are skipped
// With 2, an accepted step can yield puzzles at moves, moves - 1 and moves - 2.
static constexpr int kNearlyHardestLevels = 2;  // extra puzzles taken from one cluster
// Shared by buildStarter and fillFamily; reaching it ends generation with an error.
static constexpr int kMaxRounds = 400;               // rounds before a family gives up
static constexpr int kChainsPerRound = 96;
static constexpr int kStepsPerChain = 120;
static constexpr int kStarterPuzzles = 60;
// Starter puzzles span 2 to 12 moves, 11 counts spread over 60 puzzles.
static constexpr int kStarterFirstMoves = 2;
static constexpr int kStarterLastMoves = 12;
static constexpr int kSubPackSize = 200;  // puzzles per sub-pack (two list pages)
static constexpr int kBeginnerSubPackSize = 250;
// Equals the daily bands' totals, 250 + 230 + 120, and serves as the size of the daily pack's
// single sub-pack.
static constexpr int kDailyPuzzles = 600;
// Orientations dealt at random to daily puzzles; starter and regular puzzles keep the default type
// 0.
static constexpr PuzzleType kDailyTypes[] = {0, 1, 4, 5};

// A band of fewest-move counts that one family of searches must fill.
struct Band {
    int lowest;
    int highest;
    int total;       // puzzles wanted in the band
    // Caps leave little slack: 6–20 spans 15 counts, and 15 × 300 = 4500 is only 50 above the
    // band's 4450, so nearly every count must fill.
    int perMoveCap;  // at most this many of one move count, so the band ramps evenly
};

// Regular packs: Beginner and part of Original from the first band, Intermediate, Advanced,
// Expert likewise, with Original taking an even share of each.
const Band kRegularBands[] = {
    {6, 20, 4450, 300},
    {21, 25, 2250, 455},
    {26, 30, 1200, 245},
    {31, 255, 900, 1000000},
};
// Sums to 1000; with each band filled to its total, the main packs keep 4000, 2000, 1000 and 800.
const int kOriginalShare[] = {450, 250, 200, 100};
const int kMainPack[] = {kBeginnerPack, kIntermediatePack, kAdvancedPack, kExpertPack};

// No band is open-ended, so each one stops taking puzzles at its total.
const Band kDailyBands[] = {
    {10, 20, 250, 25},
    {21, 30, 230, 25},
    {31, 40, 120, 20},
};

// moves -1 marks a rejected result; board is the string form of the stripped blocks.
struct Candidate {
    std::string board;
    int moves = -1;
    std::vector<BlockSpec> blocks;
};

bool addRandomBlock(Random& random, std::vector<BlockSpec>& blocks, bool fixed)
{
    // Up to 40 random placements; validateBlocks decides whether each one fits.
    for (int attempt = 0; attempt < 40; ++attempt) {
        BlockSpec b;
        if (fixed) {
            b.length = 1;
            b.horizontal = 0;
        } else {
            // A length-3 block when below(5) gives 0, otherwise length 2.
            b.length = random.below(5) == 0 ? 3 : 2;
            b.horizontal = random.below(2);
        }
        if (b.horizontal != 0) {
            b.row = random.below(kBoardSize);
            // A block in the goal's row could never let the goal out.
            if (b.row == kGoalRow) {
                continue;
            }
            // kBoardSize + 1 - length is the number of starts that keep the far end on the board.
            b.column = random.below(kBoardSize + 1 - b.length);
        } else {
            b.column = random.below(kBoardSize);
            b.row = random.below(kBoardSize + 1 - b.length);
        }
        blocks.push_back(b);
        if (validateBlocks(blocks, nullptr)) {
            return true;
        }
        // A failed placement is taken back, so on false the list is as it came in.
        blocks.pop_back();
    }
    return false;
}

std::vector<BlockSpec> randomBlocks(Random& random, int movable, int fixed)
{
    std::vector<BlockSpec> blocks(1);
    blocks[0].column = random.below(kBoardSize - 2);
    blocks[0].row = kGoalRow;
    blocks[0].horizontal = 1;
    blocks[0].goal = 1;
    blocks[0].length = 2;
    // Fixed cells are placed before movable blocks; a failed addRandomBlock is ignored, so a board
    // can end with fewer blocks than asked.
    for (int i = 0; i < fixed; ++i) {
        addRandomBlock(random, blocks, true);
    }
    for (int i = 0; i < movable; ++i) {
        addRandomBlock(random, blocks, false);
    }
    return blocks;
}

int countFixed(const std::vector<BlockSpec>& blocks)
{
    return static_cast<int>(
        std::count_if(blocks.begin(), blocks.end(), [](const BlockSpec& b) { return b.length == 1; }));
}

// The hardest position of the blocks' cluster, as blocks; with `nearly`, also one position
// for each of the next few distances below it (hardest first).
int hardestOf(const std::vector<BlockSpec>& blocks, std::vector<BlockSpec>* hardest,
              std::vector<std::vector<BlockSpec>>* nearly = nullptr)
{
    ClusterGraph graph;
    if (!graph.init(blocks)) {
        return -1;
    }
    const ClusterGraph::Farthest far =
        graph.farthest(kMaxClusterStates, nearly != nullptr ? kNearlyHardestLevels : 0);
    // hardest is written only for a positive distance; -1 (invalid, too big or unsolvable) and 0
    // leave it untouched.
    if (far.distance > 0) {
        *hardest = graph.blocksAt(far.position);
        if (nearly != nullptr) {
            nearly->clear();
            for (ClusterGraph::Position p : far.nearlyHardest) {
                nearly->push_back(graph.blocksAt(p));
            }
        }
    }
    return far.distance;
}

static constexpr size_t kMaxStripStates = 400000;  // positions one strip test may search

// How the blocks fare within the given moves: solved (true), not (false); unknown when the
// search grew too big.
enum class Within { kYes, kNo, kUnknown };
Within solvableWithin(const std::vector<BlockSpec>& blocks, int moves)
{
    ClusterGraph graph;
    if (!graph.init(blocks)) {
        // An invalid block set counts as unknown, which makes stripBlocks give up.
        return Within::kUnknown;
    }
    const int found = graph.minMoves(moves, kMaxStripStates);
    if (found == ClusterGraph::kTooBig) {
        return Within::kUnknown;
    }
    return found >= 0 ? Within::kYes : Within::kNo;
}

}  // namespace

// Drops every block that the puzzle does not need: a block whose removal keeps the fewest
// moves. Removing a block never makes a puzzle harder, so one pass leaves only blocks that
// matter. False when a test grew too big to decide.
bool stripBlocks(std::vector<BlockSpec>& blocks, int moves)
{
    // Each test uses the blocks still present, so earlier removals change later tests.
    for (size_t i = 0; i < blocks.size();) {
        if (blocks[i].goal != 0) {
            ++i;
            continue;
        }
        std::vector<BlockSpec> without = blocks;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        // Example: with moves 15, if the rest is solvable within 14, the block is needed and kept.
        const Within within = solvableWithin(without, moves - 1);
        if (within == Within::kUnknown) {
            return false;
        }
        if (within == Within::kNo) {
            // Dropped: i stays put because the next block has shifted into slot i.
            blocks.swap(without);
        } else {
            ++i;
        }
    }
    return true;
}

namespace {

Candidate makeCandidate(const std::vector<BlockSpec>& hardest, int moves, bool needFixed)
{
    Candidate c;
    c.blocks = hardest;
    // Stripping can remove every fixed cell, so the fixed check comes after it.
    if (!stripBlocks(c.blocks, moves) || (needFixed && countFixed(c.blocks) == 0)) {
        return Candidate();
    }
    c.moves = moves;
    c.board = blocksToBoardString(c.blocks);
    return c;
}

// Which move counts a family still wants; fixed for the length of one round.
using Wanted = std::vector<bool>;

class Family {
public:
    Family(const Band* bands, size_t bandCount, bool daily)
        : bands_(bands, bands + bandCount), daily_(daily), counts_(bandCount, 0)
    {
    }

    Wanted wanted() const
    {
        // Indexed by move count; offer accepts only 1 to 255.
        Wanted w(256, false);
        for (size_t b = 0; b < bands_.size(); ++b) {
            if (counts_[b] >= bands_[b].total) {
                // A full open-ended band still wants every count above its current easiest, since
                // offer can swap one in. lower_bound finds that easiest because a full band holds
                // entries.
                if (bands_[b].highest >= 255) {
                    const int easiest = pools_.lower_bound(bands_[b].lowest)->first;
                    for (int m = easiest + 1; m < 256; ++m) {
                        w[m] = true;
                    }
                }
                continue;
            }
            // Within an unfilled band, a count is wanted while its pool is below the cap.
            for (int m = bands_[b].lowest; m <= bands_[b].highest && m < 256; ++m) {
                const auto it = pools_.find(m);
                const int have = it == pools_.end() ? 0 : static_cast<int>(it->second.size());
                w[m] = have < bands_[b].perMoveCap;
            }
        }
        return w;
    }

    bool full() const
    {
        for (size_t b = 0; b < bands_.size(); ++b) {
            if (counts_[b] < bands_[b].total) {
                return false;
            }
        }
        return true;
    }

    // Takes the candidate when its count is wanted and its board is new to the collection.
    void offer(const Candidate& c, std::set<std::string>& keys)
    {
        if (c.moves < 1 || c.moves > 255) {
            return;
        }
        const int band = bandOf(c.moves);
        if (band < 0) {
            return;
        }
        // The open-ended top band keeps taking harder puzzles once full, in place of its
        // easiest, so that it ends with the hardest the searches met.
        const bool openEnded = bands_[band].highest >= 255;
        int evict = -1;
        if (counts_[band] >= bands_[band].total) {
            if (!openEnded) {
                return;
            }
            // Since the top band's highest is 255, every pool key from lowest upward lies in it.
            // Example: full at 900 with easiest 31, a 33-move candidate replaces one 31.
            evict = pools_.lower_bound(bands_[band].lowest)->first;
            if (evict >= c.moves) {
                return;
            }
        }
        const auto poolIt = pools_.find(c.moves);
        if (poolIt != pools_.end() &&
            static_cast<int>(poolIt->second.size()) >= bands_[band].perMoveCap) {
            return;
        }
        // The key enters the shared set before any eviction, so an evicted board stays reserved.
        if (!keys.insert(canonicalKey(c.board)).second) {
            return;
        }
        if (evict >= 0) {
            std::vector<PuzzleEntry>& easiest = pools_[evict];
            // Drops the most recently found puzzle of that count; an emptied pool is erased so
            // lower_bound skips it.
            easiest.pop_back();
            if (easiest.empty()) {
                pools_.erase(evict);
            }
            --counts_[band];
        }
        PuzzleEntry entry;
        entry.board = c.board;
        entry.moves = c.moves;
        pools_[c.moves].push_back(entry);
        ++counts_[band];
        // Puzzles of 21 moves or more become seeds for later chains in either family.
        if (c.moves >= 21) {
            seeds_.push_back(c.blocks);
        }
    }

    // The band's puzzles in ascending order of moves, then in the order found.
    std::vector<PuzzleEntry> band(size_t b) const
    {
        std::vector<PuzzleEntry> list;
        // Counts run upward, and each pool keeps the order of finding.
        for (int m = bands_[b].lowest; m <= bands_[b].highest; ++m) {
            const auto it = pools_.find(m);
            if (it != pools_.end()) {
                list.insert(list.end(), it->second.begin(), it->second.end());
            }
        }
        return list;
    }

    const std::vector<std::vector<BlockSpec>>& seeds() const { return seeds_; }
    bool daily() const { return daily_; }

    std::string summary() const
    {
        std::string text;
        for (size_t b = 0; b < bands_.size(); ++b) {
            text += std::to_string(bands_[b].lowest) + "+: " + std::to_string(counts_[b]) + "/" +
                    std::to_string(bands_[b].total) + "  ";
        }
        return text;
    }

private:
    int bandOf(int moves) const
    {
        // Returns the first band holding the count; the bands given here do not overlap.
        for (size_t b = 0; b < bands_.size(); ++b) {
            if (moves >= bands_[b].lowest && moves <= bands_[b].highest) {
                return static_cast<int>(b);
            }
        }
        return -1;
    }

    std::vector<Band> bands_;
    bool daily_;
    std::vector<int> counts_;
    // Accepted puzzles by move count across all bands; counts_ keeps per-band tallies in step with
    // it.
    std::map<int, std::vector<PuzzleEntry>> pools_;
    std::vector<std::vector<BlockSpec>> seeds_;  // hard puzzles that chains start from
};

// One climbing chain: mutate the board, move to the hardest position of the new cluster, keep
// the change when it is no easier, and hand in every wanted puzzle met on the way.
std::vector<Candidate> climb(uint64_t seed, const std::vector<BlockSpec>* start, bool daily,
                             const Wanted& wanted)
{
    Random random(seed);
    std::vector<Candidate> found;
    std::vector<BlockSpec> current;
    int moves = -1;
    if (start != nullptr) {
        moves = hardestOf(*start, &current);
    }
    // Falls back to random boards when there is no seed or the seed gave no positive distance,
    // with at most 50 tries.
    for (int attempt = 0; moves < 1 && attempt < 50; ++attempt) {
        const std::vector<BlockSpec> blocks =
            randomBlocks(random, 9 + random.below(6), daily ? 1 + random.below(3) : 0);
        moves = hardestOf(blocks, &current);
    }
    if (moves < 1) {
        return found;
    }
    std::set<std::string> seen;
    for (int step = 0; step < kStepsPerChain; ++step) {
        std::vector<BlockSpec> next = current;
        const int kind = random.below(10);
        // The goal is index 0 because blocksAt returns it first, so erasures pick from 1 on.
        const size_t others = next.size() - 1;
        // kind 0–3 adds a block, 4–5 removes one and 6–9 swaps one; with fewer than 4 others, it
        // always adds. In the daily family an added block is fixed when below(4) gives 0.
        if (kind < 4 || others < 4) {
            addRandomBlock(random, next, daily && random.below(4) == 0);
        } else if (kind < 6) {
            next.erase(next.begin() + 1 + random.below(static_cast<int>(others)));
        } else {
            next.erase(next.begin() + 1 + random.below(static_cast<int>(others)));
            addRandomBlock(random, next, daily && random.below(4) == 0);
        }
        std::vector<BlockSpec> hardest;
        std::vector<std::vector<BlockSpec>> nearly;
        const int reached = hardestOf(next, &hardest, &nearly);
        // Equal counts are accepted, so a chain can drift among boards of equal difficulty;
        // current becomes the hardest position, not the mutated board.
        if (reached < moves || reached < 1) {
            continue;
        }
        current = hardest;
        moves = reached;
        // The hardest position and the best of the next distances below it.
        for (size_t level = 0; level <= nearly.size(); ++level) {
            const std::vector<BlockSpec>& blocks = level == 0 ? hardest : nearly[level - 1];
            const int m = moves - static_cast<int>(level);
            // wanted is the round's snapshot and offer checks again; seen skips boards this chain
            // has already stripped.
            if (!wanted[static_cast<size_t>(m)] || !seen.insert(blocksToBoardString(blocks)).second) {
                continue;
            }
            Candidate c = makeCandidate(blocks, m, daily);
            if (c.moves > 0) {
                found.push_back(std::move(c));
            }
        }
    }
    return found;
}

void say(const GenerateOptions& options, const std::string& line)
{
    if (options.progress) {
        options.progress(line);
    }
}

bool fillFamily(const GenerateOptions& options, int threads, uint64_t tag, Family& family,
                std::set<std::string>& keys, std::string* error)
{
    for (int round = 0; !family.full(); ++round) {
        if (round == kMaxRounds) {
            *error = std::string(family.daily() ? "daily" : "regular") +
                     " puzzles: the searches did not fill every band: " + family.summary();
            return false;
        }
        // wanted and seeds are fixed for the round: offer runs only after all jobs return, so
        // seeds does not grow while chains hold pointers into it.
        const Wanted wanted = family.wanted();
        const auto& seeds = family.seeds();
        const size_t seedCount = seeds.size();
        std::vector<std::vector<Candidate>> results = runJobs<std::vector<Candidate>>(
            kChainsPerRound, threads, [&](size_t chain) {
                // Depends only on options.seed, tag + round and chain. Regular rounds use
                // 1000–1399, daily 100000–100399 and the starter 500–899, so the middle argument
                // never repeats between them.
                const uint64_t seed = Random::mix(options.seed, tag + round, chain);
                // Every other chain starts again from a hard puzzle found before.
                const std::vector<BlockSpec>* start =
                    (chain % 2 == 1 && seedCount > 0)
                        ? &seeds[(static_cast<size_t>(round) * kChainsPerRound + chain) %
                                 seedCount]
                        : nullptr;
                // (round × 96 + chain) modulo the seed count walks through the seeds across
                // rounds.
                return climb(seed, start, family.daily(), wanted);
            });
        // Offered in results order, so earlier chains win a contested slot or key.
        for (const auto& list : results) {
            for (const Candidate& c : list) {
                family.offer(c, keys);
            }
        }
        say(options, "round " + std::to_string(round) + ": " + family.summary());
    }
    return true;
}

std::vector<SubPackEntry> splitIntoSubPacks(int count, int size, const char* firstName)
{
    std::vector<SubPackEntry> list;
    // Consecutive slices; the last may be shorter, and count 0 gives none. Example: 4000 in 250s
    // gives 16, the last named Expansion 15 covering 3750–3999.
    for (int start = 0, i = 0; start < count; start += size, ++i) {
        SubPackEntry s;
        s.start = start;
        s.end = std::min(count, start + size) - 1;
        s.name = i == 0 ? firstName : "Expansion " + std::to_string(i);
        list.push_back(s);
    }
    return list;
}

bool buildStarter(const GenerateOptions& options, int threads, std::set<std::string>& keys,
                  PackEntry* pack)
{
    // A gentle ramp: puzzle i wants 2 + 11 i / 60 moves.
    std::vector<int> wantedCount(kStarterLastMoves + 1, 0);
    for (int i = 0; i < kStarterPuzzles; ++i) {
        // Example: i = 30 wants 2 + 330 / 60 = 7 moves; each of the 11 counts gets 5 or 6 puzzles.
        ++wantedCount[kStarterFirstMoves +
                      i * (kStarterLastMoves - kStarterFirstMoves + 1) / kStarterPuzzles];
    }
    std::map<int, std::vector<PuzzleEntry>> pools;
    int have = 0;
    static constexpr size_t kJobsPerRound = 256;
    for (int round = 0; have < kStarterPuzzles; ++round) {
        if (round == kMaxRounds) {
            return false;
        }
        std::vector<Candidate> results =
            runJobs<Candidate>(kJobsPerRound, threads, [&](size_t job) {
                Random random(Random::mix(options.seed, 500 + round, job));
                const std::vector<BlockSpec> blocks = randomBlocks(random, 6 + random.below(5), 0);
                std::vector<BlockSpec> hardest;
                const int moves = hardestOf(blocks, &hardest);
                if (moves < kStarterFirstMoves || moves > kStarterLastMoves) {
                    return Candidate();
                }
                return makeCandidate(hardest, moves, false);
            });
        for (const Candidate& c : results) {
            if (c.moves < kStarterFirstMoves || c.moves > kStarterLastMoves) {
                continue;
            }
            std::vector<PuzzleEntry>& pool = pools[c.moves];
            // The key is inserted only when the count still has room.
            if (static_cast<int>(pool.size()) >= wantedCount[c.moves] ||
                !keys.insert(canonicalKey(c.board)).second) {
                continue;
            }
            PuzzleEntry e;
            e.board = c.board;
            e.moves = c.moves;
            pool.push_back(e);
            ++have;
        }
    }
    pack->number = kStarterPack;
    pack->name = packName(kStarterPack);
    pack->puzzles.clear();
    // Map order puts the pack in ascending moves.
    for (auto& entry : pools) {
        pack->puzzles.insert(pack->puzzles.end(), entry.second.begin(), entry.second.end());
    }
    pack->subPacks = splitIntoSubPacks(kStarterPuzzles, kStarterPuzzles, "Starter Pack");
    return true;
}

// Deals a band's puzzles between its main pack and Original, spreading Original's share
// evenly over the band.
void dealBand(const std::vector<PuzzleEntry>& band, int originalShare, bool originalTakesLowest,
              std::vector<PuzzleEntry>& main, std::vector<PuzzleEntry>& original)
{
    const size_t total = band.size();
    const size_t share = std::min(total, static_cast<size_t>(originalShare));
    for (size_t i = 0; i < total; ++i) {
        bool toOriginal;
        if (originalTakesLowest) {
            // The band is in ascending moves, so Original gets its easiest share.
            toOriginal = i < share;
        } else {
            // i goes to Original when floor((i + 1)s / t) steps past floor(is / t), which happens
            // exactly s times. Example: t = 10, s = 3 picks i = 3, 6 and 9.
            toOriginal = (i + 1) * share / total > i * share / total;
        }
        (toOriginal ? original : main).push_back(band[i]);
    }
}

}  // namespace

bool generateCollection(const GenerateOptions& options, Collection* result, std::string* error)
{
    const int threads = options.threads > 0
                            ? options.threads
                            : defaultThreadCount();
    std::set<std::string> keys;
    Collection collection;
    collection.packs.resize(kRegularPacks);
    for (int p = 0; p < kRegularPacks; ++p) {
        collection.packs[p].number = p;
        collection.packs[p].name = packName(p);
    }
    if (!buildStarter(options, threads, keys, &collection.packs[kStarterPack])) {
        *error = "starter pack: not enough easy puzzles found";
        return false;
    }
    say(options, "starter pack done");
    // Starter-only runs return the other packs named but empty.
    if (options.starterOnly) {
        *result = std::move(collection);
        return true;
    }

    Family regular(kRegularBands, std::size(kRegularBands), false);
    if (!fillFamily(options, threads, 1000, regular, keys, error)) {
        return false;
    }
    say(options, "regular puzzles done: " + regular.summary());
    std::vector<PuzzleEntry> original;
    for (size_t b = 0; b < std::size(kRegularBands); ++b) {
        std::vector<PuzzleEntry> main;
        // The Expert band gives Original its lowest 100, so Expert keeps the hardest puzzles
        // found.
        const bool expertBand = kMainPack[b] == kExpertPack;
        dealBand(regular.band(b), kOriginalShare[b], expertBand, main, original);
        collection.packs[kMainPack[b]].puzzles = std::move(main);
    }
    // Stable, so within a count Original keeps band order.
    std::stable_sort(original.begin(), original.end(),
                     [](const PuzzleEntry& a, const PuzzleEntry& b) { return a.moves < b.moves; });
    collection.packs[kOriginalPack].puzzles = std::move(original);

    Family daily(kDailyBands, std::size(kDailyBands), true);
    if (!fillFamily(options, threads, 100000, daily, keys, error)) {
        return false;
    }
    say(options, "daily puzzles done: " + daily.summary());
    collection.daily.number = 0;
    collection.daily.name = dailyPackName();
    for (size_t b = 0; b < std::size(kDailyBands); ++b) {
        const std::vector<PuzzleEntry> band = daily.band(b);
        collection.daily.puzzles.insert(collection.daily.puzzles.end(), band.begin(), band.end());
    }
    for (size_t i = 0; i < collection.daily.puzzles.size(); ++i) {
        // The type depends only on the seed and the puzzle's index; tag 200000 keeps it apart from
        // the search streams.
        Random random(Random::mix(options.seed, 200000, i));
        collection.daily.puzzles[i].type = kDailyTypes[random.below(4)];
    }
    // Uses kDailyPuzzles rather than the list size; a full family makes them equal.
    collection.daily.subPacks = splitIntoSubPacks(kDailyPuzzles, kDailyPuzzles, "Original");

    // 4000 Beginner puzzles in 250s give 16 sub-packs, ending at Expansion 15, the last name
    // isKnownSubPackName accepts.
    collection.packs[kBeginnerPack].subPacks = splitIntoSubPacks(
        static_cast<int>(collection.packs[kBeginnerPack].puzzles.size()), kBeginnerSubPackSize,
        "Beginner");
    collection.packs[kIntermediatePack].subPacks = splitIntoSubPacks(
        static_cast<int>(collection.packs[kIntermediatePack].puzzles.size()), kSubPackSize,
        "Intermediate");
    for (int p : {kAdvancedPack, kExpertPack, kOriginalPack}) {
        collection.packs[p].subPacks = splitIntoSubPacks(
            static_cast<int>(collection.packs[p].puzzles.size()), kSubPackSize, "Original");
    }
    *result = std::move(collection);
    return true;
}
