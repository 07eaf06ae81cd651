// The lesson popups, the hint tips and the restart question laid out in every language the game
// ships: no text runs into another or past its panel, whatever the script's line height.
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/play/Game.h"
#include "game/play/IntroduceDialog.h"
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
}  // namespace playtest
