// What happens when the goal block has left the board: the record, the counters and streaks,
// the stars, the achievements and the solved dialog of the mode.
#include "game/play/Game.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Utils.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/Statistics.h"
#include "game/play/Achievements.h"
#include "game/play/PlayServices.h"
#include "game/play/Puzzle.h"
#include "game/play/PuzzleSolvedDialog.h"
#include "game/play/RelaxPuzzleSolvedDialog.h"
#include "game/services/AnalyticsManager.h"

#include <string>

using namespace engine;

namespace {

// Both solved dialogs are shown at this z order.
constexpr int kDialogZOrder = 255;

}  // namespace

// Every achievement unlock in this file goes through this one call.
void Game::updateAchievement(const std::string& id)
{
    achievements::update(id);
}

void Game::onPuzzleSolved()
{
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    globals->shouldShowRateUs();
    globals->playSoundEffect("solved.wav");
    // The elapsed hint time is taken before clearHint, so a hint still running at the moment of
    // the solve is timed too.
    if (puzzle_->isHintActive()) {
        hintTime_ = utils::getTimeInMilliseconds() - hintStart_;
    }
    puzzle_->clearHint();
    updateHintCounter();

    PlayerProfile* profile = globals->getCurrentProfile();
    const int mode = profile->getMode();
    const int puzzle = profile->getPuzzle();
    const int pack = profile->getPack();
    const auto upuzzle = static_cast<unsigned>(puzzle);
    const auto upack = static_cast<unsigned>(pack);
    // Read before the record can be overwritten below; 0 is treated as "never solved" by every
    // test in this method.
    const int previousRecord = globals->getPuzzleRecord(upuzzle, upack, mode);
    // The third argument is true only in daily mode.
    const int minimum = globals->getMinimumMoves(puzzle, pack, mode == kPlayModeDaily);

    // What the screen showed is what the record keeps (see getCountedMoves).
    const int moves = getCountedMoves();
    // In IngameTutorial this call does nothing.
    setPlayEnabled(false);
    // Runs before setPuzzleRecord, so previousRecord == 0 still marks a first solve and the pack
    // counters grow once per puzzle.
    updatePackAchievements(pack, mode, previousRecord);
    // The record is only ever lowered; it is written to its file at once.
    if (previousRecord == 0 || moves < previousRecord) {
        globals->setPuzzleRecord(upuzzle, upack, mode, moves);
    }
    if (statistics != nullptr) {
        statistics->save(Statistics::kMoves);
    }
    if (playTime_ <= kFastSolveMs) {
        updateAchievement(achievements::identifier(achievements::kFastThinking));
    }
    // Checked only when the solved puzzle is among the first kOnARowPuzzles. The loop stops at the
    // first of those puzzles in this pack and mode that has no record; the current puzzle's record
    // was just written.
    if (puzzle < achievements::kOnARowPuzzles) {
        bool all = true;
        for (int p = 0; p < achievements::kOnARowPuzzles && all; ++p) {
            all = globals->getPuzzleRecord(static_cast<unsigned>(p), upack, mode) != 0;
        }
        if (all) {
            updateAchievement(achievements::identifier(achievements::kOnARow));
        }
    }

    // Stars, streaks and the hint reward apply only to challenge and daily play.
    if (mode == kPlayModeChallenge || mode == kPlayModeDaily) {
        const int stars =
            globals->getStarRating(puzzle, upack, mode, static_cast<unsigned>(moves));
        showStars(stars);
        if (statistics != nullptr) {
            // Each rating extends its own streak and resets the other two. Reaching a streak goal
            // resets that streak to zero, so the same achievement comes round again after another
            // full run.
            if (stars == 3) {
                statistics->incrementAndSave(Statistics::kMasterStreak, true);
                const double streak = statistics->getValue(Statistics::kMasterStreak);
                log("STAT_PUZZLEMASTER_IN_A_ROW_COUNT===%f", streak);
                if (streak >= achievements::kMasterStreakGoal) {
                    statistics->reset(Statistics::kMasterStreak);
                    updateAchievement(achievements::identifier(achievements::kTriplePerfect));
                }
                updateAchievement(achievements::identifier(achievements::kPuzzleMaster));
                statistics->incrementAndSave(Statistics::kPuzzleMaster, true);
                const double masters = statistics->getValue(Statistics::kPuzzleMaster);
                log("Perfect puzzle = %d", static_cast<int>(masters));
                // Every milestone already passed is updated again on each perfect solve, not only
                // the one just crossed.
                for (const auto& milestone : achievements::kMasterMilestones) {
                    if (masters >= milestone.count) {
                        updateAchievement(achievements::identifier(milestone.achievement));
                    }
                }
                statistics->reset(Statistics::kTwoStarStreak);
                statistics->reset(Statistics::kOneStarStreak);
            } else if (stars == 2) {
                statistics->reset(Statistics::kMasterStreak);
                statistics->incrementAndSave(Statistics::kTwoStarStreak, true);
                if (statistics->getValue(Statistics::kTwoStarStreak) >=
                    achievements::kTwoStarStreakGoal) {
                    statistics->reset(Statistics::kTwoStarStreak);
                    updateAchievement(achievements::identifier(achievements::kConsistentSolver));
                }
                statistics->reset(Statistics::kOneStarStreak);
            } else {
                statistics->reset(Statistics::kMasterStreak);
                statistics->reset(Statistics::kTwoStarStreak);
                statistics->incrementAndSave(Statistics::kOneStarStreak, true);
                if (statistics->getValue(Statistics::kOneStarStreak) >=
                    achievements::kOneStarStreakGoal) {
                    statistics->reset(Statistics::kOneStarStreak);
                    updateAchievement(achievements::identifier(achievements::kScrapingBy));
                }
            }
        }
        // A perfect first or better result outside the starter pack, without a hint, earns a
        // hint point: given here, once per solve, not by the dialog that shows it.
        const bool awardHint = stars == 3 && (previousRecord == 0 || moves < previousRecord) &&
                               !hintUsed_ && pack != kPackStarter;
        if (awardHint) {
            profile->rewardHintPoints(1);
            updateHintCounter();
        }
        // The puzzle index is zero-based, so the last daily puzzle is count minus one.
        const bool lastDaily =
            mode == kPlayModeDaily && puzzle == globals->getDailyPuzzleCount() - 1;
        PuzzleSolvedDialog* dialog = PuzzleSolvedDialog::createWithFlag(
            moves, minimum, previousRecord, stars, hintUsed_, lastDaily, awardHint);
        // The impression event is logged even if the dialog could not be created.
        const std::string show = "{" + makeEventParameter("Show", "Finish") + "}";
        AnalyticsManager::getInstance()->logEvent("Solved Dialog Challenge Impression",
                                                  show.c_str());
        if (dialog != nullptr) {
            dialog->setTag(kSolvedTag);
            dialog->show(this, nullptr, -1, kDialogZOrder, true);
        }
    } else if (mode == kPlayModeRelax) {
        if (RelaxPuzzleSolvedDialog* dialog = RelaxPuzzleSolvedDialog::create()) {
            dialog->setTag(kSolvedTag);
            dialog->show(this, nullptr, -1, kDialogZOrder, true);
        }
        updateAchievement(achievements::identifier(achievements::kFirstTime));
        // Great Start is checked only after puzzle 0. It needs a relax record for puzzle 0 in
        // every regular pack, and the loop stops at the first pack without one.
        if (puzzle == 0) {
            bool all = true;
            for (unsigned p = 0; p < static_cast<unsigned>(kRegularPackCount) && all; ++p) {
                all = globals->getPuzzleRecord(0, p, kPlayModeRelax) != 0;
            }
            if (all) {
                updateAchievement(achievements::identifier(achievements::kGreatStart));
            }
        }
    }

    // Statistics are pushed to the play service only when data sync is on.
    if (globals->isDataSyncEnabled()) {
        playservices::saveStatistics();
    }
    AnalyticsManager* analytics = AnalyticsManager::getInstance();
    // Sets the completed count of the mode just played as a user property.
    if (mode == kPlayModeChallenge) {
        analytics->setUserProperty(
            "ChallengePuzzleComplete",
            std::to_string(globals->getSolvedCount(kPlayModeChallenge)).c_str());
    } else if (mode == kPlayModeRelax) {
        analytics->setUserProperty("RelaxPuzzleComplete",
                                   std::to_string(globals->getSolvedCount(kPlayModeRelax)).c_str());
    } else if (mode == kPlayModeDaily) {
        analytics->setUserProperty("DailyPuzzleComplete",
                                   std::to_string(globals->getSolvedCount(kPlayModeDaily)).c_str());
    }
    // Unsigned sum of the solved counts in all three modes.
    const unsigned solved = globals->getSolvedCount(kPlayModeRelax) +
                            globals->getSolvedCount(kPlayModeChallenge) +
                            globals->getSolvedCount(kPlayModeDaily);
    analytics->setUserProperty("Solved Puzzle", std::to_string(solved).c_str());
    logPuzzleDetail(true);
}

// Counts first solves per pack, or daily solves in daily mode, and unlocks the pack milestones. It
// then checks whether every regular pack is complete in both relax and challenge.
void Game::updatePackAchievements(int pack, int mode, int previousRecord)
{
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    // Without statistics nothing is counted, and the all-packs check is skipped too.
    if (statistics == nullptr) {
        return;
    }
    if (mode == kPlayModeRelax || mode == kPlayModeChallenge) {
        const std::string counter = Statistics::packCounterName(pack, mode);
        // A replay with an existing record never adds to the counter; an empty counter name is
        // never incremented.
        if (!counter.empty() && previousRecord == 0) {
            statistics->incrementAndSave(counter, true);
        }
        for (const achievements::PackMilestones& milestones : achievements::kPackMilestones) {
            if (milestones.pack != pack) {
                continue;
            }
            // Read after the increment, so the solve that reaches a milestone unlocks it.
            const double count = statistics->getValue(counter);
            // High and low are checked separately, so one solve can update both achievements.
            if (count >= milestones.high) {
                updateAchievement(achievements::identifier(milestones.highAchievement));
            }
            if (count >= milestones.low) {
                updateAchievement(achievements::identifier(milestones.lowAchievement));
            }
        }
    } else if (mode == kPlayModeDaily && previousRecord == 0) {
        statistics->incrementAndSave(Statistics::kDailySolved, true);
    }

    log("before Unlocking PARVOLO_ADDICTED");
    bool all = true;
    // Each pack's counters are compared with its puzzle count; the loop stops at the first pack
    // that falls short in either mode.
    for (int p = 0; p < kRegularPackCount && all; ++p) {
        const double count = globals->getPuzzleCount(static_cast<unsigned>(p));
        all = statistics->getValue(Statistics::packCounterName(p, kPlayModeRelax)) >= count &&
              statistics->getValue(Statistics::packCounterName(p, kPlayModeChallenge)) >= count;
    }
    if (all) {
        log("Unlocking PARVOLO_ADDICTED");
        updateAchievement(achievements::identifier(achievements::kParvoloAddicted));
    }
}
