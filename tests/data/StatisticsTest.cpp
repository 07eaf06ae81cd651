/*
 * Tests for the persistent statistics counters and their text summaries. Each case boots the game
 * through the fixture, drives counters through Statistics and AppGlobals, and checks both the
 * in-memory values and the rows in the statistics table. The cases cover recounting from puzzle
 * records (including a recount that stops at a missing pack), the binary counters block, progress
 * reset, and the localized summary texts. A last group exercises summarytext::format on its own.
 */
#include "tests/data/GameDataFixture.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/Statistics.h"
#include "game/data/SummaryText.h"

#include <cstdio>
#include <cstring>

using gamedatatest::GameDataFixture;

using StatisticsTest = GameDataFixture;

TEST_F(StatisticsTest, UnknownCounterReadsZeroAndSavingGivesItARow)
{
    boot();
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    // A name with no row reads as zero and creates no row.
    EXPECT_EQ(statistics->getValue("brand.new.count"), 0);
    EXPECT_EQ(queryInt("SELECT count(*) FROM statistics WHERE name='brand.new.count'"), 0);
    // The first save inserts the row and the second updates it, so one row holds 2 rather than two
    // rows holding 1.
    statistics->incrementAndSave("brand.new.count", true);
    statistics->incrementAndSave("brand.new.count", true);
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='brand.new.count'"), 2);
    EXPECT_EQ(queryInt("SELECT count(*) FROM statistics WHERE name='brand.new.count'"), 1);
    // Names are bound, never spliced into the statement.
    const std::string hostile = "x'); DROP TABLE statistics; --";
    statistics->setValue(hostile, 3);
    // Inside an SQL literal a quote is written twice, so this query matches the hostile name
    // exactly as it was stored.
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='x''); DROP TABLE statistics; --'"),
              3);
}

TEST_F(StatisticsTest, RecountEqualsTheRecords)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    // Some solved puzzles in several packs and modes, some of them perfect.
    int expectedMasters = 0;
    // Per-pack tallies of the records set below, indexed like packCounterName's pack argument.
    int expectedRelax[6] = {};
    int expectedChallenge[6] = {};
    for (unsigned pack = 0; pack < 6; ++pack) {
        // Pack p holds 5 + p puzzles here, so pack 0 has puzzles 0..4 and pack 5 has 0..9.
        for (unsigned puzzle = 0; puzzle < 5 + pack; ++puzzle) {
            const int minimum = globals->getMinimumMoves(static_cast<int>(puzzle),
                                                         static_cast<int>(pack), false);
            // Even puzzles are solved at the minimum, which makes them perfect; odd ones take 30
            // extra moves.
            const int challenge = puzzle % 2 == 0 ? minimum : minimum + 30;
            globals->setPuzzleRecord(puzzle, pack, kPlayModeChallenge, challenge);
            ++expectedChallenge[pack];
            expectedMasters += puzzle % 2 == 0 ? 1 : 0;
            // Relax records go only to puzzles whose index is not a multiple of 3. For pack 0 that
            // is puzzles 1, 2 and 4, giving 3 relax solves, while puzzles 0, 2 and 4 give 3
            // masters.
            if (puzzle % 3 != 0) {
                globals->setPuzzleRecord(puzzle, pack, kPlayModeRelax, minimum + 1);
                ++expectedRelax[pack];
            }
        }
    }
    const int dailyMinimum = globals->getMinimumMoves(4, 0, true);
    // A perfect daily solve adds one master and is the only source of kDailySolved being 1.
    globals->setPuzzleRecord(4, 0, kPlayModeDaily, dailyMinimum);
    ++expectedMasters;
    // Stored counters that disagree with the records.
    statistics->setValue("relax.beginner.count", 500);
    statistics->setValue(Statistics::kPuzzleMaster, 77);

    // Every stored counter must be rebuilt from the records, overwriting both disagreeing values
    // above.
    statistics->recountFromRecords();
    for (int pack = 0; pack < 6; ++pack) {
        EXPECT_EQ(statistics->getValue(Statistics::packCounterName(pack, kPlayModeRelax)),
                  expectedRelax[pack]);
        EXPECT_EQ(statistics->getValue(Statistics::packCounterName(pack, kPlayModeChallenge)),
                  expectedChallenge[pack]);
    }
    EXPECT_EQ(statistics->getValue(Statistics::kPuzzleMaster), expectedMasters);
    EXPECT_EQ(statistics->getValue(Statistics::kDailySolved), 1);
    // The table holds the recounted values too.
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='relax.beginner.count'"),
              expectedRelax[0]);
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='puzzlemaster.count'"),
              expectedMasters);
    EXPECT_EQ(globals->getSolvedCount(kPlayModeDaily), 1u);

    // The one-time recount leaves the starter pack alone and happens only when due.
    statistics->setValue("relax.starterpack.count", 40);
    statistics->setValue("relax.beginner.count", 40);
    // With the due flag at 0, recountOnce must leave the counters untouched.
    globals->config->setState(Config::kStateRecountDue, 0, true);
    statistics->recountOnce();
    EXPECT_EQ(statistics->getValue("relax.beginner.count"), 40);
    globals->config->setState(Config::kStateRecountDue, 1, true);
    statistics->recountOnce();
    EXPECT_EQ(statistics->getValue("relax.beginner.count"), expectedRelax[0]);
    EXPECT_EQ(statistics->getValue("relax.starterpack.count"), 40);
    // A recount that ran clears the due flag, so it does not run again on the next boot.
    EXPECT_EQ(globals->config->getState(Config::kStateRecountDue), 0);
}

// A recount that meets a pack the game could not make stops there; what it had already reset
// and recounted is stored, so the next start reads the same numbers, not the stale ones.
TEST_F(StatisticsTest, RecountStoppedByAMissingPackKeepsWhatItReset)
{
    // The case runs twice with a fresh boot each time, and ends by deleting the files it wrote.
    struct StopCase {
        const char* what;
        bool once;  // the one-time recount of the boot, else the full one
    };
    const StopCase cases[] = {{"full recount", false}, {"one-time recount", true}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        AppGlobals* globals = AppGlobals::getInstance();
        Statistics* statistics = globals->statistics;
        // Two perfect challenge solves in pack 0 and one relax solve in pack 1; stored counters
        // that disagree, in packs before and after the missing one and in the daily pack.
        for (unsigned puzzle : {0u, 1u}) {
            globals->setPuzzleRecord(puzzle, 0, kPlayModeChallenge,
                                     globals->getMinimumMoves(static_cast<int>(puzzle), 0, false));
        }
        // Three moves over the minimum: this is a relax solve but not a master.
        globals->setPuzzleRecord(2, 1, kPlayModeRelax, globals->getMinimumMoves(2, 1, false) + 3);
        statistics->setValue("challenge.beginner.count", 50);
        statistics->setValue("relax.intermediate.count", 60);
        statistics->setValue("relax.advanced.count", 70);
        statistics->setValue("challenge.expert.count", 40);
        statistics->setValue(Statistics::kPuzzleMaster, 30);
        statistics->setValue(Statistics::kDailySolved, 9);
        // Pack 3 onwards could not be made.
        while (globals->packs.size() > 3) {
            globals->packs.erase(globals->packs.size() - 1);
        }
        log.clear();
        if (c.once) {
            globals->config->setState(Config::kStateRecountDue, 1, true);
            statistics->recountOnce();
        } else {
            statistics->recountFromRecords();
        }
        // The missing pack is reported exactly once, so the recount does not go on past it.
        EXPECT_EQ(log.count("Error: Can't get Pack!!!!"), 1);
        AppGlobals::getInstance()->shutdown();

        // A second boot reads the counters back from storage, which proves the partial recount was
        // saved.
        boot();
        statistics = AppGlobals::getInstance()->statistics;
        struct Expected {
            const char* name;
            int value;
        };
        const Expected expected[] = {
            {"challenge.beginner.count", 2}, {"relax.intermediate.count", 1},
            {"relax.advanced.count", 0},     {Statistics::kPuzzleMaster, 2},
            // Not reached by the recount: as they were.
            {"challenge.expert.count", 40},  {Statistics::kDailySolved, 9},
        };
        for (const Expected& e : expected) {
            EXPECT_EQ(statistics->getValue(e.name), e.value) << e.name;
            EXPECT_EQ(queryInt(std::string("SELECT value FROM statistics WHERE name='") + e.name +
                               "'"),
                      e.value)
                << e.name;
        }
        AppGlobals::getInstance()->shutdown();
        // Removing the user database and every relax/challenge .mvs file (for example
        // "relax00.mvs") lets the next case start from empty records.
        std::remove(writable("users.db").c_str());
        for (const char* mode : {"relax", "challenge"}) {
            for (int pack = 0; pack < 6; ++pack) {
                char name[32];
                std::snprintf(name, sizeof name, "%s%02d.mvs", mode, pack);
                std::remove(writable(name).c_str());
            }
        }
    }
}

TEST_F(StatisticsTest, CountingOneSolvedPuzzle)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    const int minimum = globals->getMinimumMoves(0, 1, false);
    // A solve at the minimum counts towards the pack, towards the master counter and towards the
    // mode's total.
    globals->countSolvedPuzzle(0, 1, minimum, kPlayModeChallenge);
    EXPECT_EQ(statistics->getValue("challenge.intermediate.count"), 1);
    EXPECT_EQ(statistics->getValue(Statistics::kPuzzleMaster), 1);
    EXPECT_EQ(statistics->getValue(Statistics::kChallengeTotal), 1);
    // A zero-move solve leaves the intermediate counter at 1. The pack-9 relax solve is checked
    // only through the relax total.
    globals->countSolvedPuzzle(0, 1, 0, kPlayModeChallenge);
    globals->countSolvedPuzzle(0, 9, 5, kPlayModeRelax);
    EXPECT_EQ(statistics->getValue("challenge.intermediate.count"), 1);
    EXPECT_EQ(statistics->getValue(Statistics::kRelaxTotal), 1);
    // In memory only until saved.
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='puzzlemaster.count'"), 0);
}

TEST_F(StatisticsTest, CountersBlocksOfEveryLength)
{
    boot();
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    unsigned char block[Statistics::kCountersDataSize];
    // Slot s of the block holds 100 + s, so each read-back value names the slot it came from.
    for (int slot = 0; slot < 27; ++slot) {
        const double value = 100 + slot;
        std::memcpy(block + 8 * slot, &value, 8);  // the test host is little-endian
    }
    struct BlockCase {
        size_t size;
        double multiplayer, daily, starter;
    };
    // 184 bytes is 23 slots and 183 falls one byte short, so nothing is applied. Each further size
    // adds the slots that hold 123, 124 and 125.
    const BlockCase cases[] = {{183, 0, 0, 0}, {184, 0, 0, 0}, {192, 123, 0, 0},
                               {200, 123, 124, 0}, {216, 123, 124, 125}};
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.size);
        for (const char* name : {"relax.beginner.count", "multiplayer.puzzles.count",
                                 "dailypuzzle.puzzles.count", "relax.starterpack.count"}) {
            // Zeroing first keeps a value from a larger case from showing through a smaller one.
            statistics->setValue(name, 0);
        }
        statistics->applyCountersData(block, c.size);
        // Pack 0's relax counter comes from slot 4, so its value is 104.
        EXPECT_EQ(statistics->getValue("relax.beginner.count"), c.size >= 184 ? 104 : 0);
        EXPECT_EQ(statistics->getValue("multiplayer.puzzles.count"), c.multiplayer);
        EXPECT_EQ(statistics->getValue("dailypuzzle.puzzles.count"), c.daily);
        EXPECT_EQ(statistics->getValue("relax.starterpack.count"), c.starter);
    }
    // The 119 in moves.count comes from slot 19, and the applied values are saved as well as held
    // in memory.
    EXPECT_EQ(queryInt("SELECT value FROM statistics WHERE name='moves.count'"), 119);
    const engine::Data data = statistics->fillCountersData();
    ASSERT_EQ(data.getSize(), 216);
    // These slots are written back as zero whatever the applied block held.
    for (int slot : {0, 1, 2, 9, 10, 11, 12}) {
        double value = -1;
        std::memcpy(&value, data.getBytes() + 8 * slot, 8);
        EXPECT_EQ(value, 0) << slot;
    }
    // Slot 3 is the streaks' stamp: the applied block's streaks keep the block's.
    double stamp = -1;
    std::memcpy(&stamp, data.getBytes() + 8 * Statistics::kStreaksStampSlot, 8);
    EXPECT_EQ(stamp, 103);
    EXPECT_EQ(statistics->getValue(Statistics::kStreaksStamp), 103);
    // Bytes 32..71 are slots 4..8, and bytes 104..215 are slots 13..26; both pass through
    // unchanged.
    EXPECT_EQ(std::memcmp(data.getBytes() + 32, block + 32, 40), 0);
    EXPECT_EQ(std::memcmp(data.getBytes() + 104, block + 104, 112), 0);
}

TEST_F(StatisticsTest, ResetAllAndResetProgress)
{
    boot();
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    statistics->setValue(Statistics::kMoves, 50);
    statistics->setValue(Statistics::kMasterStreak, 4);
    globals->config->achievements[3] = 1;
    globals->setPuzzleRecord(0, 0, kPlayModeRelax, 9);
    PlayerProfile* profile = globals->getCurrentProfile();
    profile->setHintPoints(0);
    // resetProgress clears the moves, achievements, records and move files, but keeps the master
    // streak.
    globals->resetProgress();
    EXPECT_EQ(statistics->getValue(Statistics::kMoves), 0);
    EXPECT_EQ(statistics->getValue(Statistics::kMasterStreak), 4);
    EXPECT_EQ(globals->config->achievements[3], 0);
    EXPECT_EQ(queryInt("SELECT expert FROM config"), 0);
    EXPECT_EQ(globals->getPuzzleRecord(0, 0, kPlayModeRelax), 0);
    // The move file keeps its size and is filled with zeros.
    EXPECT_EQ(readFile("relax00.mvs"), std::vector<unsigned char>(readFile("relax00.mvs").size(), 0));
    EXPECT_EQ(profile->getMode(), kPlayModeDaily);
    // The profile goes back to the daily mode, 3 hint points and the starter pack.
    EXPECT_EQ(profile->getHintPoints(), 3);
    EXPECT_EQ(queryInt("SELECT pack1 FROM profiles WHERE pk=1"), kPackStarter);
}

TEST_F(StatisticsTest, SummaryTexts)
{
    boot();
    // The plural rule and the wording below are those of the first language, English; the
    // player's own choice (kept across runs) comes back afterwards.
    struct LanguageGuard {
        int previous = LocalizeManager::getInstance()->getCurrentLanguageId();
        ~LanguageGuard() { LocalizeManager::getInstance()->setLanguage(previous); }
    } guard;
    LocalizeManager::getInstance()->setLanguage(LocalizeManager::kFallbackLanguageId);
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    // Singular only for exactly one: a fresh player reads "0 puzzles", "0 times".
    struct Totals {
        int solved, moves, masters;
        const char* text;
    };
    for (const Totals& row :
         {Totals{1, 0, 2, "Solved 1 puzzle\nMoved 0 times\nGot 2 Puzzle Masters"},
          Totals{0, 1, 0, "Solved 0 puzzles\nMoved 1 time\nGot 0 Puzzle Masters"},
          Totals{2, 12, 1, "Solved 2 puzzles\nMoved 12 times\nGot 1 Puzzle Master"}}) {
        statistics->setValue("relax.beginner.count", row.solved);
        statistics->setValue(Statistics::kMoves, row.moves);
        statistics->setValue(Statistics::kPuzzleMaster, row.masters);
        EXPECT_EQ(globals->getTotalsSummaryText(), row.text);
    }
    statistics->setValue("relax.beginner.count", 1);
    // With the same counters set, sections 0 and 4 give the same text.
    EXPECT_EQ(globals->getStatisticsText(0), globals->getStatisticsText(4));
    // Starter pack first, beginner second, whatever the language's wording.
    const std::string relax = globals->getStatisticsText(1);
    const size_t starter =
        relax.find("0/" + std::to_string(globals->getPuzzleCount(kPackStarter)) + " ");
    const size_t beginner =
        relax.find("1/" + std::to_string(globals->getPuzzleCount(kPackBeginner)) + " ");
    EXPECT_EQ(starter, 0u) << relax;
    EXPECT_NE(beginner, std::string::npos) << relax;
    EXPECT_LT(starter, beginner) << relax;
    // The fixed-block line is worded by the tables too: "text_stat3" of the language shown.
    const std::string daily = std::to_string(globals->getDailyPuzzleCount());
    EXPECT_EQ(globals->getStatisticsText(3), "0/" + daily + " puzzles in Fixed Block Pack");
    const int japanese = 8;
    LocalizeManager::getInstance()->setLanguage(japanese);
    ASSERT_EQ(LocalizeManager::getInstance()->getCurrentLanguageId(), japanese);
    EXPECT_EQ(globals->getStatisticsText(3),
              "\xE5\x9B\xBA\xE5\xAE\x9A\xE3\x83\x96\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF"
              "\xE3\x83\x91\xE3\x83\x83\xE3\x82\xAF\xEF\xBC\x9A" "0/" + daily);  // 固定ブロックパック：
    // Pack 7 has no summary and yields an empty string.
    EXPECT_EQ(globals->getPackSummaryText(7), "");
}

TEST(SummaryText, FormatsAreFilledSafely)
{
    using summarytext::number;
    using summarytext::text;
    const std::vector<summarytext::Argument> arguments = {number(3), text("s"), number(-7)};
    struct FormatCase {
        const char* format;
        const char* expected;
    };
    const FormatCase cases[] = {
        {"%d item%s, %d", "3 items, -7"},
        {"%3$d/%1$d%2$s", "-7/3s"},
        {"100%% done", "100% done"},
        // A text where a number is asked for prints the text, and the other way round.
        {"%s%d", "3s"},
        // More conversions than arguments, positions out of range, unknown conversions and
        // pointer-reading conversions are copied as they stand.
        {"%d %d %d %d", "3 s -7 %d"},
        {"%4$d %0$d %99999999999999999999$s", "%4$d %0$d %99999999999999999999$s"},
        {"%n%p%x%", "%n%p%x%"},
        {"", ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(summarytext::format(c.format, arguments), c.expected) << c.format;
    }
    const std::string longText(2000, 'x');
    // Output is cut at kLimit, so a 2000-character argument yields exactly kLimit characters.
    EXPECT_EQ(summarytext::format("%s", {text(longText)}).size(), summarytext::kLimit);
}
