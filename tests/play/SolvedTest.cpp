/*
 * Tests what a solve does: the stored records and their persistence across a reboot, counters and
 * streaks, star ratings, achievement thresholds, the hint award, the result dialog's layout, and
 * the daily and relax dialogs. The `SolvedTest` fixture's `solve` calls `Game::onPuzzleSolved`
 * directly with a chosen move count and usually detaches the dialog it shows. Many tests loop over
 * cases on one world. Each case calls `startGame` again and either resets what it set or uses a
 * different puzzle, so cases do not see each other's records. Persistence is checked by calling
 * `shutdown` and then `runBootSequence`.
 */
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Pack.h"
#include "game/data/StatisticsFile.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/Statistics.h"
#include "game/play/Achievements.h"
#include "game/play/Game.h"
#include "game/play/Puzzle.h"
#include "game/play/PuzzleSolvedDialog.h"
#include "game/play/RelaxPuzzleSolvedDialog.h"
#include "game/services/GCManager_ios.h"
#include "game/ui/LocalizeLabel.h"
#include "tests/play/PlayFixture.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <string>
#include <cmath>
#include <utility>
#include <vector>

using namespace engine;

namespace playtest {

namespace {

class SolvedTest : public PlayFixture {
protected:
    AppGlobals* globals() const { return AppGlobals::getInstance(); }
    Statistics* statistics() const { return globals()->statistics; }
    // Whether the game service holds the achievement.
    bool reported(achievements::Achievement achievement) const
    {
        // An achievement counts as reported only if its identifier is in the game service's set.
        return GCManager_ios::getInstance()->getAchievements().count(
                   achievements::identifier(achievement)) != 0;
    }

    // Solves the puzzle on the board in the given number of moves, as the goal block's exit
    // does, and takes the dialog away again.
    PuzzleSolvedDialog* solve(int moves, bool keepDialog = false)
    {
        // The calls follow the goal block's exit: set the moves, stop the timer, then report the
        // solve.
        game->setMoves(moves);
        game->stopTimer();
        game->onPuzzleSolved();
        auto* dialog = dynamic_cast<PuzzleSolvedDialog*>(game->getChildByTag(Game::kSolvedTag));
        if (!keepDialog && dialog != nullptr) {
            // Retaining before the removal and autoreleasing after it keeps the dialog alive until
            // the pool drains, so the returned pointer can still be used by the caller.
            dialog->retain();
            game->removeChild(dialog, true);
            dialog->autorelease();
        }
        return dialog;
    }

    int stars(int moves) const
    {
        const PlayerProfile* profile = globals()->getCurrentProfile();
        // The argument order is puzzle, pack, mode, then moves.
        return globals()->getStarRating(profile->getPuzzle(), profile->getPack(),
                                        profile->getMode(), static_cast<unsigned>(moves));
    }
};

struct RecordCase {
    const char* name;
    // 0 means no record is stored before the solve.
    int previous;
    int moves;
    int record;
    // The expected rise of the beginner counter after the solve.
    int counterRaise;
};

const RecordCase kRecordCases[] = {
    {"first solve sets it and counts", 0, 20, 20, 1},
    {"worse leaves it", 15, 20, 15, 0},
    {"equal leaves it", 15, 15, 15, 0},
    {"better lowers it, not counted again", 15, 12, 12, 0},
};

TEST_F(SolvedTest, TheRecordIsOnlyLoweredAndFirstSolvesAreCounted)
{
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        // Every case replays puzzle 7 of pack 0. The record is zeroed at the end of each case, so
        // the next case starts without one.
        startGame(kPlayModeChallenge, 0, 7);
        if (c.previous != 0) {
            globals()->setPuzzleRecord(7, 0, kPlayModeChallenge, c.previous);
        }
        const double counter = statistics()->getValue("challenge.beginner.count");
        solve(c.moves);
        EXPECT_EQ(globals()->getPuzzleRecord(7, 0, kPlayModeChallenge), c.record);
        EXPECT_EQ(statistics()->getValue("challenge.beginner.count"), counter + c.counterRaise);
        // Written at once: a fresh start reads it back.
        globals()->shutdown();
        globals()->runBootSequence();
        EXPECT_EQ(globals()->getPuzzleRecord(7, 0, kPlayModeChallenge), c.record);
        globals()->setPuzzleRecord(7, 0, kPlayModeChallenge, 0);
    }
}

// Play counts no further than a record may hold, on screen and in the record: a solve past the
// limit stores the limit, and the next start reads it back as the record, not as damage, from
// the progress file and from the synced statistics.
TEST_F(SolvedTest, ASolvePastTheLargestRecordReadsBackAtTheNextStart)
{
    startGame(kPlayModeChallenge, 5, 4);
    auto shown = [this] {
        auto* label = dynamic_cast<LocalizeLabel*>(game->getChildByTag(Game::kMovesLabelTag));
        return label != nullptr ? label->getString() : std::string("no label");
    };
    // The label saturates at the limit: 9998 shows "9998", while both the limit and 10411 show
    // "9999".
    for (const std::pair<int, const char*> c :
         {std::make_pair(Pack::kMaxRecord - 1, "9998"), std::make_pair(Pack::kMaxRecord, "9999"),
          std::make_pair(10411, "9999")}) {
        game->setMoves(c.first);
        game->updateMovesLabel();
        EXPECT_EQ(c.second, shown());
    }
    // A solve of 10412 moves stores the limit as the record.
    PuzzleSolvedDialog* dialog = solve(10412);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(globals()->getPuzzleRecord(4, 5, kPlayModeChallenge), Pack::kMaxRecord);
    // The snapshot is taken before any reboot, while the record is still in memory.
    const std::unique_ptr<StatisticsSnapshot> synced = StatisticsSnapshot::createFromGame();

    for (bool fromSynced : {false, true}) {
        SCOPED_TRACE(fromSynced ? "the synced statistics" : "the progress file");
        globals()->shutdown();
        // On the second pass the progress file is deleted, so the boot finds no record (0). The
        // record then returns only from the serialized and re-parsed snapshot.
        if (fromSynced) {
            std::remove((world->folder + "challenge05.mvs").c_str());
        }
        globals()->runBootSequence();
        if (fromSynced) {
            EXPECT_EQ(globals()->getPuzzleRecord(4, 5, kPlayModeChallenge), 0);
            const engine::Data bytes = synced->serialize();
            auto read = StatisticsSnapshot::parse(bytes.getBytes(), bytes.getSize());
            ASSERT_NE(read, nullptr);
            read->apply();
        }
        EXPECT_EQ(globals()->getPuzzleRecord(4, 5, kPlayModeChallenge), Pack::kMaxRecord);
        bool aside = false;
        if (DIR* dir = opendir(world->folder.c_str())) {
            while (const dirent* file = readdir(dir)) {
                const std::string name = file->d_name;
                // `rfind` with position 0 is a prefix test. Any file starting with
                // "challenge05.mvs.damaged-" would mean the capped record had been set aside as
                // corrupt.
                aside = aside || name.rfind("challenge05.mvs.damaged-", 0) == 0;
            }
            closedir(dir);
        }
        EXPECT_FALSE(aside) << "a possible record was kept aside as damage";
    }
}

TEST_F(SolvedTest, StarsComeFromTheSlackOfThePack)
{
    startGame(kPlayModeChallenge, 0, 3);
    const int minimum = game->getMinimumMoves();
    ASSERT_GT(minimum, 0);
    // Pack 0 has a slack of five moves.
    const struct {
        int moves;
        int stars;
        const char* title;
    } cases[] = {{minimum, 3, "Puzzle Master!"},
                 {minimum + 5, 2, "Well Done!"},
                 {minimum + 6, 1, "Good!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        EXPECT_EQ(stars(c.moves), c.stars);
        PuzzleSolvedDialog* dialog = solve(c.moves, true);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(game->getStarSprite(c.stars)->isVisible());
        EXPECT_EQ(dialog->getTitleLabel()->getString(), c.title);
        // The dialog is removed and the puzzle is set up again, so the next case solves the same
        // board.
        game->removeChild(dialog, true);
        game->setUpPuzzle();
    }
}

TEST_F(SolvedTest, StreaksCountAndReset)
{
    startGame(kPlayModeChallenge, 0, 0);
    const int minimum = game->getMinimumMoves();
    const int two = minimum + 1;
    // Twenty moves over the minimum is well past pack 0's five-move slack, so this is a one-star
    // solve.
    const int one = minimum + 20;
    auto streaks = [&] {
        return std::vector<double>{statistics()->getValue(Statistics::kMasterStreak),
                                   statistics()->getValue(Statistics::kTwoStarStreak),
                                   statistics()->getValue(Statistics::kOneStarStreak)};
    };
    solve(minimum);
    solve(minimum);
    EXPECT_EQ(streaks(), (std::vector<double>{2, 0, 0}));
    EXPECT_FALSE(reported(achievements::kTriplePerfect));
    // The third perfect solve in a row reports `kTriplePerfect`, and the master streak is back at
    // 0 afterwards.
    solve(minimum);
    EXPECT_EQ(streaks(), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(reported(achievements::kTriplePerfect));

    solve(one);
    solve(one);
    EXPECT_EQ(streaks(), (std::vector<double>{0, 0, 2}));
    // A solve of a different rating resets the other streaks and starts its own at 1.
    solve(two);
    EXPECT_EQ(streaks(), (std::vector<double>{0, 1, 0}));
    solve(minimum);
    EXPECT_EQ(streaks(), (std::vector<double>{1, 0, 0}));

    // After the earlier master solve, four two-star solves in a row report `kConsistentSolver`,
    // and all streaks end at 0.
    for (int i = 0; i < 4; ++i) {
        solve(two);
    }
    EXPECT_EQ(streaks(), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(reported(achievements::kConsistentSolver));
    // Five one-star solves in a row report `kScrapingBy`.
    for (int i = 0; i < 5; ++i) {
        solve(one);
    }
    EXPECT_EQ(streaks(), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(reported(achievements::kScrapingBy));
}

struct ThresholdCase {
    const char* name;
    const char* counter;
    // This is one below the threshold, so the case's single perfect solve crosses it.
    double before;
    std::vector<achievements::Achievement> earned;
    std::vector<achievements::Achievement> notEarned;
};

TEST_F(SolvedTest, AchievementsAtTheirThresholds)
{
    const ThresholdCase cases[] = {
        {"2000th perfect", Statistics::kPuzzleMaster, 1999,
         {achievements::kPuzzleMaster, achievements::kCollection},
         {achievements::kUltimateCollection}},
        {"4000th perfect", Statistics::kPuzzleMaster, 3999,
         {achievements::kCollection, achievements::kUltimateCollection},
         {achievements::kPerfectionist}},
        {"2000th beginner", "challenge.beginner.count", 1999, {achievements::kNovice},
         {achievements::kSoEasy}},
    };
    // Each case gets its own puzzle (10, 11, 12) so that no case starts with a record left by an
    // earlier one.
    int puzzle = 10;
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(kPlayModeChallenge, 0, puzzle++);
        Config* config = globals()->config;
        // All achievement flags are cleared, so only this case's solve can earn the achievements
        // checked below.
        for (int& flag : config->achievements) {
            flag = 0;
        }
        statistics()->setValue(c.counter, c.before);
        solve(game->getMinimumMoves());
        for (achievements::Achievement a : c.earned) {
            EXPECT_TRUE(achievements::isEarned(a)) << achievements::identifier(a);
        }
        for (achievements::Achievement a : c.notEarned) {
            EXPECT_FALSE(achievements::isEarned(a)) << achievements::identifier(a);
        }
    }
}

TEST_F(SolvedTest, FivePuzzlesInARowOfThePack)
{
    startGame(kPlayModeChallenge, 1, 3);
    // With records on puzzles 0, 1, 2 and 4 of pack 1, solving puzzle 3 completes five solved
    // puzzles in a row, even at 40 moves.
    for (unsigned p : {0u, 1u, 2u, 4u}) {
        globals()->setPuzzleRecord(p, 1, kPlayModeChallenge, 30);
    }
    solve(40);
    EXPECT_TRUE(achievements::isEarned(achievements::kOnARow));
}

struct AwardCase {
    const char* name;
    int pack;
    int previousAboveMinimum;  // -1: no record
    bool hintUsed;
    bool awarded;
};

const AwardCase kAwardCases[] = {
    {"first perfect solve", 0, -1, false, true},
    {"perfect beats a 2-star record", 0, 3, false, true},
    {"perfect equals the record", 0, 0, false, false},
    {"a hint was used", 0, -1, true, false},
    {"starter pack", 5, -1, false, false},
};

void collectLabels(Node* node, std::vector<Label*>* labels)
{
    // Only labels with text are collected. The whole subtree is walked, including nested
    // containers.
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (!label->getString().empty()) {
            labels->push_back(label);
        }
    }
    for (Node* child : node->getChildren()) {
        collectLabels(child, labels);
    }
}

// The button row never covers a line of text, the hint award's included.
TEST_F(SolvedTest, TheButtonsStayUnderTheTextRows)
{
    const struct {
        const char* name;
        int aboveMinimum;
        bool award;
    } cases[] = {{"perfect first solve, hint awarded", 0, true},
                 {"two stars, no award", 1, false}};
    int puzzle = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(kPlayModeChallenge, 0, puzzle++);
        PuzzleSolvedDialog* dialog = solve(game->getMinimumMoves() + c.aboveMinimum, true);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->showsHintAward(), c.award);
        // Sixty frames (one second) let the dialog's entry animations settle before the boxes are
        // measured.
        frames(60);
        std::vector<Label*> labels;
        collectLabels(dialog, &labels);
        ASSERT_GE(labels.size(), 4u);
        for (Node* button : dialog->getButtonMenu()->getChildren()) {
            const auto b = worldBox(button);
            for (Label* label : labels) {
                const auto l = worldBox(label);
                // Two boxes are apart if they are separated on either axis. Edges that only touch
                // count as apart.
                const bool apart = b.getMaxY() <= l.getMinY() || b.getMinY() >= l.getMaxY() ||
                                   b.getMaxX() <= l.getMinX() || b.getMinX() >= l.getMaxX();
                EXPECT_TRUE(apart) << "button " << button->getTag() << " (top " << b.getMaxY()
                                   << ") covers \"" << label->getString() << "\" (bottom "
                                   << l.getMinY() << ")";
            }
        }
        game->removeChild(dialog, true);
    }
}

TEST_F(SolvedTest, APerfectNewRecordEarnsOneHint)
{
    // The puzzles start at 20 and increase by one per case, so a record set in one case cannot
    // reach the next.
    int puzzle = 20;
    for (const AwardCase& c : kAwardCases) {
        SCOPED_TRACE(c.name);
        startGame(kPlayModeChallenge, c.pack, puzzle);
        const int minimum = game->getMinimumMoves();
        if (c.previousAboveMinimum >= 0) {
            globals()->setPuzzleRecord(static_cast<unsigned>(puzzle),
                                       static_cast<unsigned>(c.pack), kPlayModeChallenge,
                                       minimum + c.previousAboveMinimum);
        }
        PlayerProfile* profile = globals()->getCurrentProfile();
        if (c.hintUsed) {
            globals()->config->tutorialHint = 0;
            game->getHintToggle()->setSelectedIndex(Game::kHintOn);
            game->toggleHint();
            // The hint search runs on the world's frames. It must finish before the hint is
            // cleared, and the game must still count the hint as used.
            ASSERT_TRUE(runUntil([&] { return !game->getPuzzle()->isSolving(); }));
            game->getPuzzle()->clearHint();
            EXPECT_TRUE(game->isHintUsed());
        }
        // Three points before the solve make an award show as 4 afterwards.
        profile->setHintPoints(3);
        PuzzleSolvedDialog* dialog = solve(minimum, true);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->showsHintAward(), c.awarded);
        EXPECT_EQ(profile->getHintPoints(), c.awarded ? 4 : 3);
        game->removeChild(dialog, true);
        ++puzzle;
    }
}

TEST_F(SolvedTest, TheLastDailyPuzzleHasNoNextButton)
{
    const int count = AppGlobals::getInstance()->getDailyPuzzleCount();
    // At least two daily puzzles are needed so that both the last puzzle and the one before it
    // exist.
    ASSERT_GT(count, 1);
    for (int puzzle : {count - 2, count - 1}) {
        SCOPED_TRACE(puzzle);
        startGame(kPlayModeDaily, 0, puzzle);
        PuzzleSolvedDialog* dialog = solve(40, true);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->isLastDailyPuzzle(), puzzle == count - 1);
        Node* next = dialog->getButtonMenu()->getChildByTag(PuzzleSolvedDialog::kNextButtonTag);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->isVisible(), puzzle != count - 1);
        // Both cases are solved on the same world, so the daily counter is 1 after the first solve
        // and 2 after the second.
        EXPECT_EQ(statistics()->getValue(Statistics::kDailySolved), puzzle == count - 2 ? 1 : 2);
    }
}

TEST_F(SolvedTest, RelaxShowsTheStampAndMovesOn)
{
    startGame(kPlayModeRelax, 0, 0);
    game->setMoves(30);
    game->onPuzzleSolved();
    auto* dialog = dynamic_cast<RelaxPuzzleSolvedDialog*>(game->getChildByTag(Game::kSolvedTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(achievements::isEarned(achievements::kFirstTime));
    frames(2);
    // After two frames the stamp is expected to lie within 10 degrees of level.
    EXPECT_LE(std::abs(dialog->getStamp()->getRotation()), 10.0f);
    // Two seconds, then the flight and the slide to the next puzzle.
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kSolvedTag) == nullptr; }, 400));
    ASSERT_TRUE(runUntil([&] { return game->isActive(); }, 120));
    // The relax flow moves on to puzzle 1, resets the moves and keeps 30 as puzzle 0's record.
    EXPECT_EQ(globals()->getCurrentProfile()->getPuzzle(), 1);
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(globals()->getPuzzleRecord(0, 0, kPlayModeRelax), 30);
}

TEST_F(SolvedTest, BackOnTheRelaxDialogReplaysThePuzzle)
{
    startGame(kPlayModeRelax, 0, 0);
    game->setMoves(30);
    game->onPuzzleSolved();
    frames(5);
    // Back on the relax dialog closes it without advancing. Two hundred more frames check that no
    // delayed move to the next puzzle happens.
    backKey();
    frames(40);
    EXPECT_EQ(game->getChildByTag(Game::kSolvedTag), nullptr);
    EXPECT_EQ(globals()->getCurrentProfile()->getPuzzle(), 0);
    frames(200);
    EXPECT_EQ(globals()->getCurrentProfile()->getPuzzle(), 0);
    EXPECT_TRUE(game->isActive());
}

}  // namespace

}  // namespace playtest
