/*
 * Builds the pause menu over the play layer: a centred panel with a header and title, and below it
 * a column of four buttons. Resume and Restart copy their button's tag into result_ (0 or 1), and
 * the dialog then reports that value as its result. Restart either dismisses at once or, when the
 * config asks for a confirmation, disables the buttons and opens a RestartDialog whose answer
 * returns through dialogDidDismiss. Puzzles and Main Menu save the statistics and then leave play
 * through leaveplay. confirmationOpen_ links the back key to the confirmation: while it is set,
 * onKeyBack only clears it.
 */
#include "game/play/MenuDialog.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/Statistics.h"
#include "game/play/GameBase.h"
#include "game/play/LeavePlay.h"
#include "game/play/PlayServices.h"
#include "game/play/Puzzle.h"
#include "game/play/RestartDialog.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

// The header sprite and the title label use the same offset below the panel's top, so the title
// sits on the header.
constexpr float kHeaderBelowTop = 22.0f;  // points
constexpr float kTitleSize = 18.0f;
constexpr int kTitleStringId = 85;
constexpr int kButtonsZ = 1;
// Button rows below the panel's vertical centre line, from the top.
constexpr float kRows[] = {70.0f, 110.0f, 150.0f, 190.0f};

}  // namespace

// Allocates without throwing. If init fails, the half-built dialog is deleted and null is
// returned; on success it is autoreleased, so the caller must add it to a parent to keep it.
MenuDialog* MenuDialog::create(PVLayer* owner)
{
    auto* dialog = new (std::nothrow) MenuDialog();
    if (dialog != nullptr && dialog->initWithDelegate(owner)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool MenuDialog::initWithDelegate(PVLayer* owner)
{
    owner_ = owner;
    if (!PVDialog::init(true)) {
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    Node* panel = uienv::frameSprite("dialog_menu");
    panel->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(panel);
    // Must come before createButtons: addButtonColumn reads the panel's height through content_.
    setContent(panel);
    const Size& size = panel->getContentSize();
    Node* header = uienv::frameSprite("dialog_menu_header");
    header->setPosition(Vec2(size.width / 2, size.height - kHeaderBelowTop));
    header->setVisible(true);
    panel->addChild(header);
    titleLabel_ = dialogtext::label(dialogtext::text("game_menu", "Menu"), 0, 0,
                                    static_cast<int>(TextHAlignment::LEFT),
                                    static_cast<int>(TextVAlignment::TOP), kTitleSize);
    titleLabel_->setStringIndex(kTitleStringId);
    titleLabel_->setPosition(Vec2(size.width / 2, size.height - kHeaderBelowTop));
    panel->addChild(titleLabel_);
    // Virtual, so a subclass can build its own column with addButtonColumn.
    createButtons();
    return true;
}

void MenuDialog::createButtons()
{
    // Tags 0 and 1 are the results that Resume and Restart copy into result_. The two leaving
    // buttons never read their tag, so they both carry -1.
    addButtonColumn(
        {
            {dialogtext::text("game_menu_resume", "Resume"),
             [this](Ref* sender) { resumeButtonDidPress(sender); }, 0},
            {dialogtext::text("game_menu_restart", "Restart"),
             [this](Ref* sender) { restartButtonDidPress(sender); }, 1},
            {dialogtext::text("menu_puzzles", "Puzzles"),
             [this](Ref* sender) { puzzlesButtonDidPress(sender); }, -1},
            {dialogtext::text(localizekeys::kMainMenuButton, "Main Menu"),
             [this](Ref* sender) { mainMenuButtonDidPress(sender); }, -1},
        },
        {kRows, kRows + 4});
}

void MenuDialog::addButtonColumn(const std::vector<ButtonSpec>& buttons,
                                 const std::vector<float>& rowsBelowCentre)
{
    const Size win = Director::getInstance()->getWinSize();
    // The menu is centred on the window like the panel, so a button at half - row sits row points
    // below the panel's top edge. For example, a panel 300 high has half 150; row 70 puts the
    // button 80 above the window centre, which is 70 below the panel's top.
    const float half = content_->getContentSize().height / 2;
    Menu* menu = Menu::create();
    // Stops at the shorter of the two lists, so extra buttons or extra rows are ignored.
    for (size_t i = 0; i < buttons.size() && i < rowsBelowCentre.size(); ++i) {
        MenuButton* button = MenuButton::create("btn_lightwood", "btn_lightwood_selected",
                                                buttons[i].caption, buttons[i].callback);
        if (button == nullptr) {
            // A button that cannot be created is skipped and its row stays empty. The later
            // buttons keep their own rows.
            continue;
        }
        button->setTag(buttons[i].tag);
        button->setPosition(Vec2(0.0f, half - rowsBelowCentre[i]));
        menu->addChild(button);
    }
    menu->setPosition(Vec2(win.width / 2, win.height / 2));
    // Z 1 draws the buttons above the panel, which was added at the default z.
    addChild(menu, kButtonsZ);
    // Registers the menu as buttonMenu_, which Restart disables while its confirmation is open and
    // dialogDidDismiss enables again.
    setButtonMenu(menu);
}

void MenuDialog::resumeButtonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    if (auto* node = dynamic_cast<Node*>(sender)) {
        result_ = node->getTag();
    }
    // With no confirmation open, this dismisses the menu with result 0.
    onKeyBack();
}

void MenuDialog::restartButtonDidPress(Ref* sender)
{
    uienv::playSoundEffect("click.wav");
    if (auto* node = dynamic_cast<Node*>(sender)) {
        result_ = node->getTag();
    }
    Config* config = AppGlobals::getInstance()->config;
    // When the config switches the question off, the menu closes straight away with result 1.
    if (config != nullptr && config->neverResetPuzzle != 0) {
        onKeyBack();
        return;
    }
    if (buttonMenu_ != nullptr) {
        // Disables the buttons so nothing else can be pressed under the confirmation.
        buttonMenu_->setEnabled(false);
    }
    confirmationOpen_ = true;
    const auto* game = dynamic_cast<GameBase*>(owner_);
    // The running hint is passed on to the confirmation. A null owner, an owner that is not a
    // GameBase, or a missing puzzle all count as no hint.
    const bool hintRunning =
        game != nullptr && game->getPuzzle() != nullptr && game->getPuzzle()->isHintActive();
    RestartDialog::ask(owner_, kRestartConfirmTag, this, hintRunning);
}

void MenuDialog::saveBeforeLeaving()
{
    // Saves the moves statistic locally first. It is also sent to cloud storage only when data
    // sync is on.
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->statistics != nullptr) {
        globals->statistics->save(Statistics::kMoves);
    }
    if (globals->isDataSyncEnabled()) {
        playservices::saveStatistics();
    }
}

void MenuDialog::puzzlesButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    // Saving must come first, because leaving replaces the play scene.
    saveBeforeLeaving();
    leaveplay::toPuzzleList();
}

void MenuDialog::mainMenuButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    saveBeforeLeaving();
    leaveplay::toMainMenu();
}

void MenuDialog::dialogDidDismiss(int tag, int result)
{
    // Only the restart confirmation's answer is handled here. Answers from other dialogs are
    // ignored.
    if (tag != kRestartConfirmTag) {
        return;
    }
    // The confirmation gave the owner its input back, but this menu is still up.
    if (owner_ != nullptr) {
        owner_->setActive(false);
    }
    // Result 0 closes the menu with result_ still 1, the Restart tag set in restartButtonDidPress.
    if (result == 0) {
        confirmationOpen_ = false;
        dismiss();
        return;
    }
    // Any other answer keeps the menu up: result_ goes back to 0 and the buttons work again.
    result_ = 0;
    if (buttonMenu_ != nullptr) {
        buttonMenu_->setEnabled(true);
    }
}

// While the confirmation is open, the back key only clears the flag and leaves this menu up.
void MenuDialog::onKeyBack()
{
    if (!confirmationOpen_) {
        dismiss();
        return;
    }
    confirmationOpen_ = false;
}
