/*
 * Checks the game's dialogs over a running Challenge game. Each dialog is created or shown with a
 * tag and a Recorder as its delegate, driven by taps, the back key or frames, and judged by the
 * strings the Recorder collected and by whether it is still the game's child under that tag.
 * Recorder turns each callback into a "select tag result" or "dismiss tag result" string in call
 * order, so one comparison checks both what was reported and that nothing was reported twice.
 * Several tests also check that the game is inactive while a dialog is up and active again after
 * it closes.
 */
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/play/CompleteDialog.h"
#include "game/play/Game.h"
#include "game/play/IntroduceDialog.h"
#include "game/play/MenuDialog.h"
#include "game/play/OptionDialog.h"
#include "game/play/RatingDialogs.h"
#include "game/play/RestartDialog.h"
#include "game/ui/AlertView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/PopupDialog.h"
#include "game/ui/WaitingDialog.h"
#include "tests/play/PlayFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace playtest {

namespace {

// Everything the dialogs tell their delegate, in order.
class Recorder : public PVDialogDelegate {
public:
    // In these tests a select comes while the dialog stays open, and a dismiss comes when it
    // closes.
    void dialogDidSelect(int tag, int result) override
    {
        calls.push_back("select " + std::to_string(tag) + " " + std::to_string(result));
    }
    void dialogDidDismiss(int tag, int result) override
    {
        calls.push_back("dismiss " + std::to_string(tag) + " " + std::to_string(result));
    }
    // Cases that reuse the fixture's recorder clear this list first.
    std::vector<std::string> calls;
};

class DialogsTest : public PlayFixture {
protected:
    // The game is started only when the base setup did not fail fatally, so no test runs on a
    // fixture that failed to build.
    void SetUp() override
    {
        PlayFixture::SetUp();
        if (!HasFatalFailure()) {
            startGame(kPlayModeChallenge, 0, 0);
        }
    }

    // Finds a button by its tag in the dialog's menu, and returns null when the dialog has no
    // button menu.
    Node* button(PVDialog* dialog, int tag) const
    {
        return dialog->getButtonMenu() != nullptr ? dialog->getButtonMenu()->getChildByTag(tag)
                                                  : nullptr;
    }

    Recorder recorder;
};

struct AlertCase {
    const char* name;
    std::vector<std::string> captions;
    int pressed;  // -1: the back key
    // The one callback string expected for the case.
    std::string reported;
};

TEST_F(DialogsTest, AlertAnswersWithTheButtonIndex)
{
    // The back key answers 1 whether the alert has one button or two; a tap answers with the
    // button's index.
    const AlertCase cases[] = {
        {"one button", {"OK", "", ""}, 0, "dismiss 7 0"},
        {"one button, back", {"OK", "", ""}, -1, "dismiss 7 1"},
        {"yes", {"Yes", "No", ""}, 0, "dismiss 7 0"},
        {"no", {"Yes", "No", ""}, 1, "dismiss 7 1"},
        {"yes/no, back", {"Yes", "No", ""}, -1, "dismiss 7 1"},
        {"third", {"Yes", "No", "Restart"}, 2, "dismiss 7 2"},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        AlertView* alert = AlertView::create(game, 7, &recorder, "", "A message", c.captions[0],
                                             c.captions[1], c.captions[2]);
        ASSERT_NE(alert, nullptr);
        // An empty title falls back to the name shown here.
        EXPECT_EQ(alert->getTitleLabel()->getString(), "Parvolux");
        // The game is inactive while the alert is up and active again once the alert is gone.
        EXPECT_FALSE(game->isActive());
        frames(1);
        if (c.pressed < 0) {
            backKey();
        } else {
            tap(button(alert, c.pressed));
        }
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.reported});
        EXPECT_EQ(game->getChildByTag(7), nullptr);
        EXPECT_TRUE(game->isActive());
    }
    // Without a parent the alert is not made at all.
    EXPECT_EQ(AlertView::create(nullptr, 7, &recorder, "", "", "OK", "", ""), nullptr);
}

TEST_F(DialogsTest, AlertLaysOutOneTwoOrThreeButtons)
{
    // Positions are in the button menu's space. One button is centred, and two sit 80 points
    // either side. With a third button, the first and third drop to y 7 and the third is centred.
    AlertView* one = AlertView::create(game, 1, nullptr, "T", "", "OK", "", "");
    EXPECT_TRUE(samePoint(button(one, 0)->getPosition(), Vec2(0, 15)));
    AlertView* two = AlertView::create(game, 2, nullptr, "T", "", "Yes", "No", "");
    EXPECT_TRUE(samePoint(button(two, 0)->getPosition(), Vec2(-80, 15)));
    EXPECT_TRUE(samePoint(button(two, 1)->getPosition(), Vec2(80, 15)));
    AlertView* three = AlertView::create(game, 3, nullptr, "T", "", "Yes", "No", "Restart");
    EXPECT_TRUE(samePoint(button(three, 2)->getPosition(), Vec2(0, 7)));
    EXPECT_TRUE(samePoint(button(three, 0)->getPosition(), Vec2(-80, 7)));
}

TEST_F(DialogsTest, RestartNeverAskAgainTakesEffectWhateverTheAnswer)
{
    Config* config = AppGlobals::getInstance()->config;
    // The never-ask flag starts cleared, so the check box opens on index 1.
    ASSERT_EQ(config->neverResetPuzzle, 0);
    RestartDialog* dialog = RestartDialog::create(game, Game::kRestartTag, &recorder, "", "Sure?",
                                                  "Yes", "No", "Never ask again");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Parvolux");
    auto* box = dynamic_cast<MenuItemToggle*>(button(dialog, RestartDialog::kCheckTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getSelectedIndex(), 1u);
    // Ticking writes the flag at once and tells the delegate nothing.
    tap(box);
    EXPECT_EQ(config->neverResetPuzzle, 1);
    EXPECT_TRUE(recorder.calls.empty());
    tap(button(dialog, RestartDialog::kNoTag));
    // The dialog reports 65539 as Game::kRestartTag. No answers 1, and the ticked flag stays.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"dismiss 65539 1"});
    EXPECT_EQ(config->neverResetPuzzle, 1);

    // With the box ticked the restart button restarts at once; unticking brings the question
    // back.
    dialog = RestartDialog::create(game, Game::kRestartTag, &recorder, "", "", "Yes", "No",
                                   "Never ask again");
    box = dynamic_cast<MenuItemToggle*>(button(dialog, RestartDialog::kCheckTag));
    // With the flag set, the next dialog opens on index 0.
    EXPECT_EQ(box->getSelectedIndex(), 0u);
    tap(box);
    EXPECT_EQ(config->neverResetPuzzle, 0);
    // The back key answers the same as No.
    backKey();
    EXPECT_EQ(recorder.calls.back(), "dismiss 65539 1");
}

TEST_F(DialogsTest, PopupDialogReportsOnceForATapOrTheBackKey)
{
    for (bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "back key" : "tap");
        recorder.calls.clear();
        PopupDialog* popup = PopupDialog::create("Lesson", "Text");
        ASSERT_NE(popup, nullptr);
        popup->setShowFromSide(kDialogSideRight);
        popup->setDismissToSide(kDialogSideLeft);
        popup->show(game, &recorder, 3, 255);
        // The popup slides in from the right and out to the left; thirty frames let it finish
        // arriving before the tap.
        frames(30);
        if (useKey) {
            backKey();
        } else {
            // A tap anywhere on screen dismisses it.
            touchDown(Vec2(20, 20));
            frames(1);
            touchUp(Vec2(20, 20));
            frames(1);
        }
        // At once, not after the slide.
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"dismiss 3 -1"});
        // The popup is removed only after its slide, and no second report comes then.
        ASSERT_TRUE(runUntil([&] { return game->getChildByTag(3) == nullptr; }));
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"dismiss 3 -1"});
    }
}

TEST_F(DialogsTest, IntroduceDialogSkipSelectsStartCloses)
{
    IntroduceDialog* dialog = IntroduceDialog::create("Hint", "Lesson");
    ASSERT_NE(dialog, nullptr);
    dialog->addTopImage("ico_hint");
    // A frame name that does not exist still leaves the menu with its two buttons.
    dialog->addTopImage("no_such_frame");
    dialog->show(game, &recorder, 4, 255);
    frames(1);
    Menu* menu = dialog->getButtonMenu();
    ASSERT_EQ(menu->getChildrenCount(), 2);
    // The second button selects with 0 and leaves the dialog up; the first button dismisses it
    // with -1.
    tap(menu->getChildren().at(1));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"select 4 0"});
    EXPECT_NE(game->getChildByTag(4), nullptr);
    tap(menu->getChildren().at(0));
    EXPECT_EQ(recorder.calls.back(), "dismiss 4 -1");
    EXPECT_EQ(game->getChildByTag(4), nullptr);
}

TEST_F(DialogsTest, CompleteDialogRetryClosesNextStays)
{
    CompleteDialog* dialog = CompleteDialog::create();
    ASSERT_NE(dialog, nullptr);
    dialog->show(game, &recorder, 5, 255);
    frames(1);
    // The back key selects with -1 and does not close the dialog; only the first button dismisses.
    backKey();
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"select 5 -1"});
    EXPECT_NE(game->getChildByTag(5), nullptr);
    tap(dialog->getButtonMenu()->getChildren().at(0));
    EXPECT_EQ(recorder.calls.back(), "dismiss 5 0");
}

TEST_F(DialogsTest, WaitingDialogIgnoresTheBackKey)
{
    WaitingDialog* dialog = WaitingDialog::create(game, "Solving puzzle...");
    ASSERT_NE(dialog, nullptr);
    // The tag is set only so the dialog can be looked up.
    dialog->setTag(20482);
    // The back key neither closes it nor reactivates the game. Only dismiss followed by a frame
    // does both.
    backKey();
    EXPECT_NE(game->getChildByTag(20482), nullptr);
    EXPECT_FALSE(game->isActive());
    dialog->dismiss();
    frames(1);
    EXPECT_EQ(game->getChildByTag(20482), nullptr);
    EXPECT_TRUE(game->isActive());
}

TEST_F(DialogsTest, OptionDialogAnswers)
{
    const struct {
        int pressed;
        const char* reported;
    } cases[] = {{0, "dismiss 65549 0"}, {1, "dismiss 65549 1"}, {-1, "dismiss 65549 -1"}};
    for (const auto& c : cases) {
        recorder.calls.clear();
        OptionDialog* dialog = OptionDialog::create();
        ASSERT_NE(dialog, nullptr);
        dialog->show(game, &recorder, Game::kOptInTag, 255, true);
        frames(1);
        if (c.pressed < 0) {
            backKey();
        } else {
            tap(dialog->getButtonMenu()->getChildren().at(c.pressed));
        }
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.reported});
    }
}

TEST_F(DialogsTest, RatingAndThanks)
{
    const struct {
        int pressed;
        const char* reported;
        bool closedToday;
    } cases[] = {{RateUsDialog::kFourStars, "dismiss 65550 0", false},
                 {RateUsDialog::kFiveStars, "dismiss 65550 1", false},
                 {RateUsDialog::kClose, "dismiss 65550 2", true},
                 {-1, "dismiss 65550 2", true}};
    Config* config = AppGlobals::getInstance()->config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        recorder.calls.clear();
        // Cleared before each case, so the check sees only what that case wrote.
        config->setPreference("config_close_rateus", 0);
        RateUsDialog* dialog = RateUsDialog::create(game, Game::kRateUsTag, &recorder);
        ASSERT_NE(dialog, nullptr);
        frames(1);
        if (c.pressed < 0) {
            backKey();
        } else {
            tap(button(dialog, c.pressed));
        }
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.reported});
        EXPECT_EQ(config->getPreference("config_close_rateus") != 0, c.closedToday);
    }
    recorder.calls.clear();
    // The first thanks dialog is closed by its button with -1. A second one, closed by the back
    // key, answers 0, and the calls keep that order.
    ThankDialog* thanks = ThankDialog::create(game, Game::kThanksTag, &recorder);
    ASSERT_NE(thanks, nullptr);
    frames(1);
    tap(thanks->getButtonMenu()->getChildren().at(0));
    ThankDialog::create(game, Game::kThanksTag, &recorder);
    frames(1);
    backKey();
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"dismiss 65551 -1", "dismiss 65551 0"}));
}

TEST_F(DialogsTest, PauseMenuResumesOrRestartsAfterConfirmation)
{
    // Pausing opens the menu and makes the game inactive.
    tap(game->getPauseButton());
    auto* pause = dynamic_cast<MenuDialog*>(game->getChildByTag(Game::kPauseTag));
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(game->isActive());
    // A second press while it is up changes nothing.
    game->pauseButtonPressed();
    // Counts the menu dialogs among the game's children to show the second press added none.
    int menus = 0;
    for (Node* child : game->getChildren()) {
        menus += dynamic_cast<MenuDialog*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(menus, 1);

    // Restart asks; "No" returns to the still open menu with its buttons on.
    tap(button(pause, 1));
    ASSERT_NE(game->getChildByTag(Game::kRestartTag), nullptr);
    EXPECT_TRUE(pause->isConfirmationOpen());
    EXPECT_FALSE(pause->getButtonMenu()->isEnabled());
    // Button 1 of the confirmation is No.
    tap(button(dynamic_cast<PVDialog*>(game->getChildByTag(Game::kRestartTag)), 1));
    EXPECT_EQ(game->getChildByTag(Game::kRestartTag), nullptr);
    EXPECT_NE(game->getChildByTag(Game::kPauseTag), nullptr);
    EXPECT_FALSE(pause->isConfirmationOpen());
    EXPECT_TRUE(pause->getButtonMenu()->isEnabled());
    // Coming back from the question leaves the game paused.
    EXPECT_FALSE(game->isActive());

    // The back key with the confirmation open closes only the confirmation.
    tap(button(pause, 1));
    backKey();
    EXPECT_EQ(game->getChildByTag(Game::kRestartTag), nullptr);
    EXPECT_NE(game->getChildByTag(Game::kPauseTag), nullptr);

    // Resume.
    tap(button(pause, 0));
    // Resume closes the menu only after its exit has run, so frames run until it is gone before
    // the game is checked as active.
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kPauseTag) == nullptr; }));
    EXPECT_TRUE(game->isActive());
}

}  // namespace

}  // namespace playtest
