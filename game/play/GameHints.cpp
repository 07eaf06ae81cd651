// The hint control of the play layer: the toggle with its counter, the confirmation, paying
// for a hint, switching it off, and the alerts that protect a running hint.
#include "game/play/Game.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Utils.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/play/Puzzle.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/AlertView.h"
#include "game/ui/LocalizeLabel.h"

using namespace engine;

namespace {

// The profile's hint points, passed through hintTotal; without a profile, hintTotal(0).
int availableHints()
{
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    return hintTotal(profile != nullptr ? profile->getHintPoints() : 0);
}

std::string text(const char* key, const char* fallback)
{
    return LocalizeManager::getInstance()->getString(key, fallback);
}

}  // namespace

// Shows the on look only while a hint runs. The count is scaled to fit its digits: 5 stays at 1.0,
// 42 gets 0.75, 250 gets 0.6, 1200 gets 0.4. The toggle is enabled when hints remain but never
// disabled here.
void Game::updateHintCounter()
{
    if (hintToggle_ != nullptr) {
        log("> update index %d", hintToggle_->getSelectedIndex());
    }
    const int n = availableHints();
    if (hintToggle_ != nullptr) {
        hintToggle_->setSelectedIndex(puzzle_ != nullptr && puzzle_->isHintActive() ? kHintOn
                                                                                   : kHintOff);
    }
    if (hintCountLabel_ != nullptr) {
        float scale = 1.0f;
        if (n >= 1000) {
            scale = 0.4f;
        } else if (n >= 100) {
            scale = 0.6f;
        } else if (n >= 10) {
            scale = 0.75f;
        }
        hintCountLabel_->setScale(scale);
        // A count below 1, including a negative one, shows as "0".
        hintCountLabel_->setString(n >= 1 ? std::to_string(n) : "0");
    }
    if (n >= 1 && hintToggle_ != nullptr) {
        hintToggle_->setEnabled(true);
    }
    if (hintSelectedLabel_ != nullptr) {
        hintSelectedLabel_->setString("||");
    }
    if (hintToggle_ != nullptr) {
        log("< update index %d", hintToggle_->getSelectedIndex());
    }
}

// The toggle's index has already changed when this runs. With the pause menu open, a toggle just
// turned on is turned back off; while solving, it is held on.
void Game::hintButtonPressed()
{
    if (getChildByTag(kPauseTag) != nullptr) {
        if (hintToggle_->getSelectedIndex() == kHintOn) {
            hintToggle_->setSelectedIndex(kHintOff);
        }
        return;
    }
    if (puzzle_->isSolving()) {
        hintToggle_->setSelectedIndex(kHintOn);
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    const int n = availableHints();
    // Turned on: with hints left, the player must confirm, and answerHintDialog starts the hint.
    // With none, the counter update puts the toggle back to its off look.
    if (hintToggle_->getSelectedIndex() == kHintOn) {
        if (n >= 1) {
            logModeEvent("%s Game Play", "Button Name", "Hint Use Button");
            AlertView::createFlagOff(this, kHintConfirmTag, this,
                                     text("dlg_hint_confirm", "Hint in progress"),
                                     text("dlg_hint_confirm_text",
                                          "Do you want to use the puzzle hint?"),
                                     text("dlg_yes", "Yes"), text("dlg_no", "No"), "");
        } else {
            logModeEvent("%s Game Play", "Button Name", "Hint Zero Button");
            // Nothing starts: back to the "off" look.
            updateHintCounter();
        }
        return;
    }
    logModeEvent("%s Game Play", "Button Name", "Hint Cancel Button");
    // A press on the lit toggle steps it onto its disabled look; switching off means "off".
    hintToggle_->setSelectedIndex(kHintOff);
    toggleHint();
}

// Starts a hint when the toggle is on and hints remain; asks to stop a running one when it is off.
void Game::toggleHint()
{
    const int index = hintToggle_ != nullptr ? static_cast<int>(hintToggle_->getSelectedIndex()) : 0;
    log("index %d", index);
    const int n = availableHints();
    if (index == kHintOn && n >= 1) {
        const int64_t now = utils::getTimeInMilliseconds();
        // Earlier hint time carries over: with hintTime_ 3000 and now 50000, hintStart_ becomes
        // 47000, so the next stop measures the total.
        hintStart_ = hintTime_ >= 1 ? now - hintTime_ : now;
        puzzle_->setHintActive(true);
        hintUsed_ = true;
        // Paid when the search answers with a move to show.
        hintPaymentDue_ = true;
        puzzle_->requestHint();
    } else if (index == kHintOff && puzzle_->isHintActive()) {
        showHintInProgressAlert(kHintOffTag);
    }
    updateHintCounter();
    log("index %d", hintToggle_ != nullptr ? static_cast<int>(hintToggle_->getSelectedIndex()) : 0);
}

// Nothing changes unless spendHints(1) reports at least one spent. Then one profile point is used,
// and the running total of hints used is increased, stored and reported as a user property.
void Game::spendHint()
{
    if (spendHints(1) >= 1) {
        if (PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile()) {
            profile->useHintPoint();
        }
        if (Config* config = AppGlobals::getInstance()->config) {
            const int used = config->getPreference("config_total_hint_used") + 1;
            config->setPreference("config_total_hint_used", used);
            AnalyticsManager::getInstance()->setUserProperty("Total Hint Used",
                                                             std::to_string(used).c_str());
        }
    }
}

// A hint is charged once per request: the first move found clears hintPaymentDue_, so later moves
// of the same hint cost nothing.
void Game::hintDidFinish(bool hasMove)
{
    if (hasMove) {
        if (hintPaymentDue_) {
            hintPaymentDue_ = false;
            spendHint();
        }
        updateHintCounter();
        return;
    }
    // Nothing can be shown: the hint ends, costs nothing, and the player is told why.
    const bool paid = !hintPaymentDue_;
    hintPaymentDue_ = false;
    if (puzzle_->isHintActive()) {
        hintTime_ = utils::getTimeInMilliseconds() - hintStart_;
    }
    puzzle_->clearHint();
    updateHintCounter();
    setPlayEnabled(true);
    const std::string message =
        paid ? text(localizekeys::kHintNoMove, "The hint could not find a move from this position.")
             : text(localizekeys::kHintNotUsed,
                    "The hint could not find a move from this position. Your hint was not used.");
    AlertView::create(this, kHintNoMoveTag, this, text("dlg_hint_progress", "Hint in progress"),
                      message, text("dlg_ok", "OK"), "", "");
}

// The undo alert has a third answer, Restart, which returns result 2; the others offer only yes
// and no.
AlertView* Game::showHintInProgressAlert(int tag)
{
    const std::string title = text("dlg_hint_progress", "Hint in progress");
    if (tag == kHintUndoTag) {
        return AlertView::create(
            this, tag, this, title,
            text("dlg_hint_undo_confirm",
                 "Parvolux needs to resolve the puzzle again. Do you want to continue to undo the "
                 "last move?If you want to undo so many steps you may want to restart the "
                 "puzzle."),
            text("dlg_yes", "Yes"), text("dlg_no", "No"), text("game_menu_restart", "Restart"));
    }
    return AlertView::create(
        this, tag, this, title,
        text("dlg_hint_disable_confirm", "Are you sure you want to disable the current hint?"),
        text("dlg_yes", "Yes"), text("dlg_no", "No"), "");
}

void Game::answerHintDialog(int tag, int result)
{
    switch (tag) {
    case kHintConfirmTag:
        // Result 1 declines and puts the toggle back to off; any other result starts the hint
        // through toggleHint.
        if (result == 1) {
            logModeEventInt("%s Hint Confirm Response", "Button Name", 0);
            if (hintToggle_ != nullptr) {
                hintToggle_->setSelectedIndex(kHintOff);
            }
        } else {
            logModeEventInt("%s Hint Confirm Response", "Button Name", 1);
            toggleHint();
        }
        break;
    case kHintOffTag:
        // Confirming stores the elapsed hint time before clearing, so a later hint continues
        // timing from it.
        if (result == 0) {
            if (puzzle_->isHintActive()) {
                hintTime_ = utils::getTimeInMilliseconds() - hintStart_;
            }
            puzzle_->clearHint();
            updateHintCounter();
            setPlayEnabled(true);
        }
        break;
    case kHintUndoTag:
        // Result 0 undoes a move and result 2 restarts the puzzle; both start a new hint search.
        // hintPaymentDue_ stays false, so the search is not charged again.
        if (result == 0) {
            puzzle_->clearHint();
            puzzle_->undoMove();
            puzzle_->setHintActive(true);
            hintUsed_ = true;
            puzzle_->requestHint();
            updateHintCounter();
            logModeEventInt("%s Hint Undo", "Button Name", 1);
        } else if (result == 1) {
            logModeEventInt("%s Hint Undo", "Button Name", 2);
        } else if (result == 2) {
            puzzle_->clearHint();
            puzzle_->resetBlocks();
            moves_ = 0;
            updateMovesLabel();
            puzzle_->setHintActive(true);
            hintUsed_ = true;
            puzzle_->requestHint();
            logModeEventInt("%s Hint Undo", "Button Name", 0);
        }
        break;
    default:
        break;
    }
}
