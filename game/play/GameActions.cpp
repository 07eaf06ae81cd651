// The actions of the play layer: the puzzle order, pause and the back key, undo, restart, the
// answers of its dialogs and the slide to the next puzzle after a solve.
#include "game/play/Game.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MoveBy.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/Statistics.h"
#include "game/play/MenuDialog.h"
#include "game/play/OptionDialog.h"
#include "game/play/PlayServices.h"
#include "game/play/Puzzle.h"
#include "game/play/RatingDialogs.h"
#include "game/play/RestartDialog.h"
#include "game/puzzle/Board.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/AlertView.h"
#include "game/ui/MessagePopup.h"

#include <vector>

using namespace engine;

namespace {

// Each half of the slide between puzzles lasts this long, so leaving one board and entering the
// next takes 0.8 seconds in all.
constexpr float kSlideSeconds = 0.4f;
constexpr int kPauseZOrder = 99;
constexpr int kPopupZOrder = 255;
constexpr float kUndoPopupLift = 64.0f;
// With 3 daily solves and no regular ones the opt-in is offered; with 2 daily and 6 regular it is
// not; with 0 daily and 7 regular it is.
constexpr int kOptInDailyCount = 2;     // more than this many daily solves
constexpr int kOptInRegularCount = 7;   // or at least this many regular ones

// The regular packs in the order play moves through them.
const int kPackOrder[] = {kPackStarter, kPackBeginner, kPackOriginal,
                          kPackIntermediate, kPackAdvanced, kPackExpert};

// Every dialog string in this file goes through the localization lookup, with its English text
// passed as the fallback.
std::string text(const char* key, const char* fallback)
{
    return LocalizeManager::getInstance()->getString(key, fallback);
}

// Returns the pack after the given one in kPackOrder, wrapping from kPackExpert back to
// kPackStarter; a pack not in the list also yields kPackStarter.
int nextPack(int pack)
{
    const int count = static_cast<int>(sizeof kPackOrder / sizeof kPackOrder[0]);
    for (int i = 0; i < count; ++i) {
        if (kPackOrder[i] == pack) {
            return kPackOrder[(i + 1) % count];
        }
    }
    return kPackOrder[0];
}

}  // namespace

// Moves the profile one puzzle forward and saves it. Daily mode wraps inside the daily list; the
// other modes move to the next pack at a pack's end. For example, in a 40-puzzle pack, puzzle 39
// becomes puzzle 0 of the next pack. With a count of 0 the puzzle is set to 0. Always returns
// true.
bool Game::advanceToNextPuzzle()
{
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    const bool daily = profile->getMode() == kPlayModeDaily;
    const int pack = profile->getPack();
    const int count =
        daily ? globals->getDailyPuzzleCount() : globals->getPuzzleCount(static_cast<unsigned>(pack));
    if (profile->getPuzzle() < count - 1) {
        profile->setPuzzle(profile->getPuzzle() + 1);
    } else {
        if (!daily) {
            profile->setPack(nextPack(pack));
        }
        profile->setPuzzle(0);
    }
    profile->save();
    return true;
}

// Steps back inside the current pack only; at puzzle 0 it returns false and saves nothing, so
// callers skip reloading the board.
bool Game::stepBackPuzzle()
{
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    if (profile->getPuzzle() <= 0) {
        return false;
    }
    profile->setPuzzle(profile->getPuzzle() - 1);
    profile->save();
    return true;
}

// Ignored while the puzzle is solving. With moves made, leaving needs confirmation, answered in
// dialogDidDismiss; with no moves but a running hint, the hint-off alert is shown; otherwise the
// previous puzzle loads at once.
void Game::previousButtonPressed()
{
    if (puzzle_->isSolving()) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    logModeEvent("%s Game Play", "Button Name", "Left Arrow");
    if (moves_ > 0) {
        logModeEvent("%s Skip to Previous Puzzle Impression", "Show", "Finish");
        AlertView::create(this, kLeaveForPreviousTag, this,
                          text("dlg_puzzle_progress", "Puzzle in progress"),
                          text("dlg_puzzle_progress_confirm",
                               "Do you want to leave the current puzzle?"),
                          text("dlg_yes", "Yes"), text("dlg_no", "No"), "");
    } else if (puzzle_->isHintActive()) {
        showHintInProgressAlert(kHintOffPreviousTag);
    } else if (stepBackPuzzle()) {
        setUpPuzzle();
        setPlayEnabled(true);
    }
}

// Mirrors previousButtonPressed, moving forward; from the pack's last puzzle this crosses into the
// next pack.
void Game::nextButtonPressed()
{
    if (puzzle_->isSolving()) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    logModeEvent("%s Game Play", "Button Name", "Right Arrow");
    if (moves_ > 0) {
        logModeEvent("%s Skip to Next Puzzle Impression", "Show", "Finish");
        AlertView::create(this, kLeaveForNextTag, this,
                          text("dlg_puzzle_progress", "Puzzle in progress"),
                          text("dlg_puzzle_progress_confirm",
                               "Do you want to leave the current puzzle?"),
                          text("dlg_yes", "Yes"), text("dlg_no", "No"), "");
    } else if (puzzle_->isHintActive()) {
        showHintInProgressAlert(kHintOffNextTag);
    } else if (advanceToNextPuzzle()) {
        setUpPuzzle();
        setPlayEnabled(true);
    }
}

// The event is logged before the checks. No second menu opens over the solved dialog, an open
// pause menu, or a solving puzzle. The pause menu's kPauseTag is what the undo, restart and hint
// handlers look for to ignore presses.
void Game::pauseButtonPressed()
{
    logModeEvent("%s Game Play", "Button Name", "Pause Button");
    if (getChildByTag(kSolvedTag) != nullptr || getChildByTag(kPauseTag) != nullptr ||
        puzzle_->isSolving()) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    if (MenuDialog* dialog = MenuDialog::create(this)) {
        dialog->setTag(kPauseTag);
        dialog->show(this, this, kPauseTag, kPauseZOrder, false);
    }
}

void Game::onKeyBack()
{
    // A block being dragged keeps the back key from opening the pause menu mid-drag.
    if (board_ != nullptr && board_->isDragging()) {
        return;
    }
    // Any open dialog tagged from kLeaveForNextTag through kRateUsTag swallows the back key, so
    // the pause menu never stacks on one.
    for (int tag = kLeaveForNextTag; tag <= kRateUsTag; ++tag) {
        if (getChildByTag(tag) != nullptr) {
            return;
        }
    }
    if (getChildByTag(kUndoPopupTag) != nullptr || getChildByTag(kHintPopupTag) != nullptr ||
        getChildByTag(Puzzle::kWaitingDialogTag) != nullptr) {
        return;
    }
    // Logged before the solving check, so a back key during the solve is recorded but opens
    // nothing.
    logModeEvent("%s Game Play", "Button Name", "Back Button");
    if (puzzle_->isSolving()) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    if (MenuDialog* dialog = MenuDialog::create(this)) {
        dialog->setTag(kPauseTag);
        dialog->show(this, this, kPauseTag, kPauseZOrder, false);
    }
}

void Game::undoButtonPressed()
{
    if (getChildByTag(kPauseTag) != nullptr) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    logModeEvent("%s Game Play", "Button Name", "Undo Button");
    Config* config = AppGlobals::getInstance()->config;
    // While tutorialUndo is at least 1, the press shows the undo tutorial instead of undoing. The
    // flag is cleared and saved so the tutorial appears once, and popupDidDismiss performs the
    // undo afterwards. If the popup cannot be created, the undo happens at once.
    if (config != nullptr && config->tutorialUndo >= 1) {
        // Centred horizontally over the puzzle node, kUndoPopupLift points above its y position.
        const Vec2 home(puzzle_->getPositionX() + puzzle_->getContentSize().width / 2,
                        puzzle_->getPositionY() + kUndoPopupLift);
        MessagePopup* popup = MessagePopup::create(
            "",
            text("game_undo_tutorial",
                 "When a move is made by mistake or you just want to try a new one, you can use "
                 "the undo button to undo your last move."),
            home, true);
        if (popup != nullptr) {
            popup->setShowFromSide(kPopupSideBottom);
            popup->setDismissToSide(kPopupSideBottom);
            popup->show(this, this, kUndoPopupTag, kPopupZOrder);
            config->tutorialUndo = 0;
            config->save();
            return;
        }
    }
    undoLastMove();
}

void Game::popupDidDismiss(int tag, int /*result*/)
{
    if (tag == kUndoPopupTag) {
        undoLastMove();
    }
}

// With a running hint whose trace is used up and a move to undo, the undo needs the hint solved
// again, so the player is asked first; answerHintDialog handles the answer.
void Game::undoLastMove()
{
    if (puzzle_->isHintActive() && puzzle_->getHintTrace().empty() &&
        puzzle_->getUndoCount() > 0) {
        showHintInProgressAlert(kHintUndoTag);
        return;
    }
    puzzle_->undoMove();
}

void Game::restartButtonPressed()
{
    if (getChildByTag(kPauseTag) != nullptr) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    logModeEvent("%s Game Play", "Button Name", "Restart Button");
    Config* config = AppGlobals::getInstance()->config;
    // With neverResetPuzzle set, the restart skips its confirmation. Play is re-enabled only when
    // no hint runs, because in that case restartPuzzle has just started a new hint search.
    if (config != nullptr && config->neverResetPuzzle != 0) {
        restartPuzzle();
        if (!puzzle_->isHintActive()) {
            setPlayEnabled(true);
        }
        return;
    }
    RestartDialog::ask(this, kRestartTag, this, puzzle_->isHintActive());
}

// Puts the blocks back, drops guide marks when the node is a GuidePuzzle, and zeroes the counter.
// A running hint is restarted from the start position. hintPaymentDue_ is not set here, so the new
// search is not charged again.
void Game::restartPuzzle()
{
    puzzle_->resetBlocks();
    if (auto* guide = dynamic_cast<GuidePuzzle*>(puzzle_)) {
        guide->removeGuideMarks();
    }
    moves_ = 0;
    updateMovesLabel();
    if (puzzle_->isHintActive()) {
        puzzle_->clearHint();
        puzzle_->setHintActive(true);
        hintUsed_ = true;
        puzzle_->requestHint();
    }
}

// A result of 0 carries out the asked action and 1 declines it; only the declines of the leave and
// restart dialogs are logged.
void Game::dialogDidDismiss(int tag, int result)
{
    switch (tag) {
    case kLeaveForNextTag:
    // The hint-off alerts from the arrows share these branches: confirming leaves the puzzle, and
    // setUpPuzzle loads the new one.
    case kHintOffNextTag:
        if (result == 0) {
            if (advanceToNextPuzzle()) {
                logModeEventInt("%s Skip to Next Puzzle", "Button Name", 1);
                setUpPuzzle();
                setPlayEnabled(true);
            }
        } else if (result == 1) {
            logModeEventInt("%s Skip to Next Puzzle", "Button Name", 0);
        }
        break;
    case kLeaveForPreviousTag:
    case kHintOffPreviousTag:
        if (result == 0) {
            if (stepBackPuzzle()) {
                logModeEventInt("%s Skip to Previous Puzzle", "Button Name", 1);
                setUpPuzzle();
                setPlayEnabled(true);
            }
        } else if (result == 1) {
            logModeEventInt("%s Skip to Previous Puzzle", "Button Name", 0);
        }
        break;
    case kHintOffTag:
    case kHintUndoTag:
    case kHintConfirmTag:
        answerHintDialog(tag, result);
        break;
    case kRestartTag:
        if (result == 0) {
            logModeEventInt("%s Restart Dialog Response", "Button Name", 1);
            restartPuzzle();
            if (!puzzle_->isHintActive()) {
                setPlayEnabled(true);
            }
        } else if (result == 1) {
            logModeEventInt("%s Restart Dialog Response", "Button Name", 0);
        }
        break;
    case kPauseTag:
        // From the pause menu only result 1 acts, restarting without a confirmation.
        if (result == 1) {
            restartPuzzle();
        }
        break;
    case kOptInTag:
        // Any answer other than 0 turns notifications off.
        playservices::setNotificationsEnabled(result == 0);
        break;
    case kRateUsTag:
        // Both of the first two answers record config_rateus_dialog and open the thanks dialog;
        // other results do nothing.
        if (result == 0 || result == 1) {
            if (Config* config = AppGlobals::getInstance()->config) {
                config->setPreference("config_rateus_dialog", 1);
            }
            ThankDialog::create(this, kThanksTag, this);
        }
        break;
    default:
        break;
    }
}

// The layer acts only on dismissals; these delegate callbacks are left empty.
void Game::dialogNotify(int /*tag*/, int /*value*/) {}

void Game::dialogDidSelect(int /*tag*/, int /*result*/) {}

void Game::popupOnTap(int /*tag*/, int /*result*/) {}

void Game::popupWillDismiss(int /*tag*/, int /*result*/) {}

// The layer and, through GameBase::setActive, every block stop taking touches. Then the node moves
// one window width left of the board origin, and showNextPuzzle runs when that move ends.
void Game::slideToNextPuzzle()
{
    setActive(false);
    const float width = Director::getInstance()->getWinSize().width;
    puzzle_->runAction(Sequence::create(
        MoveTo::create(kSlideSeconds, Vec2(layout_.boardOrigin.x - width, puzzle_->getPositionY())),
        CallFunc::create([this]() { showNextPuzzle(); })));
}

// The node jumps one width right of the origin, the next puzzle loads into it, and it slides back.
// For example, with width 320 and origin x 20, it leaves to -300 and enters from 340. The result
// of advanceToNextPuzzle is ignored because it is always true.
void Game::showNextPuzzle()
{
    const float width = Director::getInstance()->getWinSize().width;
    puzzle_->setPositionX(layout_.boardOrigin.x + width);
    advanceToNextPuzzle();
    setUpPuzzle();
    puzzle_->runAction(Sequence::create(
        MoveTo::create(kSlideSeconds, Vec2(layout_.boardOrigin.x, puzzle_->getPositionY())),
        CallFunc::create([this]() { onNextPuzzleShown(); })));
}

// Play is switched back on only once the new board is in place. playedCount rises only on arrivals
// where the rate-us dialog is not shown.
void Game::onNextPuzzleShown()
{
    setPlayEnabled(true);
    askNotificationOptIn();
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->shouldShowRateUs()) {
        globals->rateUsShownThisRun = true;
        RateUsDialog::create(this, kRateUsTag, this);
    } else {
        ++globals->playedCount;
    }
}

// Nothing happens when notifications are already on, the config or statistics are missing, or the
// opt-in was asked before. Relax and challenge solves of every regular pack are summed against the
// daily count.
void Game::askNotificationOptIn()
{
    AppGlobals* globals = AppGlobals::getInstance();
    Config* config = globals->config;
    if (playservices::notificationsEnabled() || config == nullptr ||
        config->askOptinDailyPuzzle != 0 || globals->statistics == nullptr) {
        return;
    }
    Statistics* statistics = globals->statistics;
    const double daily = statistics->getValue(Statistics::kDailySolved);
    double regular = 0.0;
    for (int pack = 0; pack < kRegularPackCount; ++pack) {
        regular += statistics->getValue(Statistics::packCounterName(pack, kPlayModeRelax));
        regular += statistics->getValue(Statistics::packCounterName(pack, kPlayModeChallenge));
    }
    if (daily > kOptInDailyCount || regular >= kOptInRegularCount) {
        if (OptionDialog* dialog = OptionDialog::create()) {
            dialog->show(this, this, kOptInTag, kPopupZOrder, true);
        }
        // The flag is set even when the dialog fails to be created, so the opt-in is attempted at
        // most once.
        config->askOptinDailyPuzzle = 1;
        config->save();
    }
}
