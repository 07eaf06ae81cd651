#include "engine/foundation/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/data/Statistics.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/MenuDialog.h"
#include "game/play/Puzzle.h"
#include "game/play/PuzzleSolvedDialog.h"
#include "game/puzzle/BoardCodes.h"
#include "game/puzzle/SolverSearch.h"
#include "game/ui/LocalizeLabel.h"
#include "tests/play/PlayFixture.h"

#include <fstream>
#include <vector>

using namespace engine;

namespace playtest {

namespace {

// A whole session on the play screen, the way a player goes through it: every press is a touch
// through the view, every move a drag of a block.
class PlayThroughTest : public PlayFixture {
protected:
    Node* dialogButton(int tag, int button) const
    {
        auto* dialog = dynamic_cast<PVDialog*>(game->getChildByTag(tag));
        return dialog != nullptr ? dialog->getButtonMenu()->getChildByTag(button) : nullptr;
    }

    // A shortest solution of the position on the board, first move first.
    std::vector<MoveCode> solution() const
    {
        Puzzle* puzzle = game->getPuzzle();
        const std::string board = puzzle->makeBoardString();
        int column = 0;
        int row = 0;
        for (Node* child : puzzle->getChildren()) {
            auto* block = dynamic_cast<Block*>(child);
            if (block != nullptr && block->isGoal()) {
                boardcodes::exitCellForType(puzzle->getPuzzleType(),
                                            static_cast<int>(block->getRow()), &column, &row);
            }
        }
        return movesInPlayOrder(searchSolution(board, column, row));
    }

    // Drags the block of the move as far as the move says.
    void play(MoveCode move)
    {
        Block* block = blockAt(boardcodes::moveCodeColumn(move), boardcodes::moveCodeRow(move));
        ASSERT_NE(block, nullptr) << "no block for move " << move;
        const float distance = kCell * static_cast<float>(boardcodes::moveCodeDistance(move));
        Vec2 delta;
        switch (boardcodes::moveCodeDirection(move)) {
        case boardcodes::kMoveLeft:
            delta = Vec2(-distance, 0);
            break;
        case boardcodes::kMoveRight:
            delta = Vec2(distance, 0);
            break;
        case boardcodes::kMoveUp:
            delta = Vec2(0, distance);
            break;
        default:
            delta = Vec2(0, -distance);
            break;
        }
        const Vec2 from = game->getPuzzle()->convertToWorldSpace(block->getPosition());
        drag(from, from + delta);
        frames(8);
    }

    static bool fileExists(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return in.good();
    }
};

TEST_F(PlayThroughTest, SolveWithHintUndoRestartPauseThenQuitAndComeBack)
{
    AppGlobals* globals = AppGlobals::getInstance();
    startGame(kPlayModeChallenge, kPackBeginner, 0);
    globals->config->tutorialHint = 0;
    globals->config->tutorialUndo = 0;
    const int minimum = game->getMinimumMoves();
    const std::vector<MoveCode> moves = solution();
    ASSERT_EQ(static_cast<int>(moves.size()), minimum);
    ASSERT_GE(moves.size(), 2u);

    // Pause and resume.
    tap(game->getPauseButton());
    ASSERT_NE(game->getChildByTag(Game::kPauseTag), nullptr);
    tap(dialogButton(Game::kPauseTag, 0));
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kPauseTag) == nullptr; }));
    EXPECT_TRUE(game->isActive());

    // A move, then undo.
    play(moves[0]);
    ASSERT_EQ(game->getMoves(), 1);
    tap(game->getUndoButton());
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(solution(), moves);

    // Two moves, then restart after the question.
    play(moves[0]);
    play(moves[1]);
    ASSERT_EQ(game->getMoves(), 2);
    tap(game->getRestartButton());
    tap(dialogButton(Game::kRestartTag, 0));
    EXPECT_EQ(game->getMoves(), 0);
    EXPECT_EQ(solution(), moves);

    // A hint shows the solution's first move; it costs one hint; then it is switched off.
    PlayerProfile* profile = globals->getCurrentProfile();
    const int hints = profile->getHintPoints() + getHintBalance();
    tap(game->getHintToggle());
    tap(dialogButton(Game::kHintConfirmTag, 0));
    ASSERT_TRUE(runUntil([&] { return !game->getPuzzle()->isSolving(); }));
    frames(2);
    EXPECT_EQ(game->getPuzzle()->getHintMove(), moves[0]);
    EXPECT_EQ(profile->getHintPoints() + getHintBalance(), hints - 1);
    tap(game->getHintToggle());
    tap(dialogButton(Game::kHintOffTag, 0));
    EXPECT_FALSE(game->getPuzzle()->isHintActive());

    // Solved in the fewest moves: three stars, the record kept on disk.
    for (MoveCode move : moves) {
        play(move);
    }
    ASSERT_TRUE(runUntil([&] { return game->getChildByTag(Game::kSolvedTag) != nullptr; }));
    auto* solved = dynamic_cast<PuzzleSolvedDialog*>(game->getChildByTag(Game::kSolvedTag));
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->getTitleLabel()->getString(), "Puzzle Master!");
    EXPECT_TRUE(game->getStarSprite(3)->isVisible());
    // A hint was used in this attempt: no hint point.
    EXPECT_FALSE(solved->showsHintAward());
    EXPECT_EQ(globals->getPuzzleRecord(0, kPackBeginner, kPlayModeChallenge), minimum);
    EXPECT_TRUE(fileExists(globals->getRecordFilePath(kPackBeginner, kPlayModeChallenge)));

    // Next puzzle, one move into it, then the window closes.
    tap(dialogButton(Game::kSolvedTag, PuzzleSolvedDialog::kNextButtonTag));
    ASSERT_TRUE(runUntil([&] { return game->isActive() && profile->getPuzzle() == 1; }));
    const std::vector<MoveCode> next = solution();
    ASSERT_FALSE(next.empty());
    play(next[0]);
    ASSERT_EQ(game->getMoves(), 1);
    const double movesCount = globals->statistics->getValue(Statistics::kMoves);
    world->director->end();
    world->director->mainLoop();
    world->director = nullptr;
    game = nullptr;

    // Started again over the same folder: nothing solved is lost.
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(world->folder);
    files->setSearchPaths({bundleDirectory()});
    globals->shutdown();
    globals->runBootSequence();
    EXPECT_EQ(globals->getPuzzleRecord(0, kPackBeginner, kPlayModeChallenge), minimum);
    EXPECT_EQ(globals->getCurrentProfile()->getPuzzle(), 1);
    EXPECT_EQ(globals->getCurrentProfile()->getMode(), kPlayModeChallenge);
    EXPECT_EQ(globals->statistics->getValue(Statistics::kMoves), movesCount);
    EXPECT_EQ(globals->statistics->getValue("challenge.beginner.count"), 1);
}

}  // namespace

}  // namespace playtest
