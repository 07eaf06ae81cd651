// The lesson popups, the hint tips and the restart question laid out in every language the game
// ships: no text runs into another or past its panel, whatever the script's line height.
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/play/Game.h"
#include "game/play/IntroduceDialog.h"
#include "game/play/PuzzleSolvedDialog.h"
#include "game/play/RestartDialog.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MessagePopup.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/EveryDevice.h"
#include "tests/support/EveryLanguage.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace playtest {

namespace {

constexpr float kSlack = 0.5f;  // points
constexpr size_t kShippedLanguages = 11;  // at least

// Where a boxed, vertically centred label's lines are drawn, in world points (the box itself
// would hide a text that runs past it).
Rect drawnLines(LocalizeLabel* label)
{
    const Size box = label->getDimensions();
    label->setDimensions(box.width, 0);
    const float height = label->getContentSize().height;
    label->setDimensions(box.width, box.height);
    const float middle = label->getContentSize().height / 2;
    return worldBox(label, middle - height / 2, middle + height / 2);
}

// A lesson or tip popup: its title key (none for the play screen's tips) and its page keys.
struct PopupTexts {
    const char* title;
    std::vector<const char*> pages;
};

const std::vector<PopupTexts> kPopups = {
    {"instructions_goal", {"tutorial_goal_des1", "tutorial_goal_des2"}},
    {"instructions_horizontal", {"tutorial_horizontal"}},
    {"instructions_vertical", {"tutorial_vertical"}},
    {"menu_challenge_mode", {"tutorial_challenge"}},
    {"tutorial_solve", {"tutorial_solve_des"}},
    {"tutorial_hint_button", {"tutorial_hint_button_des"}},
    {"", {"game_hint_tutorial1", "game_hint_tutorial2", "game_hint_tutorial3"}},
    {"", {"game_undo_tutorial"}},
};

class DialogTextsTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        if (!HasFatalFailure()) {
            startGame(kPlayModeChallenge, 0, 0);
        }
    }

    static std::string text(const char* key)
    {
        return key[0] == '\0' ? std::string() : LocalizeManager::getInstance()->getString(key, "");
    }
};

// Each page lies under the title's foot and above the tap hint, inside the panel, in the
// language's own face; the hint stays on the panel.
TEST_F(DialogTextsTest, LessonPagesKeepClearOfTheTitleAndTheTapHint)
{
    testsupport::onEveryDevice([&](bool) {
        testsupport::inEveryLanguage([&](const LanguageRecord& language) {
            for (const PopupTexts& lesson : kPopups) {
                std::vector<std::string> pages;
                for (const char* key : lesson.pages) {
                    pages.push_back(text(key));
                }
                MessagePopup* popup = MessagePopup::create(text(lesson.title), pages,
                                                           Vec2(160, 240), false);
                ASSERT_NE(popup, nullptr);
                popup->show(game, nullptr, 77, 255);
                Node* panel = popup->getContent();
                const Rect panelBox = worldBox(panel);
                for (size_t page = 0; page < pages.size(); ++page) {
                    SCOPED_TRACE(lesson.pages[page]);
                    LocalizeLabel* label = popup->getPageLabel();
                    ASSERT_EQ(label->getString(), pages[page]);
                    EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix,
                              label->isUsingThaiFont());
                    const Rect lines = drawnLines(label);
                    EXPECT_LE(lines.getMaxY(), panelBox.getMaxY()) << pages[page];
                    if (LocalizeLabel* title = popup->getTitleLabel()) {
                        EXPECT_LE(lines.getMaxY(), worldBox(title).getMinY() + kSlack)
                            << title->getString() << " / " << pages[page];
                    }
                    const Rect tap = worldBox(popup->getTapLabel());
                    EXPECT_GE(lines.getMinY(), tap.getMaxY() - kSlack) << pages[page];
                    EXPECT_GE(tap.getMinY(), panelBox.getMinY()) << pages[page];
                    // Drawn smaller only where it must: never below a readable size.
                    EXPECT_GE(label->getSystemFontSize(), 8.0f) << pages[page];
                    if (page + 1 < pages.size()) {
                        popup->onTap();
                    }
                }
                popup->removeFromParentAndCleanup(true);
            }
        }, kShippedLanguages);
    });
}

// The "never ask again" caption starts right of its check box and ends inside the panel.
TEST_F(DialogTextsTest, RestartQuestionCaptionStandsBesideItsCheckBox)
{
    testsupport::onEveryDevice([&](bool) {
        testsupport::inEveryLanguage([&](const LanguageRecord& language) {
            for (bool hintRunning : {false, true}) {
                RestartDialog* dialog = RestartDialog::ask(game, 78, nullptr, hintRunning);
                ASSERT_NE(dialog, nullptr);
                auto* toggle = dynamic_cast<MenuItemToggle*>(
                    dialog->getButtonMenu()->getChildByTag(RestartDialog::kCheckTag));
                ASSERT_NE(toggle, nullptr);
                const Rect panel = worldBox(dialog->getContent());
                // Ticked and unticked: the item shown is the one in the scene.
                for (unsigned index : {0u, 1u}) {
                    toggle->setSelectedIndex(index);
                    auto* button = dynamic_cast<MenuButton*>(toggle->getSelectedItem());
                    ASSERT_NE(button, nullptr);
                    LocalizeLabel* caption = button->getCaption();
                    ASSERT_NE(caption, nullptr);
                    EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix,
                              caption->isUsingThaiFont());
                    const Rect box = worldBox(button->getNormalImage());
                    const Rect words = worldBox(caption);
                    EXPECT_GE(words.getMinX(), box.getMaxX()) << caption->getString();
                    EXPECT_LE(words.getMaxX(), panel.getMaxX()) << caption->getString();
                    EXPECT_GE(box.getMinX(), panel.getMinX()) << caption->getString();
                }
                dialog->removeFromParentAndCleanup(true);
            }
        }, kShippedLanguages);
    });
}

// The lessons' introductions: the message lies under the title (and under the hint lesson's
// image) and ends above the start and skip buttons.
TEST_F(DialogTextsTest, IntroductionsKeepTheirMessageAboveTheButtons)
{
    struct Introduction {
        const char* title;
        const char* message;
        const char* image;
    };
    const Introduction introductions[] = {
        {"menu_tutorial", "tutorial_welcome", nullptr},
        {"menu_help", "tutorial_hint_des", "ico_hint"},
    };
    testsupport::onEveryDevice([&](bool) {
        testsupport::inEveryLanguage([&](const LanguageRecord& language) {
            for (const Introduction& intro : introductions) {
                SCOPED_TRACE(intro.message);
                const std::string message = text(intro.message);
                IntroduceDialog* dialog = IntroduceDialog::create(text(intro.title), message);
                ASSERT_NE(dialog, nullptr);
                if (intro.image != nullptr) {
                    dialog->addTopImage(intro.image);
                }
                dialog->show(game, nullptr, 79, 255);
                float ceiling = worldBox(dialog->getTitleLabel()).getMinY();
                LocalizeLabel* label = nullptr;
                for (Node* child : dialog->getContent()->getChildren()) {
                    auto* text = dynamic_cast<LocalizeLabel*>(child);
                    auto* image = dynamic_cast<Sprite*>(child);
                    if (text != nullptr && text->getString() == message) {
                        label = text;
                    } else if (image != nullptr && image->getAnchorPoint().y == 1.0f) {
                        ceiling = std::min(ceiling, worldBox(image).getMinY());
                    }
                }
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix, label->isUsingThaiFont());
                const Rect lines = drawnLines(label);
                EXPECT_LE(lines.getMaxY(), ceiling + kSlack) << message;
                for (Node* button : dialog->getButtonMenu()->getChildren()) {
                    EXPECT_GE(lines.getMinY(), worldBox(button).getMaxY() - kSlack) << message;
                }
                EXPECT_GE(label->getSystemFontSize(), 8.0f) << message;
                dialog->removeFromParentAndCleanup(true);
            }
        }, kShippedLanguages);
    });
}

}  // namespace
namespace {

void shownTexts(Node* node, std::vector<std::string>* texts)
{
    if (auto* label = dynamic_cast<Label*>(node)) {
        texts->push_back(label->getString());
    }
    for (Node* child : node->getChildren()) {
        shownTexts(child, texts);
    }
}

}  // namespace

// The solved dialog's counts read as each language counts them: the number with the form of
// the word (or the counter) the language's plural rule gives it, in the language's own order,
// never the play screen's caption after a number ("Итог: 9999 Ходы", "2 手数", "en 12 Coups").
// One move, at least two, a record of eleven: English's one and other, Russian's one, few and
// many.
TEST_F(DialogTextsTest, SolvedDialogCountsMovesAsEachLanguageCountsThem)
{
    struct Expected {
        const char* suffix;
        const char* result;
        const char* perfect;
        const char* record;
    };
    const Expected kExpected[] = {
        {"en", "You solved this puzzle in 1 move", "2 moves", "11 moves"},
        {"es", "Has resuelto este puzle en 1 movimiento", "2 movimientos", "11 movimientos"},
        {"fr", "Vous avez résolu ce puzzle en 1 coup", "2 coups", "11 coups"},
        {"de", "Deine Lösung: 1 Zug", "2 Züge", "11 Züge"},
        {"it", "Hai risolto questo puzzle in 1 mossa", "2 mosse", "11 mosse"},
        {"nl", "Je hebt deze puzzel opgelost in 1 zet", "2 zetten", "11 zetten"},
        {"tr", "Bulmacayı çözdün! Toplam: 1 hamle", "2 hamle", "11 hamle"},
        {"id", "Selesai dalam 1 langkah", "2 langkah", "11 langkah"},
        {"vi", "Bạn đã giải câu đố này với 1 nước đi", "2 nước đi", "11 nước đi"},
        {"ru", "Головоломка решена! Итог: 1 ход", "2 хода", "11 ходов"},
        {"pt", "Você resolveu esta fase com 1 movimento", "2 movimentos", "11 movimentos"},
        {"th", "คุณไขปริศนานี้ได้ใน 1 ครั้ง", "2 ครั้ง", "11 ครั้ง"},
        {"ja", "クリア： 1手", "2手", "11手"},
        {"ko", "퍼즐 완료! 결과: 1회", "2회", "11회"},
        {"zh-Hant", "過關！本次 1步", "2步", "11步"},
        {"zh-Hans", "过关！本次 1步", "2步", "11步"},
    };
    std::vector<std::string> suffixes;
    for (const Expected& e : kExpected) {
        suffixes.push_back(e.suffix);
    }
    ASSERT_EQ(suffixes.size(), LocalizeManager::getInstance()->getLanguages().size())
        << "a language the table here does not know";
    size_t next = 0;
    testsupport::inLanguagesWithSuffixes(suffixes, [&](const LanguageRecord&) {
        const Expected& expected = kExpected[next++];
        PuzzleSolvedDialog* dialog = PuzzleSolvedDialog::create(1, 2, 11, 1, false);
        ASSERT_NE(dialog, nullptr);
        std::vector<std::string> texts;
        shownTexts(dialog, &texts);
        for (const std::string& wanted :
             {std::string(expected.result), std::string(" ") + expected.perfect,
              std::string(" ") + expected.record}) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end())
                << "no label shows \"" << wanted << "\"";
        }
    });
}

// The caption over the play screen's move counter names the count ("手数", "步数"); in the
// languages that count with a counter word after the number, it is not that counter (Thai's
// caption read "times").
TEST_F(DialogTextsTest, MoveCounterCaptionIsNotTheCounterWord)
{
    testsupport::inLanguagesWithSuffixes({"th", "ja", "ko", "zh-Hans", "zh-Hant"},
                                         [&](const LanguageRecord&) {
        startGame(kPlayModeChallenge, 0, 0);
        auto* caption = dynamic_cast<Label*>(game->getChildByTag(Game::kMovesCaptionTag));
        ASSERT_NE(caption, nullptr);
        std::string word = LocalizeManager::getInstance()->getString("game_moves_count_other", "");
        ASSERT_NE(word.find("%d"), std::string::npos) << word;
        word.erase(word.find("%d"), 2);
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(caption->getString(), LocalizeManager::getInstance()->getString("game_moves", ""));
        EXPECT_NE(caption->getString(), word) << "the caption is the counter word";
    });
}

}  // namespace playtest
