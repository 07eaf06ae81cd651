#include "engine/foundation/Director.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/play/IngameTutorial.h"
#include "game/play/TutorialBlock.h"
#include "game/play/TutorialLesson.h"
#include "game/play/TutorialMenuDialog.h"
#include "game/play/TutorialPuzzle.h"
#include "game/puzzle/BoardCodes.h"
#include "game/screens/MenuScene.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MessagePopup.h"
#include "game/ui/PVDialog.h"
#include "game/ui/PVPopup.h"
#include "tests/play/PlayFixture.h"

#include <functional>
#include <string>

using namespace engine;
using namespace tutoriallesson;

namespace playtest {

namespace {

constexpr float kCell = 50.0f;

// The tutorial scene run on the play screen's world; the player acts only through touches.
class IngameTutorialTest : public PlayFixture {
protected:
    // menuMode: what the menus last chose (the play-mode menu leaves it as it was).
    void startTutorial(int mode, int origin, int menuMode = -1)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        globals->getCurrentProfile()->setMode(mode);
        globals->menuPlayMode = menuMode >= 0 ? menuMode : mode;
        globals->tutorialOrigin = origin;
        Scene* scene = IngameTutorial::createScene();
        ASSERT_NE(scene, nullptr);
        tutorial = dynamic_cast<IngameTutorial*>(scene->getChildByTag(IngameTutorial::kLayerTag));
        ASSERT_NE(tutorial, nullptr);
        if (world->director->getRunningScene() == nullptr) {
            world->director->runWithScene(scene);
        } else {
            world->director->replaceScene(scene);
        }
        frames(2);
        lesson = tutorial->getTutorialPuzzle();
        ASSERT_NE(lesson, nullptr);
    }

    PVDialog* shownDialog(int tag) const
    {
        auto* dialog = dynamic_cast<PVDialog*>(tutorial->getChildByTag(tag));
        return dialog != nullptr && dialog->isShown() && !dialog->isDismissing() ? dialog : nullptr;
    }

    // The first button of a dialog's menu (start, retry).
    Node* firstButton(PVDialog* dialog) const
    {
        Menu* menu = dialog->getButtonMenu();
        return menu != nullptr && !menu->getChildren().empty() ? menu->getChildren().at(0)
                                                               : nullptr;
    }
    Node* secondButton(PVDialog* dialog) const
    {
        Menu* menu = dialog->getButtonMenu();
        return menu != nullptr && menu->getChildren().size() > 1 ? menu->getChildren().at(1)
                                                                 : nullptr;
    }

    // Waits until the dialog's buttons take touches, then taps its first or second button.
    void press(int tag, bool first)
    {
        ASSERT_TRUE(runUntil([&] {
            PVDialog* dialog = shownDialog(tag);
            return dialog != nullptr && dialog->getButtonMenu() != nullptr &&
                   dialog->getButtonMenu()->isEnabled();
        }));
        PVDialog* dialog = shownDialog(tag);
        tap(first ? firstButton(dialog) : secondButton(dialog));
    }

    void tapAt(const Vec2& point)
    {
        touchDown(point);
        frames(1);
        touchUp(point);
        frames(1);
    }

    // Drags the step block to its target cell.
    void dragToTarget(TutorialBlock* block)
    {
        const Vec2 delta((block->getHintColumn() - block->getColumn()) * kCell,
                         (block->getRow() - block->getHintRow()) * kCell);
        const Vec2 from = lesson->convertToWorldSpace(block->getPosition());
        drag(from, from + delta);
        frames(10);
    }

    // One action of a player who follows the lesson, when one is due; false when nothing is.
    bool followLesson()
    {
        if (PVDialog* intro = shownDialog(TutorialPuzzle::kGameIntroTag)) {
            tap(firstButton(intro));
            return true;
        }
        if (PVDialog* intro = shownDialog(TutorialPuzzle::kHintIntroTag)) {
            tap(firstButton(intro));
            return true;
        }
        if (shownDialog(TutorialPuzzle::kWellDoneTag) != nullptr) {
            tapAt(Vec2(160, 240));
            return true;
        }
        MessagePopup* popup = lesson->getLessonPopup();
        if (popup != nullptr && popup->isReady() && popup->isModal()) {
            tapAt(Vec2(160, 440));
            return true;
        }
        if (lesson->getMode() == kHintLesson && lesson->getStep() == 2 && tutorial->isActive() &&
            tutorial->getHintToggle()->isEnabled()) {
            tap(tutorial->getHintToggle());
            return true;
        }
        TutorialBlock* block = lesson->getStepBlock();
        if (block != nullptr && !block->isLocked() && block->isVisible() && tutorial->isActive() &&
            !block->isOnTarget() && !lesson->isSolved() &&
            block->getActionManager()->getNumberOfRunningActionsInTarget(block) == 0) {
            dragToTarget(block);
            return true;
        }
        return false;
    }

    // Follows the lesson until the condition holds; false when it never does.
    bool followUntil(const std::function<bool()>& condition, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            if (!followLesson()) {
                frames(1);
            }
        }
        return condition();
    }

    // Follows the lesson until the step block of game step `step` waits for the player.
    void reachGuidedStep(int step)
    {
        ASSERT_TRUE(followUntil([&] {
            return lesson->getMode() == kGameLesson && lesson->getStep() == step &&
                   tutorial->isActive() && lesson->getStepBlock() != nullptr;
        }));
    }

    TutorialMenuDialog* pauseMenu() const
    {
        return dynamic_cast<TutorialMenuDialog*>(tutorial->getChildByTag(Game::kPauseTag));
    }

    // The pause menu's button with this caption.
    Node* pauseButton(const std::string& caption) const
    {
        TutorialMenuDialog* menu = pauseMenu();
        if (menu == nullptr || menu->getButtonMenu() == nullptr) {
            return nullptr;
        }
        for (Node* child : menu->getButtonMenu()->getChildren()) {
            auto* button = dynamic_cast<MenuButton*>(child);
            if (button != nullptr && button->getCaption() != nullptr &&
                button->getCaption()->getString() == caption) {
                return button;
            }
        }
        return nullptr;
    }

    // Taps the pause menu's button once the menu takes touches.
    void pressPauseButton(const std::string& caption)
    {
        ASSERT_TRUE(runUntil([&] {
            TutorialMenuDialog* menu = pauseMenu();
            return menu != nullptr && menu->getButtonMenu()->isEnabled();
        }));
        Node* button = pauseButton(caption);
        ASSERT_NE(button, nullptr) << caption;
        tap(button);
    }

    // Where the tutorial led: a menu scene opening on startMenu, or (-1) normal play.
    void expectLeftFor(int startMenu, int openStarterPack)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        EXPECT_EQ(globals->config->getPreference(IngameTutorial::kOpenStarterPackPreference),
                  openStarterPack);
        Scene* running = world->director->getRunningScene();
        ASSERT_NE(running, nullptr);
        if (startMenu >= 0) {
            EXPECT_EQ(globals->startMenu, startMenu);
            EXPECT_NE(dynamic_cast<MenuScene*>(running), nullptr);
        } else {
            auto* game = dynamic_cast<Game*>(running->getChildByTag(Game::kLayerTag));
            EXPECT_NE(game, nullptr);
            EXPECT_EQ(dynamic_cast<IngameTutorial*>(game), nullptr);
        }
    }

    IngameTutorial* tutorial = nullptr;  // weak: the running scene's
    TutorialPuzzle* lesson = nullptr;    // weak: the tutorial's
};

TEST_F(IngameTutorialTest, BothLessonsPlayedThroughToTheCompletionDialog)
{
    startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
    ASSERT_TRUE(runUntil([&] { return shownDialog(TutorialPuzzle::kGameIntroTag) != nullptr; }));
    // The game lesson's blocks wait hidden; the buttons are locked.
    EXPECT_EQ(lesson->getBlockCount(), static_cast<int>(gameLessonBoard().size()));
    EXPECT_FALSE(tutorial->getHintToggle()->isEnabled());
    EXPECT_FALSE(tutorial->getUndoButton()->isEnabled());
    EXPECT_FALSE(tutorial->getPreviousButton()->isVisible());

    // The challenge explanation is part of the challenge lesson.
    bool sawChallengeStep = false;
    ASSERT_TRUE(followUntil([&] {
        sawChallengeStep = sawChallengeStep || (lesson->getMode() == kGameLesson &&
                                                lesson->getStep() == 4);
        return lesson->getMode() == kGameLesson && lesson->getStep() == 6;
    }));
    EXPECT_TRUE(sawChallengeStep);
    ASSERT_TRUE(runUntil([&] { return tutorial->isActive() && lesson->getStepBlock() != nullptr; }));
    // The first guided move: a hand and an arrow, every other block locked.
    EXPECT_NE(lesson->getChildByTag(TutorialBlock::kTouchGuideTag), nullptr);
    EXPECT_EQ(lesson->getGuideMarkCount(), 2);
    for (Node* child : lesson->getChildren()) {
        if (auto* block = dynamic_cast<TutorialBlock*>(child)) {
            EXPECT_EQ(block->isLocked(), block != lesson->getStepBlock());
        }
    }

    // The game lesson solved in its five moves: three stars.
    ASSERT_TRUE(followUntil([&] { return shownDialog(TutorialPuzzle::kWellDoneTag) != nullptr; }));
    EXPECT_EQ(tutorial->getMoves(), 5);
    EXPECT_TRUE(tutorial->getStarSprite(3)->isVisible());

    // The hint lesson's introduction: its message starts below the hint image.
    ASSERT_TRUE(followUntil([&] { return shownDialog(TutorialPuzzle::kHintIntroTag) != nullptr; }));
    {
        Node* panel = shownDialog(TutorialPuzzle::kHintIntroTag)->getContent();
        const std::string message = LocalizeManager::getInstance()->getString(
            "tutorial_hint_des", "");
        Sprite* image = nullptr;
        LocalizeLabel* text = nullptr;
        for (Node* child : panel->getChildren()) {
            if (auto* label = dynamic_cast<LocalizeLabel*>(child)) {
                text = label->getString() == message ? label : text;
            } else if (auto* sprite = dynamic_cast<Sprite*>(child)) {
                image = sprite->getAnchorPoint().y == 1.0f ? sprite : image;
            }
        }
        ASSERT_NE(image, nullptr);
        ASSERT_NE(text, nullptr);
        // The message's box (its lines are centred in it) starts where the image ends.
        EXPECT_LE(text->getBoundingBox().getMaxY(), image->getBoundingBox().getMinY());
        EXPECT_GT(text->getBoundingBox().size.height, 0.0f);
    }

    // The hint lesson: its board slides in, its introduction, the hint button.
    ASSERT_TRUE(followUntil([&] { return lesson->getMode() == kHintLesson && lesson->getStep() == 2; }));
    EXPECT_EQ(lesson->getBlockCount(), static_cast<int>(hintLessonBoard().size()));
    ASSERT_TRUE(runUntil([&] { return tutorial->getHintToggle()->isEnabled(); }));
    EXPECT_NE(tutorial->getHintToggle()->getChildByTag(IngameTutorial::kHintGuideTag), nullptr);
    const int hints = getHintBalance() + AppGlobals::getInstance()->getCurrentProfile()->getHintPoints();
    tap(tutorial->getHintToggle());
    EXPECT_EQ(tutorial->getHintToggle()->getChildByTag(IngameTutorial::kHintGuideTag), nullptr);
    // Steps 4 to 8 follow the hint arrows.
    ASSERT_TRUE(followUntil([&] { return lesson->getMode() == kHintLesson && lesson->getStep() == 4; }));
    ASSERT_TRUE(runUntil([&] { return lesson->getStepBlock() != nullptr; }));
    EXPECT_EQ(lesson->getHintMove(), hintLessonSolution()[0]);

    ASSERT_TRUE(followUntil([&] { return shownDialog(TutorialPuzzle::kCompleteTag) != nullptr; }));
    EXPECT_EQ(lesson->getMode(), kCompletion);
    // The lesson's hint was free.
    EXPECT_EQ(getHintBalance() + AppGlobals::getInstance()->getCurrentProfile()->getHintPoints(),
              hints);

    // Retry: the lessons start again from the welcome.
    press(TutorialPuzzle::kCompleteTag, true);
    ASSERT_TRUE(runUntil([&] { return shownDialog(TutorialPuzzle::kGameIntroTag) != nullptr; }));
    EXPECT_EQ(lesson->getMode(), kGameLesson);
    EXPECT_EQ(lesson->getBlockCount(), static_cast<int>(gameLessonBoard().size()));
}

// The challenge explanation belongs to the mode the tutorial is played in, whatever the menus
// chose last.
TEST_F(IngameTutorialTest, OnlyTheChallengeLessonExplainsTheMoveCounter)
{
    struct Case {
        int mode;
        int menuMode;
        bool explained;
    };
    const Case cases[] = {
        {kPlayModeRelax, kPlayModeRelax, false},
        {kPlayModeChallenge, kPlayModeRelax, true},
        {kPlayModeRelax, kPlayModeChallenge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", menus " + std::to_string(c.menuMode));
        startTutorial(c.mode, IngameTutorial::kFromPlayMode, c.menuMode);
        bool sawChallengeStep = false;
        bool sawCounterMarks = false;
        ASSERT_TRUE(followUntil([&] {
            const bool onStep4 = lesson->getMode() == kGameLesson && lesson->getStep() == 4;
            sawChallengeStep = sawChallengeStep || onStep4;
            sawCounterMarks = sawCounterMarks ||
                              tutorial->getChildByTag(TutorialPuzzle::kMovesMarkTag) != nullptr;
            return lesson->getMode() == kGameLesson && lesson->getStep() == 6;
        }));
        EXPECT_EQ(sawChallengeStep, c.explained);
        EXPECT_EQ(sawCounterMarks, c.explained);
        EXPECT_EQ(tutorial->getChildByTag(TutorialPuzzle::kMovesMarkTag), nullptr);
    }
}

TEST_F(IngameTutorialTest, GuidedBlockDroppedShortShowsTheRestOfTheWay)
{
    startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
    ASSERT_TRUE(followUntil([&] { return lesson->getMode() == kGameLesson && lesson->getStep() == 6; }));
    ASSERT_TRUE(runUntil([&] { return tutorial->isActive(); }));
    // 0x3513: the three-block at (3, 5) goes left three cells; it is dropped after one.
    TutorialBlock* block = lesson->getStepBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block, lesson->findBlockAt(3, 5));
    const Vec2 from = lesson->convertToWorldSpace(block->getPosition());
    touchDown(from);
    frames(1);
    touchMove(from + Vec2(-kCell / 2, 0));
    frames(1);
    // Dragging hides the guides.
    EXPECT_EQ(lesson->getChildByTag(TutorialBlock::kTouchGuideTag), nullptr);
    EXPECT_EQ(lesson->getGuideMarkCount(), 0);
    touchMove(from + Vec2(-kCell, 0));
    frames(1);
    touchUp(from + Vec2(-kCell, 0));
    frames(10);
    EXPECT_EQ(block->getColumn(), 2.0f);
    EXPECT_EQ(lesson->getStep(), 6);
    // The hand and the arrow again, for the two cells left.
    EXPECT_NE(lesson->getChildByTag(TutorialBlock::kTouchGuideTag), nullptr);
    EXPECT_EQ(lesson->getGuideMarkCount(), 2);
    EXPECT_EQ(block->getHintColumn(), 0.0f);
    EXPECT_FALSE(block->isLocked());
}

TEST_F(IngameTutorialTest, PauseHoldsTheNextStepUntilResumed)
{
    startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
    press(TutorialPuzzle::kGameIntroTag, true);
    // The start button leads to step 1 after the dialog's slide and the step's delay; the pause
    // comes in between.
    ASSERT_TRUE(runUntil([&] { return lesson->getStep() == 1; }));
    ASSERT_EQ(lesson->getLessonPopup(), nullptr);
    tutorial->setPaused(true);
    frames(60);
    EXPECT_TRUE(lesson->isPaused());
    EXPECT_EQ(lesson->getLessonPopup(), nullptr);
    tutorial->setPaused(false);
    lesson->resumeTutorial();
    EXPECT_FALSE(lesson->isPaused());
    EXPECT_NE(lesson->getLessonPopup(), nullptr);
    EXPECT_EQ(lesson->getStep(), 1);
}

struct OriginCase {
    int origin;
    int startMenu;          // -1: play starts instead
    int openStarterPack;
};

// Leaving by the welcome's skip or by the pause menu's Main Menu button.
TEST_F(IngameTutorialTest, LeavingLeadsWhereTheTutorialWasStartedFrom)
{
    const OriginCase cases[] = {
        {IngameTutorial::kFromSettings, IngameTutorial::kSettingsMenu, 0},
        {IngameTutorial::kFromPuzzlesMode, IngameTutorial::kPackListMenu, 1},
        {IngameTutorial::kFromPlayMode, -1, 1},
    };
    AppGlobals* globals = AppGlobals::getInstance();
    for (const bool byPauseMenu : {false, true}) {
        for (const OriginCase& c : cases) {
            SCOPED_TRACE(std::string(byPauseMenu ? "pause menu" : "skip") + ", origin " +
                         std::to_string(c.origin));
            globals->config->setPreference(IngameTutorial::kOpenStarterPackPreference, 0);
            globals->startMenu = 0;
            startTutorial(kPlayModeRelax, c.origin);
            if (byPauseMenu) {
                reachGuidedStep(6);
                tap(tutorial->getPauseButton());
                log.clear();
                pressPauseButton("Main Menu");
                EXPECT_TRUE(log.contains(
                    "LogEvent [Pause Relax Tutorial Impression]:{\"Button_Name\":\"Exit\"}"));
            } else {
                press(TutorialPuzzle::kGameIntroTag, false);
            }
            frames(90);
            expectLeftFor(c.startMenu, c.openStarterPack);
        }
    }
}

TEST_F(IngameTutorialTest, PauseMenuHoldsTheLessonAndResumeGoesOn)
{
    startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
    reachGuidedStep(6);
    TutorialBlock* block = lesson->getStepBlock();
    log.clear();
    tap(tutorial->getPauseButton());
    TutorialMenuDialog* menu = pauseMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isShown());
    EXPECT_TRUE(log.contains("LogEvent [Pause Challenge Tutorial Impression]:{\"Show\":\"Finish\"}"));
    // Resume, Restart and Main Menu, under the "Menu" title.
    EXPECT_EQ(menu->getButtonMenu()->getChildren().size(), 3u);
    for (const char* caption : {"Resume", "Restart", "Main Menu"}) {
        EXPECT_NE(pauseButton(caption), nullptr) << caption;
    }
    EXPECT_TRUE(tutorial->isPaused());
    EXPECT_FALSE(tutorial->isActive());
    // The back key and the pause button do not open a second menu.
    EXPECT_EQ(TutorialMenuDialog::create(tutorial), nullptr);
    tutorial->onKeyBack();
    tutorial->pauseButtonPressed();
    int menus = 0;
    for (Node* child : tutorial->getChildren()) {
        menus += dynamic_cast<TutorialMenuDialog*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(menus, 1);

    pressPauseButton("Resume");
    EXPECT_TRUE(log.contains("LogEvent [Pause Challenge Tutorial Impression]:{\"Button_Name\":\"Resume\"}"));
    EXPECT_EQ(pauseMenu(), nullptr);
    EXPECT_FALSE(tutorial->isPaused());
    EXPECT_TRUE(tutorial->isActive());
    // The guided move is still there to make, and the lesson goes on after it.
    EXPECT_EQ(lesson->getStep(), 6);
    EXPECT_EQ(lesson->getStepBlock(), block);
    dragToTarget(block);
    ASSERT_TRUE(runUntil([&] { return lesson->getStep() == 7 && lesson->getStepBlock() != block; }));
}

TEST_F(IngameTutorialTest, PauseMenuOpenedDuringAStepDelayHoldsThatStep)
{
    startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
    reachGuidedStep(10);
    // The last guided move: the goal block leaves, and the well-done dialog falls due.
    dragToTarget(lesson->getStepBlock());
    ASSERT_TRUE(runUntil([&] { return lesson->getStep() == 11 || shownDialog(TutorialPuzzle::kWellDoneTag); }));
    ASSERT_EQ(shownDialog(TutorialPuzzle::kWellDoneTag), nullptr);
    // The back key's own path, while the step waits for its delay.
    tutorial->onKeyBack();
    ASSERT_NE(pauseMenu(), nullptr);
    frames(90);
    EXPECT_TRUE(lesson->isPaused());
    EXPECT_EQ(shownDialog(TutorialPuzzle::kWellDoneTag), nullptr);
    // The step timer does not give the layer its input back under the menu.
    EXPECT_FALSE(tutorial->isActive());
    EXPECT_NE(pauseMenu(), nullptr);

    pressPauseButton("Resume");
    EXPECT_FALSE(lesson->isPaused());
    EXPECT_NE(shownDialog(TutorialPuzzle::kWellDoneTag), nullptr);
    EXPECT_EQ(lesson->getStep(), 11);
}

struct RestartCase {
    const char* name;
    int mode;             // where the lesson is when the menu opens
    int step;
    bool duringDelay;     // opened while the next step waits for its delay
};

TEST_F(IngameTutorialTest, PauseMenuRestartBeginsTheLessonsAgain)
{
    const RestartCase cases[] = {
        {"a guided move", kGameLesson, 8, false},
        {"the well-done dialog held", kGameLesson, 11, true},
        {"the hint button popup", kHintLesson, 2, false},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        startTutorial(kPlayModeChallenge, IngameTutorial::kFromSettings);
        if (c.duringDelay) {
            reachGuidedStep(10);
            dragToTarget(lesson->getStepBlock());
            ASSERT_TRUE(runUntil([&] { return lesson->getStep() == c.step; }));
            tutorial->onKeyBack();
            frames(60);
        } else {
            ASSERT_TRUE(followUntil([&] {
                return lesson->getMode() == c.mode && lesson->getStep() == c.step &&
                       tutorial->isActive() && tutorial->getPauseButton()->isEnabled() &&
                       (c.mode != kHintLesson || tutorial->getHintToggle()->isEnabled());
            }));
            tap(tutorial->getPauseButton());
        }
        ASSERT_NE(pauseMenu(), nullptr);
        log.clear();
        pressPauseButton("Restart");
        EXPECT_TRUE(log.contains("LogEvent [Pause Challenge Tutorial Impression]:{\"Button_Name\":\"Restart\"}"));
        EXPECT_EQ(pauseMenu(), nullptr);
        // The welcome again, over the game lesson's hidden board, and nothing of before.
        ASSERT_TRUE(runUntil([&] { return shownDialog(TutorialPuzzle::kGameIntroTag) != nullptr; }));
        frames(30);
        EXPECT_EQ(lesson->getMode(), kGameLesson);
        EXPECT_EQ(lesson->getStep(), 0);
        EXPECT_EQ(tutorial->getMoves(), 0);
        EXPECT_EQ(lesson->getBlockCount(), static_cast<int>(gameLessonBoard().size()));
        EXPECT_EQ(lesson->getGuideMarkCount(), 0);
        EXPECT_EQ(lesson->getLessonPopup(), nullptr);
        EXPECT_EQ(tutorial->getChildByTag(PVPopup::kPopupTag), nullptr);
        EXPECT_EQ(tutorial->getHintToggle()->getChildByTag(IngameTutorial::kHintGuideTag), nullptr);
        EXPECT_FALSE(tutorial->getPauseButton()->isEnabled());
        int dialogs = 0;
        for (Node* child : tutorial->getChildren()) {
            dialogs += dynamic_cast<PVDialog*>(child) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(dialogs, 1);
        // And the restarted lesson plays on.
        reachGuidedStep(6);
    }
}

}  // namespace

}  // namespace playtest
