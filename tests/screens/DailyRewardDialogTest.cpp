#include "game/screens/DailyRewardDialog.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/MenuIndex.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

using menutest::sceneBox;

struct FormatCase {
    const char* format;
    bool accepted;
};

const FormatCase kFormats[] = {
    {"Continue to play Parvolux for %d more\nday%s to claim all your hints", true},
    {"%d day%s left, 100%% sure", true},
    {"%s then %d", false},        // arguments in the wrong order would crash the formatter
    {"%d more days", false},      // no suffix slot
    {"%d%s%s", false},            // one argument too many
    {"%n%d%s", false},            // a write conversion
    {"%d day%s left %", false},   // a dangling percent
    {"no conversions at all", false},
};

TEST(DailyRewardText, FormatMustTakeDaysThenSuffix)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.accepted, DailyRewardDialog::isDayFormat(c.format));
    }
}

TEST(DailyRewardText, DaysLeftAndPluralByLanguage)
{
    const std::string format = "%d more day%s";
    const std::string complete = "all claimed";
    struct Case {
        int index;
        bool pluralLanguage;
        const char* expected;
    };
    const Case cases[] = {{0, true, "4 more days"},  {1, true, "3 more days"},
                          {2, true, "2 more days"},  {3, true, "1 more day"},
                          {4, true, "all claimed"},  {0, false, "4 more day"},
                          {3, false, "1 more day"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.expected, DailyRewardDialog::messageFor(c.index, format, complete,
                                                            c.pluralLanguage));
    }
}

TEST(DailyRewardText, BadTranslationFallsBackToEnglishFormat)
{
    const std::string text = DailyRewardDialog::messageFor(1, "%s%s%s%s", "done", true);
    EXPECT_EQ("Continue to play Parvolux for 3 more\ndays to claim all your hints", text);
}

TEST(DailyRewardText, LongTextIsCutAtWholeCharacters)
{
    // 254 ASCII bytes followed by a three-byte character: the character does not fit whole.
    std::string text(254, 'a');
    text += "\xE3\x81\x82";  // HIRAGANA LETTER A
    text += "tail";
    const std::string cut = DailyRewardDialog::cutAtCodePoint(text, 255);
    EXPECT_EQ(std::string(254, 'a'), cut);

    std::string fits(252, 'b');
    fits += "\xE3\x81\x82";
    EXPECT_EQ(fits, DailyRewardDialog::cutAtCodePoint(fits + "zz", 255));
    EXPECT_EQ("short", DailyRewardDialog::cutAtCodePoint("short", 255));

    const std::string message = DailyRewardDialog::messageFor(4, "%d%s", text, true);
    EXPECT_LE(message.size(), DailyRewardDialog::kMessageLimit);
    EXPECT_EQ(std::string(254, 'a'), message);
}

struct DayCell {
    Node* cell;
    LocalizeLabel* day;   // above the cell
    LocalizeLabel* hint;  // below it
};

// The five day cells: the panel's child that holds five sprites with two labels each.
std::vector<DayCell> dayCells(DailyRewardDialog* dialog)
{
    std::vector<DayCell> found;
    for (Node* row : dialog->getContent()->getChildren()) {
        if (row->getChildrenCount() != DailyRewardDialog::kDayCount) {
            continue;
        }
        for (Node* cell : row->getChildren()) {
            std::vector<LocalizeLabel*> labels;
            for (Node* child : cell->getChildren()) {
                if (auto* text = dynamic_cast<LocalizeLabel*>(child)) {
                    labels.push_back(text);
                }
            }
            if (dynamic_cast<Sprite*>(cell) == nullptr || labels.size() != 2) {
                return {};
            }
            const bool dayFirst = labels[0]->getPositionY() > labels[1]->getPositionY();
            found.push_back({cell, labels[dayFirst ? 0 : 1], labels[dayFirst ? 1 : 0]});
        }
    }
    return found;
}

class DailyRewardLayout : public menutest::MenuFixture {};

// In every language: the day and hint labels keep clear of their neighbours' (Thai has no
// spaces between words, so labels that nearly touch read as one line), "Day N" stays above
// its day's circle, and the claim caption keeps off the button's rims.
TEST_F(DailyRewardLayout, LabelsKeepApartInEveryLanguage)
{
    constexpr float kNeighbourGap = 8;  // points between the labels of two days
    constexpr float kButtonRim = 8;     // points of the claim button's rounded ends
    openMenus(kScreenMain);
    testsupport::inEveryLanguage([&](const LanguageRecord& language) {
        DailyRewardDialog* dialog = DailyRewardDialog::create(
            screen(kScreenMain), 0, DailyRewardDialog::kMainMenuPanelFrame);
        ASSERT_NE(dialog, nullptr);
        const std::vector<DayCell> cells = dayCells(dialog);
        ASSERT_EQ(cells.size(), static_cast<size_t>(DailyRewardDialog::kDayCount));
        for (size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(cells[i].day->getString() + " / " + cells[i].hint->getString());
            EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix,
                      cells[i].day->isUsingThaiFont());
            // The circle fills the cell's width: the label's foot is over the cell's top.
            EXPECT_GE(sceneBox(cells[i].day).getMinY(), sceneBox(cells[i].cell).getMaxY() - 1);
            EXPECT_LE(sceneBox(cells[i].hint).getMaxY(), sceneBox(cells[i].cell).getMinY() + 1);
            if (i + 1 < cells.size()) {
                EXPECT_GE(sceneBox(cells[i + 1].day).getMinX() - sceneBox(cells[i].day).getMaxX(),
                          kNeighbourGap);
                EXPECT_GE(sceneBox(cells[i + 1].hint).getMinX() - sceneBox(cells[i].hint).getMaxX(),
                          kNeighbourGap);
            }
        }
        // Day 5 gives two hints: where a noun takes a plural it must not read "+2 Hint".
        if (language.id == 0) {
            EXPECT_EQ(cells.front().hint->getString(), "Hints +1");
            EXPECT_EQ(cells.back().hint->getString(), "Hints +2");
        }
        ASSERT_NE(dialog->getButtonMenu(), nullptr);
        ASSERT_EQ(dialog->getButtonMenu()->getChildrenCount(), 1u);
        auto* claim = dynamic_cast<MenuButton*>(dialog->getButtonMenu()->getChildren().front());
        ASSERT_NE(claim, nullptr);
        ASSERT_NE(claim->getCaption(), nullptr);
        const Rect button = sceneBox(claim);
        const Rect caption = sceneBox(claim->getCaption());
        EXPECT_GE(caption.getMinX(), button.getMinX() + kButtonRim)
            << claim->getCaption()->getString();
        EXPECT_LE(caption.getMaxX(), button.getMaxX() - kButtonRim)
            << claim->getCaption()->getString();
        dialog->removeFromParent();
    });
}

}  // namespace
