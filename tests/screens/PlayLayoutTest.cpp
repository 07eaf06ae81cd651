#include "engine/foundation/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/play/Block.h"
#include "game/play/Game.h"
#include "game/play/IngameTutorial.h"
#include "game/play/Puzzle.h"
#include "game/play/RelaxPuzzleSolvedDialog.h"
#include "game/play/RestartDialog.h"
#include "game/play/TutorialPuzzle.h"
#include "game/puzzle/BoardCodes.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryDevice.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace engine;
using testsupport::inkBox;
using testsupport::overlaps;
using testsupport::worldBox;

namespace {

std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + ") - (" +
           std::to_string(r.getMaxX()) + ", " + std::to_string(r.getMaxY()) + ")";
}

// One thing drawn at the top of the play screen: its name and where it puts colour.
struct Piece {
    std::string name;
    Rect box;
};

// The play screen on the bundle's own art and fonts, in every language the game ships.
class PlayLayout : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        language = LocalizeManager::getInstance()->getCurrentLanguageId();
    }

    void TearDown() override
    {
        LocalizeManager::getInstance()->setLanguage(language);
        MenuFixture::TearDown();
    }

    Game* startGame(int mode, int pack, int puzzle)
    {
        PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
        profile->setMode(mode);
        profile->setPack(pack);
        profile->setPuzzle(puzzle);
        return run(Game::createScene(), Game::kLayerTag);
    }

    IngameTutorial* startTutorial(int mode)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        globals->getCurrentProfile()->setMode(mode);
        globals->menuPlayMode = mode;
        globals->tutorialOrigin = IngameTutorial::kFromSettings;
        return dynamic_cast<IngameTutorial*>(
            run(IngameTutorial::createScene(), IngameTutorial::kLayerTag));
    }

    Game* run(Scene* scene, int layerTag)
    {
        if (scene == nullptr) {
            return nullptr;
        }
        runScene(scene);
        frame();
        return dynamic_cast<Game*>(scene->getChildByTag(layerTag));
    }

    // The label's ink, or an empty rectangle when it is hidden or missing.
    static Piece label(Game* game, int tag, const char* name)
    {
        auto* found = dynamic_cast<Label*>(game->getChildByTag(tag));
        if (found == nullptr || !found->isVisible()) {
            return {name, Rect()};
        }
        return {std::string(name) + " \"" + found->getString() + "\"", inkBox(found)};
    }

    static Piece node(Node* shown, const char* name)
    {
        if (shown == nullptr || !shown->isVisible()) {
            return {name, Rect()};
        }
        return {name, worldBox(shown)};
    }

    // Every pair of pieces that share an area, and every piece not wholly in the window, as
    // readable lines.
    std::vector<std::string> collisions(const std::vector<Piece>& pieces) const
    {
        std::vector<std::string> found;
        const Size window = director->getWinSize();
        for (const Piece& piece : pieces) {
            const Rect& r = piece.box;
            if (r.size.width > 0 && (r.getMinX() < 0 || r.getMinY() < 0 ||
                                     r.getMaxX() > window.width || r.getMaxY() > window.height)) {
                found.push_back(piece.name + " " + describe(r) + " leaves the window");
            }
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const Rect& a = pieces[i].box;
                const Rect& b = pieces[j].box;
                if (a.size.width > 0 && b.size.width > 0 && overlaps(a, b)) {
                    found.push_back(pieces[i].name + " " + describe(a) + " over " + pieces[j].name +
                                    " " + describe(b));
                }
            }
        }
        return found;
    }

    int language = 0;

    static std::vector<Piece> topOfScreen(Game* game, int stars)
    {
        return {
            label(game, Game::kPuzzleCaptionTag, "puzzle caption"),
            label(game, Game::kPuzzleLabelTag, "puzzle number"),
            label(game, Game::kPackLabelTag, "pack name"),
            label(game, Game::kMovesCaptionTag, "moves caption"),
            label(game, Game::kMovesLabelTag, "move count"),
            label(game, Game::kRecordLabelTag, "record"),
            node(game->getStarSprite(stars), "record stars"),
            node(game->getPreviousButton(), "previous arrow"),
            node(game->getNextButton(), "next arrow"),
        };
    }
};

// The top of the play screen in challenge and fixed-block play with a record: the record's
// stars, the puzzle number, every pack's name, the move counter and its record, and both
// arrows each keep their own place, in every language.
TEST_F(PlayLayout, RecordStarsNumbersAndNamesKeepApartInEveryLanguage)
{
    settleInstalledGame();
    AppGlobals* globals = AppGlobals::getInstance();
    const int puzzle = 1;  // both arrows shown
    testsupport::inEveryLanguage([&](const LanguageRecord&) {
        for (int mode : {kPlayModeChallenge, kPlayModeDaily}) {
            const bool daily = mode == kPlayModeDaily;
            const unsigned packs = globals->getNumberOfPacksOfKind(daily);
            Game* game = nullptr;
            for (unsigned pack = 0; pack < packs; ++pack) {
                const int best = globals->getMinimumMoves(puzzle, static_cast<int>(pack), daily);
                globals->setPuzzleRecord(puzzle, pack, mode, best);
                if (game == nullptr) {
                    game = startGame(mode, static_cast<int>(pack), puzzle);
                    ASSERT_NE(game, nullptr);
                } else {
                    globals->getCurrentProfile()->setPack(static_cast<int>(pack));
                    game->setUpPuzzle();
                }
                const int stars = globals->getPuzzleStars(puzzle, pack, mode);
                ASSERT_NE(game->getStarSprite(stars), nullptr);
                ASSERT_TRUE(game->getStarSprite(stars)->isVisible());
                for (const std::string& line : collisions(topOfScreen(game, stars))) {
                    ADD_FAILURE() << "mode " << mode << " pack " << pack << ": " << line;
                }
            }
        }
    });
}

// The move counter's caption, count and record stay between the sides of the counter's box on
// the backdrop in every language (the Spanish caption ran past it), on a phone and a tablet.
TEST_F(PlayLayout, CounterTextsStayOnTheirBoxInEveryLanguage)
{
    settleInstalledGame();
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(1, 0, kPlayModeChallenge, 88);
    testsupport::onEveryDevice([&](bool) {
        testsupport::inEveryLanguage([&](const LanguageRecord&) {
            Game* game = startGame(kPlayModeChallenge, 0, 1);
            ASSERT_NE(game, nullptr);
            const Rect box = game->getCounterBox();
            ASSERT_GT(box.size.width, 0.0f);
            for (const Piece& piece : {label(game, Game::kMovesCaptionTag, "moves caption"),
                                       label(game, Game::kMovesLabelTag, "move count"),
                                       label(game, Game::kRecordLabelTag, "record")}) {
                ASSERT_GT(piece.box.size.width, 0.0f) << piece.name;
                EXPECT_TRUE(piece.box.getMinX() >= box.getMinX() &&
                            piece.box.getMaxX() <= box.getMaxX())
                    << piece.name << " " << describe(piece.box) << " runs past the sides of "
                    << describe(box);
            }
        });
    });
}

// The relax result's stamp lands between the title and the "solved" line whichever way (up to
// ten degrees) it tilts, so all three read, in every language, on a phone and a tablet.
TEST_F(PlayLayout, RelaxStampLandsBetweenTitleAndText)
{
    constexpr float kRim = 4;  // points of the panel's edge
    settleInstalledGame();
    testsupport::onEveryDevice([&](bool) {
        Game* game = startGame(kPlayModeRelax, 0, 0);
        ASSERT_NE(game, nullptr);
        testsupport::inEveryLanguage([&](const LanguageRecord&) {
            auto* dialog = RelaxPuzzleSolvedDialog::create();
            ASSERT_NE(dialog, nullptr);
            dialog->show(game, nullptr, Game::kSolvedTag, 255, true);
            advance(0.7f);  // the stamp has landed; the dialog stays two seconds
            Sprite* stamp = dialog->getStamp();
            ASSERT_TRUE(stamp != nullptr && stamp->isVisible());
            const std::string solved =
                LocalizeManager::getInstance()->getString("game_solved_the_puzzle", "");
            Label* line = testsupport::childLabel(dialog->getContent(), solved);
            ASSERT_NE(line, nullptr) << solved;
            const Rect title = inkBox(dialog->getTitleLabel());
            const Rect words = inkBox(line);
            const Rect panel = worldBox(dialog->getContent());
            for (float tilt : {-10.0f, 0.0f, 10.0f}) {
                stamp->setRotation(tilt);
                const Rect mark = worldBox(stamp);
                EXPECT_FALSE(overlaps(mark, title)) << tilt << ": " << describe(mark) << " over "
                                                    << describe(title);
                EXPECT_FALSE(overlaps(mark, words)) << tilt << ": " << describe(mark) << " over "
                                                    << solved << " " << describe(words);
            }
            EXPECT_GE(words.getMinY(), panel.getMinY() + kRim) << solved;
            EXPECT_GE(words.getMinX(), panel.getMinX() + kRim) << solved;
            EXPECT_LE(words.getMaxX(), panel.getMaxX() - kRim) << solved;
            dialog->removeFromParentAndCleanup(true);
        });
    });
}

// The restart question's message lies under the title and above the check box row, and on a
// tablet it keeps the room under the title that it has on a phone, for the panel's size (it
// once sat right under the title there).
TEST_F(PlayLayout, RestartQuestionMessageKeepsItsRoomUnderTheTitle)
{
    settleInstalledGame();
    std::map<std::string, float> phoneRoom;  // the question without a hint, per language
    testsupport::onEveryDevice([&](bool tablet) {
        Game* game = startGame(kPlayModeRelax, 0, 0);
        ASSERT_NE(game, nullptr);
        testsupport::inEveryLanguage([&](const LanguageRecord& language) {
            for (bool hintRunning : {false, true}) {
                const std::string message = LocalizeManager::getInstance()->getString(
                    hintRunning ? "game_reset_des" : localizekeys::kRestartQuestion, "");
                RestartDialog* dialog = RestartDialog::ask(game, 78, nullptr, hintRunning);
                ASSERT_NE(dialog, nullptr);
                Label* label = testsupport::childLabel(dialog->getContent(), message);
                ASSERT_NE(label, nullptr) << message;
                const Rect words = inkBox(label);
                const Rect title = inkBox(dialog->getTitleLabel());
                EXPECT_LE(words.getMaxY(), title.getMinY()) << message;
                auto* toggle = dynamic_cast<MenuItemToggle*>(
                    dialog->getButtonMenu()->getChildByTag(RestartDialog::kCheckTag));
                ASSERT_NE(toggle, nullptr);
                auto* box = dynamic_cast<MenuButton*>(toggle->getSelectedItem());
                ASSERT_NE(box, nullptr);
                const float rowTop = std::max(worldBox(box->getNormalImage()).getMaxY(),
                                              inkBox(box->getCaption()).getMaxY());
                EXPECT_GE(words.getMinY(), rowTop) << message;
                if (!hintRunning) {
                    // The room between the title and the line, as a share of the panel.
                    const float room = (title.getMinY() - words.getMaxY()) /
                                       worldBox(dialog->getContent()).size.height;
                    if (!tablet) {
                        phoneRoom[language.suffix] = room;
                    } else if (phoneRoom.count(language.suffix) != 0) {
                        EXPECT_GE(room, 0.9f * phoneRoom[language.suffix]) << message;
                    }
                }
                dialog->removeFromParentAndCleanup(true);
            }
        });
    });
    EXPECT_FALSE(phoneRoom.empty());
}

// While the tutorial tells the challenge rule, its two pulsing marks point at the move count
// and cover none of the texts around it, in every language.
TEST_F(PlayLayout, MoveCounterMarksLeaveTheTextsAroundTheCountClear)
{
    settleInstalledGame();
    testsupport::inEveryLanguage([&](const LanguageRecord&) {
        IngameTutorial* tutorial = startTutorial(kPlayModeChallenge);
        ASSERT_NE(tutorial, nullptr);
        ASSERT_NE(tutorial->getTutorialPuzzle(), nullptr);
        tutorial->getTutorialPuzzle()->markMovesCounter(true);
        Node* first = tutorial->getChildByTag(TutorialPuzzle::kMovesMarkTag);
        Node* second = tutorial->getChildByTag(TutorialPuzzle::kMovesMarkTag + 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        std::vector<Piece> pieces = topOfScreen(tutorial, 0);
        pieces.push_back(node(first, "first move-counter mark"));
        pieces.push_back(node(second, "second move-counter mark"));
        for (const std::string& line : collisions(pieces)) {
            ADD_FAILURE() << line;
        }
        // Each mark is level with the count, one on either side of it.
        const Rect count = inkBox(dynamic_cast<Label*>(tutorial->getChildByTag(Game::kMovesLabelTag)));
        ASSERT_GT(count.size.width, 0.0f);
        const Rect left = worldBox(first);
        const Rect right = worldBox(second);
        EXPECT_LE(left.getMaxX(), count.getMinX());
        EXPECT_GE(right.getMinX(), count.getMaxX());
        const float middle = (count.getMinY() + count.getMaxY()) / 2;
        for (const Rect& mark : {left, right}) {
            EXPECT_LT(mark.getMinY(), middle);
            EXPECT_GT(mark.getMaxY(), middle);
        }
    });
}

// A hint that moves the goal block: its arrow fades in, travels and fades out beside the ring
// the goal block carries at its centre (26 points across in the block art), never over it,
// and always inside the block, whichever way it points.
TEST_F(PlayLayout, HintArrowLeavesTheGoalRingInSight)
{
    settleInstalledGame();
    Game* game = startGame(kPlayModeRelax, 0, 0);
    ASSERT_NE(game, nullptr);
    Puzzle* puzzle = game->getPuzzle();
    ASSERT_NE(puzzle, nullptr);
    Block* goal = nullptr;
    for (Node* child : puzzle->getChildren()) {
        auto* block = dynamic_cast<Block*>(child);
        if (block != nullptr && block->isGoal()) {
            goal = block;
        }
    }
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(goal->isHorizontal());
    const int column = static_cast<int>(goal->getColumn());
    const int row = static_cast<int>(goal->getRow());
    puzzle->setHintActive(true);
    for (int direction : {boardcodes::kMoveRight, boardcodes::kMoveLeft}) {
        SCOPED_TRACE(direction);
        goal->removeAllChildrenWithCleanup(true);
        puzzle->showHintMove(column << 12 | row << 8 | direction << 4 | 1);
        Node* arrow = goal->getChildByTag(Block::kHintArrowTag + direction);
        ASSERT_NE(arrow, nullptr);
        const Rect block = worldBox(goal);
        const Vec2 centre(block.getMinX() + block.size.width / 2,
                          block.getMinY() + block.size.height / 2);
        const Rect ring(centre.x - 13, centre.y - 13, 26, 26);
        float nearest = 1e9f;
        float farthest = -1e9f;
        int seen = 0;
        // One whole round of the arrow: fade in, travel, rest, fade out, pause.
        for (int i = 0; i < 300; ++i) {
            frame();
            if (arrow->getOpacity() == 0) {
                continue;
            }
            ++seen;
            const Rect box = worldBox(arrow);
            EXPECT_FALSE(overlaps(box, ring)) << "frame " << i << ": arrow " << describe(box)
                                               << " over the ring " << describe(ring);
            EXPECT_GE(box.getMinX(), block.getMinX()) << "frame " << i;
            EXPECT_LE(box.getMaxX(), block.getMaxX()) << "frame " << i;
            const float along = (box.getMinX() + box.size.width / 2 - centre.x) *
                                (direction == boardcodes::kMoveRight ? 1 : -1);
            nearest = std::min(nearest, along);
            farthest = std::max(farthest, along);
        }
        EXPECT_GT(seen, 0);
        // The arrow goes the hint's way.
        EXPECT_GT(farthest, nearest);
    }
}

}  // namespace
