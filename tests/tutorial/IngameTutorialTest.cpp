#include "engine/foundation/ActionManager.h"
#include "engine/foundation/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/play/BoardCodes.h"
#include "game/play/IngameTutorial.h"
#include "game/play/PlayMode.h"
#include "game/play/PlayerProfile.h"
#include "game/play/SecurePrefs.h"
#include "game/play/TutorialBlock.h"
#include "game/play/TutorialLesson.h"
#include "game/play/TutorialPuzzle.h"
#include "game/ui/MessagePopup.h"
#include "game/ui/PVDialog.h"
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
    void startTutorial(int mode, int origin)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        globals->getCurrentProfile()->setMode(mode);
        globals->menuPlayMode = mode;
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

TEST_F(IngameTutorialTest, RelaxLessonSkipsTheChallengeExplanation)
{
    startTutorial(kPlayModeRelax, IngameTutorial::kFromSettings);
    bool sawChallengeStep = false;
    ASSERT_TRUE(followUntil([&] {
        sawChallengeStep = sawChallengeStep || (lesson->getMode() == kGameLesson &&
                                                lesson->getStep() == 4);
        return lesson->getMode() == kGameLesson && lesson->getStep() == 6;
    }));
    EXPECT_FALSE(sawChallengeStep);
    EXPECT_EQ(tutorial->getChildByTag(TutorialPuzzle::kMovesMarkTag), nullptr);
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

TEST_F(IngameTutorialTest, SkipLeadsWhereTheTutorialWasStartedFrom)
{
    const OriginCase cases[] = {
        {IngameTutorial::kFromSettings, IngameTutorial::kSettingsMenu, 0},
        {IngameTutorial::kFromPuzzlesMode, IngameTutorial::kPackListMenu, 1},
        {IngameTutorial::kFromPlayMode, -1, 1},
    };
    AppGlobals* globals = AppGlobals::getInstance();
    for (const OriginCase& c : cases) {
        SCOPED_TRACE("origin " + std::to_string(c.origin));
        globals->config->setPreference(IngameTutorial::kOpenStarterPackPreference, 0);
        globals->startMenu = 0;
        startTutorial(kPlayModeRelax, c.origin);
        press(TutorialPuzzle::kGameIntroTag, false);
        frames(90);
        EXPECT_EQ(globals->config->getPreference(IngameTutorial::kOpenStarterPackPreference),
                  c.openStarterPack);
        if (c.startMenu >= 0) {
            EXPECT_EQ(globals->startMenu, c.startMenu);
        } else {
            Scene* running = world->director->getRunningScene();
            ASSERT_NE(running, nullptr);
            auto* game = dynamic_cast<Game*>(running->getChildByTag(Game::kLayerTag));
            EXPECT_NE(game, nullptr);
            EXPECT_EQ(dynamic_cast<IngameTutorial*>(game), nullptr);
        }
    }
}

}  // namespace

}  // namespace playtest
