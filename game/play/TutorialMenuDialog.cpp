/*
 * Pause menu for the in-game tutorial, with three buttons. show deactivates and pauses the
 * tutorial. dismiss undoes both and, unless a restart is under way, lets the tutorial run a lesson
 * step that was held back during the pause. Restart closes the menu first and then restarts the
 * puzzle; Main Menu finishes the tutorial directly.
 */
#include "game/play/TutorialMenuDialog.h"

#include "game/data/LocalizeKeys.h"
#include "game/play/Game.h"
#include "game/play/IngameTutorial.h"
#include "game/play/TutorialPuzzle.h"
#include "game/ui/DialogText.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

// Button rows below the panel's centre line, from the top: three buttons sit lower than the
// play screen's four.
const std::vector<float> kRows = {90.0f, 130.0f, 170.0f};

}  // namespace

TutorialMenuDialog* TutorialMenuDialog::create(IngameTutorial* tutorial)
{
    auto* dialog = new (std::nothrow) TutorialMenuDialog();
    if (dialog != nullptr && dialog->initWithDelegate(tutorial)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

// Refuses when the tutorial already has a child with the pause tag, then takes that tag itself, so
// at most one pause menu exists at a time. tutorial_ is set before the base init runs.
bool TutorialMenuDialog::initWithDelegate(IngameTutorial* tutorial)
{
    if (tutorial == nullptr || tutorial->getChildByTag(Game::kPauseTag) != nullptr) {
        return false;
    }
    tutorial_ = tutorial;
    if (!MenuDialog::initWithDelegate(tutorial)) {
        return false;
    }
    setTag(Game::kPauseTag);
    return true;
}

void TutorialMenuDialog::createButtons()
{
    addButtonColumn(
        {
            {dialogtext::text("game_menu_resume", "Resume"),
             [this](Ref* sender) { resumeButtonDidPress(sender); }, 0},
            {dialogtext::text("game_menu_restart", "Restart"),
             [this](Ref* sender) { restartButtonDidPress(sender); }, 1},
            {dialogtext::text(localizekeys::kMainMenuButton, "Main Menu"),
             [this](Ref* sender) { mainMenuButtonDidPress(sender); }, -1},
        },
        kRows);
}

void TutorialMenuDialog::logButton(const char* name) const
{
    // tutorial_ is not checked here; init succeeds only with a non-null tutorial.
    tutorial_->logPauseEvent("Button Name", name);
}

void TutorialMenuDialog::resumeButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    logButton("Resume");
    onKeyBack();
}

void TutorialMenuDialog::restartButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    logButton("Restart");
    // Closing removes the dialog from the tutorial, which may hold its last reference.
    retain();
    // Set before closing, so dismiss skips resuming the held step; the restart then rebuilds the
    // lesson from its start.
    restarting_ = true;
    onKeyBack();
    tutorial_->restartPuzzle();
    release();
}

void TutorialMenuDialog::mainMenuButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    logButton("Exit");
    tutorial_->finishTutorial();
}

void TutorialMenuDialog::show(PVLayer* parent, PVDialogDelegate* delegate, int tag, int zOrder,
                              bool flag)
{
    // The tutorial is deactivated before the menu is shown and paused after it.
    tutorial_->setActive(false);
    PVDialog::show(parent, delegate, tag, zOrder, flag);
    tutorial_->setPaused(true);
}

void TutorialMenuDialog::dismiss()
{
    // A second dismiss while one is already under way is ignored.
    if (isDismissing()) {
        return;
    }
    // Held so that this dialog stays alive while the base dismiss runs and the tutorial is
    // switched back on.
    retain();
    PVDialog::dismiss();
    tutorial_->setActive(true);
    tutorial_->setPaused(false);
    tutorial_->setOverlayActive(true);
    // A restart begins the lessons afresh: the step held by the pause is dropped, not run.
    if (!restarting_) {
        tutorial_->getTutorialPuzzle()->resumeTutorial();
    }
    release();
}
