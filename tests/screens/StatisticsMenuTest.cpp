/*
 * Checks the statistics screen in four ways. Its table rows must show the texts AppGlobals builds
 * from the puzzle records, and the reset button must clear records only after the alert is
 * answered Yes. Titles, row texts and the last-saved line must also fit their places in every
 * language, on phone and tablet sizes. Tests seed records or Statistics values, open the screen
 * through the menu fixture, and read labels out of table cells by the tags StatisticsMenu
 * publishes. Layout checks measure drawn lines by briefly changing a label's dimensions and
 * restoring them, and inkBox finds the pixels a title actually paints.
 */
#include "engine/scene/Menu.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/SecureConfig.h"
#include "game/data/Statistics.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/StatisticsMenu.h"
#include "game/ui/AlertView.h"
#include "game/ui/LocalizeLabel.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryDevice.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace engine;
using namespace engine::extension;

namespace {

using menutest::sceneBox;

class StatisticsScreen : public menutest::MenuFixture {
protected:
    // Reads a row's text label. Returns an empty string when the cell or label is missing, so a
    // missing row shows as a mismatch rather than a crash.
    std::string rowText(StatisticsMenu* menu, int row)
    {
        TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
        auto* label = cell != nullptr
                          ? dynamic_cast<Label*>(cell->getChildByTag(StatisticsMenu::kTextTag))
                          : nullptr;
        return label != nullptr ? label->getString() : "";
    }

    // Returns the first AlertView among parent's direct children, or null; an alert added deeper
    // in the tree is not found.
    AlertView* alertOf(Node* parent)
    {
        for (Node* child : parent->getChildren()) {
            if (auto* alert = dynamic_cast<AlertView*>(child)) {
                return alert;
            }
        }
        return nullptr;
    }
};

TEST_F(StatisticsScreen, RowsShowTheRecountedTexts)
{
    AppGlobals* globals = AppGlobals::getInstance();
    // One relax record in the beginner pack, so the screen's recount must make the relax solved
    // count 1.
    globals->setPuzzleRecord(0, kPackBeginner, kPlayModeRelax, 12);
    openMenus(kScreenStatistics);
    auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
    ASSERT_NE(menu, nullptr);
    for (int row = 0; row < StatisticsMenu::kRowCount; ++row) {
        SCOPED_TRACE(row);
        // Compared against getStatisticsText, so the test checks that the screen shows the
        // recounted text rather than any fixed wording.
        EXPECT_EQ(globals->getStatisticsText(row), rowText(menu, row));
    }
    EXPECT_EQ(1u, globals->getSolvedCount(kPlayModeRelax));
    EXPECT_EQ(0, missingFrames());
}

TEST_F(StatisticsScreen, ResetOnlyAfterYesAndTheRowsFollow)
{
    AppGlobals* globals = AppGlobals::getInstance();
    globals->setPuzzleRecord(0, kPackBeginner, kPlayModeRelax, 12);
    openMenus(kScreenStatistics);
    auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
    ASSERT_NE(menu, nullptr);
    // Row 1's text before the reset. It must be unchanged after a No and differ after a Yes.
    const std::string solved = rowText(menu, 1);

    menu->resetButtonDidPress(nullptr);
    AlertView* alert = alertOf(menu);
    ASSERT_NE(alert, nullptr);
    alert->onKeyBack();  // the back key answers No
    // 0.6 s of frames lets the alert's dismissal run before the record is read.
    advance(0.6f);
    EXPECT_EQ(12, globals->getPuzzleRecord(0, kPackBeginner, kPlayModeRelax));
    EXPECT_EQ(solved, rowText(menu, 1));

    menu->resetButtonDidPress(nullptr);
    alert = alertOf(menu);
    ASSERT_NE(alert, nullptr);
    // Result 0 makes dismiss answer Yes, which the cleared record below confirms.
    alert->setResult(0);
    alert->dismiss();
    advance(0.6f);
    EXPECT_EQ(0, globals->getPuzzleRecord(0, kPackBeginner, kPlayModeRelax));
    EXPECT_EQ(0u, globals->getSolvedCount(kPlayModeRelax));
    EXPECT_EQ(globals->getStatisticsText(1), rowText(menu, 1));
    EXPECT_NE(solved, rowText(menu, 1));
    // The screen must still be active after the reset, so the alert hands control back to it.
    EXPECT_TRUE(menu->isActive());
}

// The height a row's text takes at a system font size, wrapped as the label wraps it.
float linesHeight(LocalizeLabel* text, float systemSize)
{
    // A probe label with height 0 grows to fit its wrapped lines at the row's width.
    // kCallerSizeOffset is added back because systemSize is already a system size and create takes
    // a caller size. A failed create gives 0, which counts as fitting.
    LocalizeLabel* probe = LocalizeLabel::create(
        text->getString(), true, Size(text->getDimensions().width, 0),
        static_cast<int>(TextHAlignment::LEFT), static_cast<int>(TextVAlignment::CENTER),
        systemSize + LocalizeLabel::kCallerSizeOffset);
    return probe != nullptr ? probe->getContentSize().height : 0;
}

// Filled with the largest counts a player reaches, each row's text, in the language's own
// font, lies between the row's title and its foot (the separator line, where the row has one)
// and inside the row's width. It is drawn at 12 pt (10 on a tablet) wherever that fits between
// them, and otherwise only as much smaller as it must be: half a point larger would not fit.
TEST_F(StatisticsScreen, EveryLanguagesTextsFitTheirRowAsLargeAsTheyCan)
{
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    ASSERT_NE(statistics, nullptr);
    testsupport::onEveryDevice([&](bool tablet) {
        openMenus(kScreenStatistics);
        auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
        ASSERT_NE(menu, nullptr);
        // After the screen's own recount from the records, which would undo them.
        for (int pack = 0; pack < kRegularPackCount; ++pack) {
            // Every pack is counted as fully solved in both modes, giving the largest counts the
            // texts have to hold.
            const double all = globals->getPuzzleCount(static_cast<unsigned>(pack));
            statistics->setValue(globals->relaxCounterKeys[pack], all);
            statistics->setValue(globals->challengeCounterKeys[pack], all);
        }
        statistics->setValue(Statistics::kDailySolved, globals->getDailyPuzzleCount());
        // Large move and puzzle-master values make the numbers in those rows as wide as they get.
        statistics->setValue(Statistics::kMoves, 9999999);
        statistics->setValue(Statistics::kPuzzleMaster, 99999);
        // partSize is the system size for a caller size of 12 on a phone or 10 on a tablet, that
        // is 12 - kCallerSizeOffset on a phone.
        const float partSize = (tablet ? 10.0f : 12.0f) - LocalizeLabel::kCallerSizeOffset;
        testsupport::inEveryLanguage([&](const LanguageRecord& language) {
            // Reloads so the cells are rebuilt with the new language's texts and font.
            menu->getTableView()->reloadData();
            for (int row = 0; row < StatisticsMenu::kRowCount; ++row) {
                SCOPED_TRACE(row);
                TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
                ASSERT_NE(cell, nullptr);
                auto* title = dynamic_cast<Label*>(cell->getChildByTag(StatisticsMenu::kTitleTag));
                auto* text =
                    dynamic_cast<LocalizeLabel*>(cell->getChildByTag(StatisticsMenu::kTextTag));
                ASSERT_NE(title, nullptr);
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(language.suffix == LocalizeLabel::kThaiSuffix, text->isUsingThaiFont());
                auto* separator = cell->getChildByTag(StatisticsMenu::kSeparatorTag);
                // Every row but the last has a separator; the last row's foot is the cell's bottom
                // at 0.
                EXPECT_EQ(row < StatisticsMenu::kRowCount - 1, separator != nullptr);
                const float foot = separator != nullptr ? separator->getBoundingBox().getMaxY() : 0;
                const float ceiling = title->getBoundingBox().getMinY();
                // room is the height between the separator's top and the title's bottom: a title
                // bottom at 40 and a separator top at 4 leave 36.
                const float room = ceiling - foot;

                // The drawn lines: centred in the label's box, which hangs from its position.
                const Size box = text->getDimensions();
                const Rect frame = text->getBoundingBox();
                const float middle = frame.origin.y + frame.size.height / 2;
                // Height 0 makes the label report its wrapped lines' height, and 0 x 0 its
                // single-line width. The original box is set back afterwards, so the screen's
                // layout is left as built.
                text->setDimensions(box.width, 0);
                const float height = text->getContentSize().height;
                text->setDimensions(0, 0);
                const float widest = text->getContentSize().width;
                text->setDimensions(box.width, box.height);
                // The lines are centred on the box's middle, so half their height each way must
                // stay between foot and ceiling.
                EXPECT_LE(middle + height / 2, ceiling) << text->getString();
                EXPECT_GE(middle - height / 2, foot) << text->getString();
                // The unwrapped width, measured from the label's x, must fit within the table
                // view's width.
                EXPECT_LE(text->getPositionX() + widest, menu->getTableView()->getViewSize().width)
                    << text->getString();

                const float size = text->getSystemFontSize();
                // If the full size fits, the label must use it. Otherwise it must be smaller, and
                // half a point more must overflow. With room 36, a size whose lines are 35 high,
                // and 37 high half a point larger, passes.
                if (linesHeight(text, partSize) <= room) {
                    EXPECT_EQ(size, partSize) << text->getString();
                } else {
                    EXPECT_LT(size, partSize);
                    EXPECT_GT(linesHeight(text, size + 0.5f), room) << text->getString();
                }
                // Prints the chosen caller size for each device, language and row, so the test log
                // shows what each language got.
                std::printf("%s %s row %d: %.1f pt\n", tablet ? "tablet" : "phone",
                            language.suffix.c_str(), row, size + LocalizeLabel::kCallerSizeOffset);
            }
        });
    });
}

// Each row's title sits on the strip across the row's top: its letters stay within the
// strip, in every language's own face, on a phone and on a tablet.
TEST_F(StatisticsScreen, RowTitlesSitOnTheirStrip)
{
    constexpr float kSlack = 1.0f;  // points: the ink is found to whole pixels
    testsupport::onEveryDevice([&](bool) {
        openMenus(kScreenStatistics);
        auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
        ASSERT_NE(menu, nullptr);
        testsupport::inEveryLanguage([&](const LanguageRecord&) {
            menu->getTableView()->reloadData();
            for (int row = 0; row < StatisticsMenu::kRowCount; ++row) {
                TableViewCell* cell = menu->getTableView()->cellAtIndex(row);
                ASSERT_NE(cell, nullptr);
                auto* title = dynamic_cast<Label*>(cell->getChildByTag(StatisticsMenu::kTitleTag));
                Node* strip = cell->getChildByTag(StatisticsMenu::kLightBarTag);
                ASSERT_NE(title, nullptr);
                ASSERT_NE(strip, nullptr);
                // inkBox gives the title's painted pixels, not its layout box, so each face's real
                // ascenders and descenders are what get checked.
                const Rect letters = testsupport::inkBox(title);
                const Rect bar = testsupport::worldBox(strip);
                ASSERT_GT(letters.size.height, 0.0f) << row;
                // Only the vertical edges get kSlack; horizontally the letters must lie strictly
                // within the strip.
                EXPECT_GE(letters.getMinY(), bar.getMinY() - kSlack) << title->getString();
                EXPECT_LE(letters.getMaxY(), bar.getMaxY() + kSlack) << title->getString();
                EXPECT_GE(letters.getMinX(), bar.getMinX()) << title->getString();
                EXPECT_LE(letters.getMaxX(), bar.getMaxX()) << title->getString();
            }
        });
    });
}

// After a cloud save the screen shows its time at the bottom: on the window, clear of the
// reset button and of the last row's icon and text, in Latin and in the taller Thai face.
TEST_F(StatisticsScreen, LastSavedLineKeepsClearOfTheResetButton)
{
    Config* config = AppGlobals::getInstance()->config;
    ASSERT_NE(config->userDefaults, nullptr);
    // Storing a last cloud save time makes the screen show the last-saved line.
    config->userDefaults->setStringAt(Config::kLastCloudSaveTime, "2026-12-14 14:48:09");
    testsupport::inLanguagesWithSuffixes({"en", LocalizeLabel::kThaiSuffix}, [&](const LanguageRecord& language) {
        // Confirms that the helper switched the language before the screen is opened in it.
        ASSERT_TRUE(LocalizeManager::getInstance()->isCurrentSuffix(language.suffix));
        openMenus(kScreenStatistics);
        auto* menu = dynamic_cast<StatisticsMenu*>(screen(kScreenStatistics));
        ASSERT_NE(menu, nullptr);
        Node* line = menu->getChildByTag(StatisticsMenu::kLastSavedTag);
        ASSERT_NE(line, nullptr);
        const Rect text = sceneBox(line);
        ASSERT_NE(menu->getMainMenu(), nullptr);
        // The main menu must hold just one item, the reset button, so its single child is what the
        // line must keep clear of.
        ASSERT_EQ(menu->getMainMenu()->getChildrenCount(), 1u);
        EXPECT_FALSE(text.intersectsRect(sceneBox(menu->getMainMenu()->getChildren().front())));
        TableViewCell* last = menu->getTableView()->cellAtIndex(StatisticsMenu::kRowCount - 1);
        ASSERT_NE(last, nullptr);
        for (int tag : {StatisticsMenu::kIconTag, StatisticsMenu::kTextTag}) {
            Node* content = last->getChildByTag(tag);
            ASSERT_NE(content, nullptr);
            auto* label = dynamic_cast<Label*>(content);
            Rect box = sceneBox(content);
            if (label != nullptr) {
                // The row's text is centred in a taller box: only its lines count.
                const float lines = label->getContentSize().height;
                label->setDimensions(label->getDimensions().width, 0);
                const float drawn = label->getContentSize().height;
                // Restores the height read before, the label's laid-out box height.
                label->setDimensions(label->getDimensions().width, lines);
                // Shrinks the box to the drawn lines centred in it: a box 40 high with 24 of lines
                // keeps y from origin + 8 to origin + 32.
                box = Rect(box.origin.x, box.origin.y + (box.size.height - drawn) / 2,
                           box.size.width, drawn);
            }
            EXPECT_FALSE(text.intersectsRect(box)) << tag;
        }
        // The line's bottom must be at or above 0, the window's lower edge.
        EXPECT_GE(text.getMinY(), 0.0f);
    });
}

}  // namespace
