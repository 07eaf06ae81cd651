/*
 * Exercises the play screen's hint feature through simulated touches. A test asks for a hint
 * through the toggle and its confirm question, waits for the search, and then checks which block
 * carries the arrow, which blocks are locked and how the charge falls on the stored balance and
 * the profile's points. SetUp starts a challenge game with the hint and undo tutorials switched
 * off, and most tests lay their own board with setBoard. Helpers read results off the scene graph
 * by tag: the hinted block, a block's arrow child, dialog buttons and label texts.
 */
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/MenuDialog.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "game/puzzle/BoardCodes.h"
#include "game/ui/AlertView.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/ThreadStarts.h"

#include <optional>
#include <string>
#include <vector>

using namespace engine;
using boardcodes::BlockSpec;

namespace playtest {

namespace {

class HintTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // PlayFixture::SetUp asserts that the world was built without error; after a fatal failure
        // there is no world to start a game in, so the rest is skipped.
        if (HasFatalFailure()) {
            return;
        }
        // Mode challenge, pack 0, puzzle 0; tests that need a fresh attempt call startGame again.
        startGame(kPlayModeChallenge, 0, 0);
        // With both tutorial flags at zero, the first hint and first undo act at once instead of
        // explaining themselves; TheFirstHintExplainsItselfFirst sets tutorialHint back to 1 to
        // see the explanation.
        config()->tutorialHint = 0;
        config()->tutorialUndo = 0;
    }

    Config* config() const { return AppGlobals::getInstance()->config; }
    PlayerProfile* profile() const { return AppGlobals::getInstance()->getCurrentProfile(); }

    // Replaces the puzzle's blocks with the given specs. The puzzle's children are removed and the
    // board cleared first, so nothing of the old position survives. Tags rise from
    // Puzzle::kFirstBlockTag in spec order. A failing ASSERT_NE here returns only from this
    // helper, not from the test.
    void setBoard(const std::vector<BlockSpec>& blocks)
    {
        Puzzle* puzzle = game->getPuzzle();
        puzzle->removeAllChildrenWithCleanup(true);
        game->getBoard()->clear();
        int tag = Puzzle::kFirstBlockTag;
        for (const BlockSpec& spec : blocks) {
            Block* block = Block::create(game, boardcodes::makeBlockValue(spec), 0);
            ASSERT_NE(block, nullptr);
            block->setTag(tag++);
            puzzle->addBlock(block);
        }
        // Touch is switched on and a frame run so the new blocks answer drags at once.
        puzzle->setBlocksTouchEnabled(true);
        frames(1);
    }

    // Block positions are in the puzzle's space, but touches take world points, so the position is
    // converted.
    Vec2 centreOf(const Block* block) const
    {
        return game->getPuzzle()->convertToWorldSpace(block->getPosition());
    }

    // A challenge puzzle two moves from solved, with one move made: a puzzle in progress.
    void startWithOneMove();

    // The button of the dialog or alert shown on the play layer under tag.
    Node* dialogButton(int tag, int button) const
    {
        // A missing dialog and a dialog without a button menu both give null, which tap then
        // rejects with ASSERT_NE.
        auto* dialog = dynamic_cast<PVDialog*>(game->getChildByTag(tag));
        if (dialog == nullptr || dialog->getButtonMenu() == nullptr) {
            return nullptr;
        }
        return dialog->getButtonMenu()->getChildByTag(button);
    }

    // Presses the toggle, confirms, and waits for the search's answer.
    void useHint()
    {
        // The toggle raises the confirm question and button 0 accepts it. The answer can take many
        // frames, so frames run until the puzzle stops solving, within runUntil's default limit of
        // 600. Two more frames follow before the arrow and marks are checked.
        tap(game->getHintToggle());
        ASSERT_NE(game->getChildByTag(Game::kHintConfirmTag), nullptr);
        tap(dialogButton(Game::kHintConfirmTag, 0));
        ASSERT_TRUE(game->isHintUsed());
        ASSERT_TRUE(runUntil([&] { return !game->getPuzzle()->isSolving(); }));
        frames(2);
    }

    // Every label text under the node, joined by new lines.
    static std::string textsUnder(Node* node)
    {
        // Depth-first: a node's own label text comes before its children's, each followed by a
        // newline. A tree with no labels gives an empty string.
        std::string texts;
        if (auto* label = dynamic_cast<Label*>(node)) {
            texts += label->getString() + "\n";
        }
        for (Node* child : node->getChildren()) {
            texts += textsUnder(child);
        }
        return texts;
    }

    Block* hintedBlock() const
    {
        // The puzzle keeps the hinted block's tag; a tag with no child, or a child that is not a
        // Block, gives null.
        return dynamic_cast<Block*>(game->getPuzzle()->getChildByTag(game->getPuzzle()->getHintTag()));
    }

    // The arrow on a block, or 0.
    int arrowDirection(const Block* block) const
    {
        // The four arrow tags are tried in this order and the first found is returned, so 0 means
        // none of them is present.
        for (int direction : {1, 2, 4, 8}) {
            if (block->getChildByTag(Block::kHintArrowTag + direction) != nullptr) {
                return direction;
            }
        }
        return 0;
    }
};

// The goal's row is blocked by a vertical bar that one step up clears.
const std::vector<BlockSpec> kTwoMovePuzzle = {{0, 2, 1, 1, 2}, {3, 1, 0, 0, 2}};

// Starts a fresh challenge game, lays the two-move board and drags the bar one cell up. This
// leaves an attempt with one move, and ten frames let it settle before getMoves is checked.
void HintTest::startWithOneMove()
{
    startGame(kPlayModeChallenge, 0, 0);
    setBoard(kTwoMovePuzzle);
    Block* bar = blockAt(3, 1);
    drag(centreOf(bar), centreOf(bar) + Vec2(0, kCell));
    frames(10);
}

// On a board two moves from solved, the hint names the bar's step up, locks the goal, leaves the
// bar free, and puts up two marks with no waiting dialog. Once the bar has moved, the hint passes
// to the goal and the bar's tag enters the trace. Undo then restores the first hint and empties
// the trace without a second charge.
TEST_F(HintTest, ShowsTheSolutionStepByStepAndUndoStepsBack)
{
    setBoard(kTwoMovePuzzle);
    // Points and balance are summed because either may pay, as
    // OneHintIsPaidFromTheBalanceThenThePoints shows case by case.
    const int before = profile()->getHintPoints() + getHintBalance();
    useHint();
    Puzzle* puzzle = game->getPuzzle();
    const MoveCode first = puzzle->getHintMove();
    Block* bar = blockAt(3, 1);
    ASSERT_EQ(hintedBlock(), bar);
    EXPECT_EQ(boardcodes::moveCodeDirection(first), boardcodes::kMoveUp);
    EXPECT_EQ(arrowDirection(bar), boardcodes::kMoveUp);
    EXPECT_TRUE(blockAt(0, 2)->isLocked());
    EXPECT_FALSE(bar->isLocked());
    EXPECT_NE(game->getChildByTag(Puzzle::kHintMarkTag), nullptr);
    EXPECT_NE(game->getChildByTag(Puzzle::kHintMarkTag + 1), nullptr);
    EXPECT_EQ(game->getChildByTag(Puzzle::kWaitingDialogTag), nullptr);
    // Paid once the move is shown.
    EXPECT_EQ(profile()->getHintPoints() + getHintBalance(), before - 1);

    // Completing the step moves the hint to the goal block.
    drag(centreOf(bar), centreOf(bar) + Vec2(0, kCell));
    frames(10);
    // One kCell upward takes the bar from row 1 to row 0.
    ASSERT_EQ(bar->getRow(), 0.0f);
    Block* goal = blockAt(0, 2);
    EXPECT_EQ(hintedBlock(), goal);
    EXPECT_EQ(arrowDirection(goal), boardcodes::kMoveRight);
    EXPECT_EQ(arrowDirection(bar), 0);
    ASSERT_EQ(puzzle->getHintTrace().size(), 1u);
    EXPECT_EQ(puzzle->getHintTrace().back(), std::to_string(bar->getTag()));

    // Undo takes the step back: the arrow returns to the bar, pointing at its target.
    tap(game->getUndoButton());
    frames(2);
    EXPECT_EQ(bar->getRow(), 1.0f);
    EXPECT_EQ(hintedBlock(), bar);
    EXPECT_EQ(puzzle->getHintMove(), first);
    EXPECT_EQ(arrowDirection(bar), boardcodes::kMoveUp);
    EXPECT_TRUE(puzzle->getHintTrace().empty());
    EXPECT_TRUE(goal->isLocked());
    // No second payment.
    EXPECT_EQ(profile()->getHintPoints() + getHintBalance(), before - 1);
}

// A third block above the bar makes the hint two cells down. A three-cell drag lands the bar on
// row 4, one past the target: the arrow turns up and the hint stays on the bar. One cell back up
// reaches row 3, the move's end, and the hint passes to the goal.
TEST_F(HintTest, OvershootingTurnsTheArrowAndLandingMovesOn)
{
    // A fixed block above the bar: it has to go down two, to rows 3 and 4.
    setBoard({{0, 2, 1, 1, 2}, {3, 1, 0, 0, 2}, {3, 0, 0, 0, 1}});
    useHint();
    Block* bar = blockAt(3, 1);
    ASSERT_EQ(hintedBlock(), bar);
    ASSERT_EQ(game->getPuzzle()->getHintMove(), boardcodes::makeMoveCode(3, 1, 8, 2));
    EXPECT_EQ(arrowDirection(bar), boardcodes::kMoveDown);

    drag(centreOf(bar), centreOf(bar) + Vec2(0, -3 * kCell));
    frames(10);
    ASSERT_EQ(bar->getRow(), 4.0f);
    EXPECT_EQ(arrowDirection(bar), boardcodes::kMoveUp);
    EXPECT_EQ(hintedBlock(), bar);

    drag(centreOf(bar), centreOf(bar) + Vec2(0, kCell));
    frames(10);
    ASSERT_EQ(bar->getRow(), 3.0f);
    EXPECT_EQ(hintedBlock(), blockAt(0, 2));
    EXPECT_EQ(arrowDirection(bar), 0);
}

// One payment case: the starting points and balance, their expected values after one hint, and the
// expected rise in the stored count of hints used. In the table, the balance is drawn first, and
// the count rises only in the case paid with a point.
struct PaymentCase {
    const char* name;
    int points, balance;
    int pointsAfter, balanceAfter;
    int totalUsedRaise;
};

const PaymentCase kPayments[] = {
    {"the balance pays first", 0, 2, 0, 1, 0},
    {"a point when the balance is empty", 3, 0, 2, 0, 1},
};

TEST_F(HintTest, OneHintIsPaidFromTheBalanceThenThePoints)
{
    // Both cases share one game. After each case the hint is cleared and the counter refreshed, so
    // the next case can ask for a hint again with its own points and balance.
    for (const PaymentCase& c : kPayments) {
        SCOPED_TRACE(c.name);
        profile()->setHintPoints(c.points);
        // The balance is stored in SecurePrefs under kHintBalanceKey and read back through
        // getHintBalance.
        SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, c.balance);
        const int usedBefore = config()->getPreference("config_total_hint_used");
        setBoard(kTwoMovePuzzle);
        useHint();
        EXPECT_EQ(profile()->getHintPoints(), c.pointsAfter);
        EXPECT_EQ(getHintBalance(), c.balanceAfter);
        EXPECT_EQ(config()->getPreference("config_total_hint_used"), usedBefore + c.totalUsedRaise);
        game->getPuzzle()->clearHint();
        game->updateHintCounter();
    }
}

// A board whose hint has no move to show, and whether worker threads are made unable to start for
// the search.
struct NoMoveCase {
    const char* name;
    std::vector<BlockSpec> board;
    bool searchCannotStart;
};

TEST_F(HintTest, AnswerWithoutAMoveCostsNothingAndSaysSo)
{
    const NoMoveCase cases[] = {
        {"the goal already stands on the exit", {{4, 2, 1, 1, 2}, {0, 0, 0, 0, 2}}, false},
        // No worker thread could start: the search is refused and no answer would ever come.
        {"the search cannot start", kTwoMovePuzzle, true},
    };
    for (const NoMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Until the hint is answered: the pool tries its workers again at each use.
        std::optional<testsupport::ThreadsCannotStart> noThreads;
        if (c.searchCannotStart) {
            // The pool is destroyed, so getInstance builds a new one while threads cannot start;
            // that one reports not running. The game is then started anew and tutorialHint cleared
            // again before a hint is asked for.
            AsyncTaskPool::destroyInstance();
            noThreads.emplace();
            ASSERT_FALSE(AsyncTaskPool::getInstance()->isRunning());
            startGame(kPlayModeChallenge, 0, 0);
            config()->tutorialHint = 0;
        }
        // Clearing the log means the later check for the no-solution line sees only this case's
        // output.
        log.clear();
        // With three points and an empty balance, any charge would show as points below 3.
        profile()->setHintPoints(3);
        SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, 0);
        setBoard(c.board);
        useHint();
        noThreads.reset();
        EXPECT_EQ(profile()->getHintPoints(), 3);
        // With no move, the hint is dropped entirely: it is inactive, the toggle is off, no block
        // is locked, and no waiting dialog remains.
        EXPECT_FALSE(game->getPuzzle()->isHintActive());
        EXPECT_EQ(game->getHintToggle()->getSelectedIndex(), static_cast<unsigned>(Game::kHintOff));
        for (Node* child : game->getPuzzle()->getChildren()) {
            if (auto* block = dynamic_cast<Block*>(child)) {
                EXPECT_FALSE(block->isLocked());
            }
        }
        EXPECT_EQ(game->getChildByTag(Puzzle::kWaitingDialogTag), nullptr);
        // The no-move alert stays until its button 0 is tapped.
        ASSERT_NE(game->getChildByTag(Game::kHintNoMoveTag), nullptr);
        EXPECT_TRUE(log.contains("no solution from"));
        tap(dialogButton(Game::kHintNoMoveTag, 0));
        EXPECT_EQ(game->getChildByTag(Game::kHintNoMoveTag), nullptr);
    }
}

// Button 1 of the confirm question declines: no hint starts and nothing is paid.
TEST_F(HintTest, NoIsTheEndOfTheQuestion)
{
    setBoard(kTwoMovePuzzle);
    const int before = profile()->getHintPoints();
    tap(game->getHintToggle());
    tap(dialogButton(Game::kHintConfirmTag, 1));
    EXPECT_FALSE(game->getPuzzle()->isHintActive());
    EXPECT_EQ(game->getHintToggle()->getSelectedIndex(), static_cast<unsigned>(Game::kHintOff));
    EXPECT_EQ(profile()->getHintPoints(), before);
}

// While a hint runs, the toggle asks before switching off. Button 1 keeps the hint and the toggle
// on. Button 0 ends the hint, unlocking the goal and removing the bar's arrow and the first mark.
TEST_F(HintTest, SwitchingOffAsksAndNoKeepsTheHint)
{
    setBoard(kTwoMovePuzzle);
    useHint();
    tap(game->getHintToggle());
    ASSERT_NE(game->getChildByTag(Game::kHintOffTag), nullptr);
    tap(dialogButton(Game::kHintOffTag, 1));
    EXPECT_TRUE(game->getPuzzle()->isHintActive());
    EXPECT_EQ(game->getHintToggle()->getSelectedIndex(), static_cast<unsigned>(Game::kHintOn));

    tap(game->getHintToggle());
    tap(dialogButton(Game::kHintOffTag, 0));
    EXPECT_FALSE(game->getPuzzle()->isHintActive());
    EXPECT_FALSE(blockAt(0, 2)->isLocked());
    EXPECT_EQ(arrowDirection(blockAt(3, 1)), 0);
    EXPECT_EQ(game->getChildByTag(Puzzle::kHintMarkTag), nullptr);
}

// With tutorialHint set, the first hint shows a popup before any arrow and clears the flag. After
// thirty frames, three tap pairs at one screen point page through the popup; once it is gone, the
// arrow appears and play is active.
TEST_F(HintTest, TheFirstHintExplainsItselfFirst)
{
    config()->tutorialHint = 1;
    setBoard(kTwoMovePuzzle);
    useHint();
    ASSERT_NE(game->getChildByTag(Puzzle::kHintPopupTag), nullptr);
    EXPECT_EQ(config()->tutorialHint, 0);
    EXPECT_EQ(arrowDirection(blockAt(3, 1)), 0);
    frames(30);
    for (int page = 0; page < 3; ++page) {
        touchDown(Vec2(160, 240));
        frames(1);
        touchUp(Vec2(160, 240));
        frames(2);
    }
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Puzzle::kHintPopupTag) == nullptr; }));
    EXPECT_EQ(arrowDirection(blockAt(3, 1)), boardcodes::kMoveUp);
    EXPECT_TRUE(game->isActive());
}

// A move of the block at (0, 5) one cell right is made before the hint. Undo then raises the
// hint-undo question, and its button 2 restarts: moves fall to 0, the block returns to column 0,
// the hint stays active and a new search hints the bar.
TEST_F(HintTest, UndoBeforeTheHintAsksAndRestartSolvesAgain)
{
    setBoard({{0, 2, 1, 1, 2}, {3, 1, 0, 0, 2}, {0, 5, 1, 0, 2}});
    Block* floor = blockAt(0, 5);
    drag(centreOf(floor), centreOf(floor) + Vec2(kCell, 0));
    frames(10);
    ASSERT_EQ(game->getMoves(), 1);
    useHint();
    tap(game->getUndoButton());
    ASSERT_NE(game->getChildByTag(Game::kHintUndoTag), nullptr);
    tap(dialogButton(Game::kHintUndoTag, 2));
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(floor->getColumn(), 0.0f);
    EXPECT_TRUE(game->getPuzzle()->isHintActive());
    ASSERT_TRUE(runUntil([&] { return !game->getPuzzle()->isSolving(); }));
    frames(2);
    EXPECT_EQ(hintedBlock(), blockAt(3, 1));
}

// The restart question names the hint only while one runs; otherwise it is a plain question.
// Asked from the restart button and from the pause menu alike; answered, play goes on.
TEST_F(HintTest, RestartQuestionSpeaksOfTheHintOnlyWhileOneRuns)
{
    // Four cases: restart from the restart button or from pause menu button 1, each with and
    // without a running hint.
    struct Case {
        const char* name;
        bool hint;
        bool fromPauseMenu;
    };
    const Case cases[] = {
        {"button, no hint", false, false},
        {"button, hint running", true, false},
        {"pause menu, no hint", false, true},
        {"pause menu, hint running", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWithOneMove();
        ASSERT_EQ(game->getMoves(), 1);
        if (c.hint) {
            useHint();
            ASSERT_TRUE(game->getPuzzle()->isHintActive());
        }
        if (c.fromPauseMenu) {
            tap(game->getPauseButton());
            auto* pause = dynamic_cast<MenuDialog*>(game->getChildByTag(Game::kPauseTag));
            ASSERT_NE(pause, nullptr);
            tap(pause->getButtonMenu()->getChildByTag(1));
        } else {
            tap(game->getRestartButton());
        }
        Node* question = game->getChildByTag(Game::kRestartTag);
        ASSERT_NE(question, nullptr);
        const std::string texts = textsUnder(question);
        // Only the lowercase word "hint" is sought. "estart" matches both "Restart" and "restart",
        // whichever case the dialog uses.
        EXPECT_EQ(texts.find("hint") != std::string::npos, c.hint) << texts;
        EXPECT_NE(texts.find("estart"), std::string::npos) << texts;
        // Button 0 restarts. A running hint stays active through the restart and searches again,
        // which is waited for below.
        tap(dialogButton(Game::kRestartTag, 0));
        EXPECT_TRUE(runUntil([&] { return game->getMoves() == 0; }));
        EXPECT_EQ(game->getPuzzle()->isHintActive(), c.hint);
        // Answered, the play screen takes taps again (the pause menu's question once left it
        // dead: its menu closed from inside the question's report and kept the screen modal).
        EXPECT_TRUE(runUntil([&] { return !game->getPuzzle()->isSolving(); }));
        frames(2);
        // Opening the pause menu and closing it with button 0 shows that the screen takes taps
        // after the question.
        tap(game->getPauseButton());
        auto* pause = dynamic_cast<MenuDialog*>(game->getChildByTag(Game::kPauseTag));
        ASSERT_NE(pause, nullptr);
        tap(pause->getButtonMenu()->getChildByTag(0));
        EXPECT_EQ(game->getChildByTag(Game::kPauseTag), nullptr);
    }
}

// The leave and restart questions carry their title in the player's language.
TEST_F(HintTest, PuzzleInProgressTitleSpeaksThePlayersLanguage)
{
    // The language id held in japanese is set and read back, and the localized title is fetched so
    // the dialogs can be searched for that exact text.
    const int japanese = 8;
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    texts->setLanguage(japanese);
    ASSERT_EQ(japanese, texts->getCurrentLanguageId());
    const std::string title = texts->getString("dlg_puzzle_progress", "");
    ASSERT_FALSE(title.empty());
    // The title has to differ from the English text, or finding it in the dialogs would not show
    // that the language took effect.
    ASSERT_NE(title, "Puzzle in progress");

    startWithOneMove();
    ASSERT_EQ(game->getMoves(), 1);
    tap(game->getRestartButton());
    Node* restart = game->getChildByTag(Game::kRestartTag);
    ASSERT_NE(restart, nullptr);
    EXPECT_NE(textsUnder(restart).find(title), std::string::npos) << textsUnder(restart);
    // Button 1 declines the restart, so the move remains and the next button raises the leave
    // question.
    tap(dialogButton(Game::kRestartTag, 1));
    frames(10);

    tap(game->getNextButton());
    frames(5);
    Node* leave = game->getChildByTag(0x10001);  // the leave-for-next question
    ASSERT_NE(leave, nullptr);
    EXPECT_NE(textsUnder(leave).find(title), std::string::npos) << textsUnder(leave);
    texts->setLanguage(previous);
}

}  // namespace

}  // namespace playtest
