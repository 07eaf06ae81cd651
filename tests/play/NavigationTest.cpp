/*
 * Checks moving between puzzles on the play screen. It covers the next and previous arrows, the
 * order packs follow and where it wraps, and the questions asked before leaving or restarting an
 * attempt that has moves. It also covers the back key's pause and the single opt-in question.
 * Helpers reach the current profile, press a dialog button by tag and make one move. Each test
 * starts its own game and reads results from the profile's pack and puzzle and from the game's
 * move count.
 */
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/Statistics.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/Puzzle.h"
#include "game/ui/PVDialog.h"
#include "tests/play/PlayFixture.h"

using namespace engine;

namespace playtest {

namespace {

class NavigationTest : public PlayFixture {
protected:
    AppGlobals* globals() const { return AppGlobals::getInstance(); }
    PlayerProfile* profile() const { return globals()->getCurrentProfile(); }

    Node* dialogButton(int tag, int button) const
    {
        auto* dialog = dynamic_cast<PVDialog*>(game->getChildByTag(tag));
        return dialog != nullptr ? dialog->getButtonMenu()->getChildByTag(button) : nullptr;
    }

    // Moves some block one cell, so the attempt has a move.
    void makeAMove()
    {
        for (Node* child : game->getPuzzle()->getChildren()) {
            auto* block = dynamic_cast<Block*>(child);
            if (block == nullptr || block->isFixed()) {
                continue;
            }
            const auto range = game->getBoard()->getMoveRange(*block);
            if (range.first <= 0 && range.second <= 0) {
                continue;
            }
            const float step = range.second > 0 ? 50.0f : -50.0f;
            const Vec2 from = game->getPuzzle()->convertToWorldSpace(block->getPosition());
            const Vec2 to = block->isHorizontal() ? from + Vec2(step, 0) : from - Vec2(0, step);
            drag(from, to);
            frames(10);
            if (game->getMoves() > 0) {
                return;
            }
        }
        FAIL() << "no block could move";
    }
};

// One step of the next-puzzle order: where it starts and which pack and puzzle it should land on.
struct OrderCase {
    const char* name;
    int mode;
    int pack;
    bool last;  // start on the pack's last puzzle (else on puzzle 3)
    int nextPack;
    int nextPuzzle;  // -1: puzzle + 1
};

const OrderCase kOrderCases[] = {
    {"within a pack", kPlayModeRelax, kPackBeginner, false, kPackBeginner, -1},
    {"starter to beginner", kPlayModeRelax, kPackStarter, true, kPackBeginner, 0},
    {"beginner to original", kPlayModeChallenge, kPackBeginner, true, kPackOriginal, 0},
    {"original to intermediate", kPlayModeRelax, kPackOriginal, true, kPackIntermediate, 0},
    {"intermediate to advanced", kPlayModeRelax, kPackIntermediate, true, kPackAdvanced, 0},
    {"advanced to expert", kPlayModeRelax, kPackAdvanced, true, kPackExpert, 0},
    {"expert wraps to the starter pack", kPlayModeChallenge, kPackExpert, true, kPackStarter, 0},
    {"daily wraps in its pack", kPlayModeDaily, 0, true, 0, 0},
};

TEST_F(NavigationTest, NextPuzzleFollowsThePackOrderAndWraps)
{
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        // Daily puzzles are counted apart from pack puzzles. More than four are needed because
        // non-last cases start on puzzle 3 and step to 4.
        const int count = c.mode == kPlayModeDaily
                              ? globals()->getDailyPuzzleCount()
                              : globals()->getPuzzleCount(static_cast<unsigned>(c.pack));
        ASSERT_GT(count, 4);
        const int start = c.last ? count - 1 : 3;
        startGame(c.mode, c.pack, start);
        // The next arrow is hidden on a pack's last puzzle, yet advanceToNextPuzzle still moves
        // on. The previous arrow shows for both starts, since neither is puzzle 0.
        EXPECT_EQ(game->getNextButton()->isVisible(), !c.last);
        EXPECT_TRUE(game->getPreviousButton()->isVisible());
        ASSERT_TRUE(game->advanceToNextPuzzle());
        EXPECT_EQ(profile()->getPack(), c.nextPack);
        EXPECT_EQ(profile()->getPuzzle(), c.nextPuzzle < 0 ? start + 1 : c.nextPuzzle);
    }
}

// Stepping back from puzzle 1 reaches puzzle 0. A further step is refused and leaves pack and
// puzzle as they are. setUpPuzzle rebuilds the screen before the hidden previous arrow is checked.
TEST_F(NavigationTest, PreviousStopsAtTheFirstPuzzle)
{
    startGame(kPlayModeRelax, kPackIntermediate, 1);
    ASSERT_TRUE(game->stepBackPuzzle());
    EXPECT_EQ(profile()->getPuzzle(), 0);
    EXPECT_FALSE(game->stepBackPuzzle());
    EXPECT_EQ(profile()->getPuzzle(), 0);
    EXPECT_EQ(profile()->getPack(), kPackIntermediate);
    game->setUpPuzzle();
    EXPECT_FALSE(game->getPreviousButton()->isVisible());
}

// With no moves made, each arrow tap changes puzzle at once with no question: 5 to 6, then back
// twice to 4.
TEST_F(NavigationTest, ArrowsMoveAtOnceWithoutMoves)
{
    startGame(kPlayModeChallenge, kPackBeginner, 5);
    tap(game->getNextButton());
    EXPECT_EQ(profile()->getPuzzle(), 6);
    tap(game->getPreviousButton());
    tap(game->getPreviousButton());
    EXPECT_EQ(profile()->getPuzzle(), 4);
    EXPECT_TRUE(game->isActive());
}

// After a move, both arrows ask first. Button 1 of the leave-for-next question stays on puzzle 5
// and keeps the move. Button 0 of the leave-for-previous question goes to puzzle 4 with no moves.
TEST_F(NavigationTest, LeavingAPuzzleInProgressAsksFirst)
{
    startGame(kPlayModeChallenge, kPackBeginner, 5);
    makeAMove();
    tap(game->getNextButton());
    ASSERT_NE(game->getChildByTag(Game::kLeaveForNextTag), nullptr);
    tap(dialogButton(Game::kLeaveForNextTag, 1));
    EXPECT_EQ(profile()->getPuzzle(), 5);
    EXPECT_EQ(game->getMoves(), 1);

    tap(game->getPreviousButton());
    ASSERT_NE(game->getChildByTag(Game::kLeaveForPreviousTag), nullptr);
    tap(dialogButton(Game::kLeaveForPreviousTag, 0));
    EXPECT_EQ(profile()->getPuzzle(), 4);
    EXPECT_EQ(game->getMoves(), 0);
}

// With moves made, restart asks, and button 0 clears both the moves and the undo stack. With
// neverResetPuzzle set, the same press restarts at once with no question.
TEST_F(NavigationTest, RestartAsksUnlessToldNeverTo)
{
    startGame(kPlayModeRelax, kPackBeginner, 2);
    makeAMove();
    tap(game->getRestartButton());
    ASSERT_NE(game->getChildByTag(Game::kRestartTag), nullptr);
    tap(dialogButton(Game::kRestartTag, 0));
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(game->getPuzzle()->getUndoCount(), 0u);

    globals()->config->neverResetPuzzle = 1;
    makeAMove();
    tap(game->getRestartButton());
    EXPECT_EQ(game->getChildByTag(Game::kRestartTag), nullptr);
    EXPECT_EQ(game->getMoves(), 0);
}

// The back key is ignored while a block is held; a touch down on a movable block, checked through
// the board's dragging state, makes that so. After release, the key opens the pause menu, a second
// press closes it, and play resumes.
TEST_F(NavigationTest, BackKeyPausesUnlessBusy)
{
    startGame(kPlayModeRelax, kPackBeginner, 2);
    // Not during a drag.
    Block* block = nullptr;
    for (Node* child : game->getPuzzle()->getChildren()) {
        block = dynamic_cast<Block*>(child);
        if (block != nullptr && !block->isFixed()) {
            break;
        }
    }
    ASSERT_NE(block, nullptr);
    touchDown(game->getPuzzle()->convertToWorldSpace(block->getPosition()));
    frames(1);
    ASSERT_TRUE(game->getBoard()->isDragging());
    backKey();
    EXPECT_EQ(game->getChildByTag(Game::kPauseTag), nullptr);
    touchUp(game->getPuzzle()->convertToWorldSpace(block->getPosition()));
    frames(5);

    backKey();
    ASSERT_NE(game->getChildByTag(Game::kPauseTag), nullptr);
    backKey();
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kPauseTag) == nullptr; }));
    EXPECT_TRUE(game->isActive());
}

// A count of seven in the beginner relax statistic makes the next-puzzle hook ask the opt-in
// question and set askOptinDailyPuzzle to 1. Once that dialog is removed, the hook does not ask
// again.
TEST_F(NavigationTest, OptInIsAskedOnceAfterSevenSolves)
{
    startGame(kPlayModeRelax, kPackBeginner, 2);
    globals()->statistics->setValue("relax.beginner.count", 7);
    game->onNextPuzzleShown();
    ASSERT_NE(game->getChildByTag(Game::kOptInTag), nullptr);
    EXPECT_EQ(globals()->config->askOptinDailyPuzzle, 1);
    game->removeChildByTag(Game::kOptInTag);
    game->onNextPuzzleShown();
    EXPECT_EQ(game->getChildByTag(Game::kOptInTag), nullptr);
}

}  // namespace

}  // namespace playtest
