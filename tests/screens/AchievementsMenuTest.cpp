#include "engine/scene/Label.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/PlayMode.h"
#include "game/data/Statistics.h"
#include "game/play/Achievements.h"
#include "game/screens/AchievementsMenu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/services/GCManager_ios.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/NavigationBar.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryDevice.h"
#include "tests/support/EveryLanguage.h"
#include "tests/support/TextInk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using namespace achievements;

namespace {

class AchievementsScreen : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        GCManager_ios::reset();
    }
    void TearDown() override
    {
        GCManager_ios::reset();
        MenuFixture::TearDown();
    }

    MainMenu* mainMenu() const { return dynamic_cast<MainMenu*>(screen(kScreenMain)); }

    AchievementsMenu* shownAchievements() const
    {
        for (Node* child : scene->getChildren()) {
            if (auto* menu = dynamic_cast<AchievementsMenu*>(child)) {
                return menu;
            }
        }
        return nullptr;
    }
};

}  // namespace

// Each row says what the saved state says: earned from the service's store or the config row
// (a store lost, say, by an older version), and the count towards it where the game keeps one,
// from the statistics counters and the puzzle records.
TEST_F(AchievementsScreen, RowsShowWhatIsEarnedAndHowFarTheCountsHaveCome)
{
    settleInstalledGame();
    AppGlobals* globals = AppGlobals::getInstance();
    Statistics* statistics = globals->statistics;
    ASSERT_NE(statistics, nullptr);
    for (unsigned pack : {0u, 3u}) {
        globals->setPuzzleRecord(0, pack, kPlayModeRelax, 9);
    }
    for (unsigned puzzle : {0u, 1u, 2u}) {
        globals->setPuzzleRecord(puzzle, kPackAdvanced, kPlayModeChallenge, 9);
    }
    GCManager_ios::getInstance()->saveAndReportAchievement(identifier(kFirstTime), 100, false);
    GCManager_ios::getInstance()->saveAndReportAchievement(identifier(kTriplePerfect), 100, false);
    globals->config->achievements[kPuzzleMaster] = 1;

    struct Case {
        Achievement achievement;
        bool earned;
        double value;
        double goal;
        const char* shown;  // the numbers beside the bar
    };
    const double everyPuzzleTwice = 2 * (4000 + 2000 + 1000 + 800 + 1000 + 60);
    const Case cases[] = {
        {kFirstTime, true, 0, 0, ""},
        {kPuzzleMaster, true, 0, 0, ""},
        {kTriplePerfect, true, 0, 3, "0 / 3"},
        {kFastThinking, false, 0, 0, ""},
        // The better of the two modes counts.
        {kNovice, false, 1500, 2000, "1500 / 2000"},
        {kSoEasy, false, 1500, 4000, "1500 / 4000"},
        {kApprentice, false, 0, 1000, "0 / 1000"},
        // Past the goal (a reset config row) the numbers stop at the goal.
        {kCollection, false, 2500, 2000, "2000 / 2000"},
        {kPerfectionist, false, 2500, 8000, "2500 / 8000"},
        {kConsistentSolver, false, 2, 4, "2 / 4"},
        {kScrapingBy, false, 0, 5, "0 / 5"},
        {kMoveTheWorld, false, 1234, 500000, "1234 / 500000"},
        {kGreatStart, false, 2, 6, "2 / 6"},
        {kOnARow, false, 3, 5, "3 / 5"},
        // Both beginner counters, and the recounted expert (relax) and advanced (challenge).
        {kParvoloAddicted, false, 1804, everyPuzzleTwice, "1804 / 17720"},
    };

    // The menus recount the solved counters from the records as they are built: the counts
    // are set after that.
    openMenus(kScreenMain);
    statistics->setValue(Statistics::packCounterName(kPackBeginner, kPlayModeRelax), 1500);
    statistics->setValue(Statistics::packCounterName(kPackBeginner, kPlayModeChallenge), 300);
    statistics->setValue(Statistics::kPuzzleMaster, 2500);
    statistics->setValue(Statistics::kTwoStarStreak, 2);
    statistics->setValue(Statistics::kMoves, 1234);
    mainMenu()->gameCenterButtonDidPress(nullptr);
    advance(0.5f);
    AchievementsMenu* screen = shownAchievements();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(mainMenu()->isActive()) << "the menu under the screen takes no input";
    EXPECT_EQ(0, missingFrames());

    const std::vector<AchievementsMenu::Row>& rows = screen->getRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(identifier(c.achievement));
        const auto row = std::find_if(
            rows.begin(), rows.end(),
            [&c](const AchievementsMenu::Row& r) { return r.achievement == c.achievement; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->earned, c.earned);
        EXPECT_EQ(row->progress.value, c.value);
        EXPECT_EQ(row->progress.goal, c.goal);
        if (c.goal > 0) {
            EXPECT_EQ(AchievementsMenu::progressText(row->progress), c.shown);
        }
    }
    auto* count = dynamic_cast<Label*>(
        screen->getNavigationBar()->getChildByTag(AchievementsMenu::kCountTag));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "3/21");

    // The rows on screen: a check mark on those earned, a bar on those counted and not yet
    // earned, and every title and description in the row.
    ArrowTableView* table = screen->getTableView();
    ASSERT_NE(table, nullptr);
    long first = 0;
    long last = 0;
    table->getVisibleCellRange(&first, &last);
    ASSERT_GE(last - first, 3);
    for (long i = first; i <= last; ++i) {
        const AchievementsMenu::Row& row = rows[static_cast<size_t>(i)];
        SCOPED_TRACE(identifier(row.achievement));
        Node* cell = table->cellAtIndex(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getChildByTag(AchievementsMenu::kCheckTag) != nullptr, row.earned);
        EXPECT_EQ(cell->getChildByTag(AchievementsMenu::kProgressTag) != nullptr,
                  !row.earned && row.progress.goal > 0);
        auto* title = dynamic_cast<Label*>(cell->getChildByTag(AchievementsMenu::kTitleTag));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), achievements::title(row.achievement));
        EXPECT_LE(title->getContentSize().width + title->getPositionX(),
                  AchievementsMenu::kRowWidth);
    }

    pressEscape();
    advance(0.5f);
    EXPECT_EQ(shownAchievements(), nullptr);
    EXPECT_TRUE(mainMenu()->isActive());
    EXPECT_FALSE(mainMenu()->isIgnoringNextBackKey());
}

// With every achievement earned, no row's check mark lies over any of the row's words: the
// description under the title reached the mark's corner, and a Vietnamese line lost the
// accents the mark covered. Every row, in every language, on a phone and a tablet.
TEST_F(AchievementsScreen, CheckMarkCoversNoWordOfItsRow)
{
    settleInstalledGame();
    AppGlobals* globals = AppGlobals::getInstance();
    for (int achievement = 0; achievement < kCount; ++achievement) {
        globals->config->achievements[achievement] = 1;
    }
    openMenus(kScreenMain);
    testsupport::onEveryDevice([&](bool) {
        testsupport::inEveryLanguage([&](const LanguageRecord&) {
            mainMenu()->gameCenterButtonDidPress(nullptr);
            advance(0.5f);
            AchievementsMenu* screen = shownAchievements();
            ASSERT_NE(screen, nullptr);
            ArrowTableView* table = screen->getTableView();
            ASSERT_NE(table, nullptr);
            const long rows = screen->numberOfCellsInTableView(table);
            ASSERT_EQ(rows, static_cast<long>(kCount));
            for (long i = 0; i < rows; ++i) {
                SCOPED_TRACE(identifier(screen->getRows()[static_cast<size_t>(i)].achievement));
                Node* cell = screen->tableCellAtIndex(table, i);
                ASSERT_NE(cell, nullptr);
                Node* check = cell->getChildByTag(AchievementsMenu::kCheckTag);
                ASSERT_NE(check, nullptr);
                const Rect mark = testsupport::worldBox(check);
                for (int tag : {AchievementsMenu::kTitleTag, AchievementsMenu::kDescriptionTag}) {
                    auto* words = dynamic_cast<Label*>(cell->getChildByTag(tag));
                    ASSERT_NE(words, nullptr);
                    const Rect ink = testsupport::inkBox(words);
                    EXPECT_GT(ink.size.width, 0.0f) << words->getString();
                    EXPECT_FALSE(testsupport::overlaps(ink, mark))
                        << "\"" << words->getString() << "\" (" << ink.getMinX() << ", "
                        << ink.getMinY() << ") - (" << ink.getMaxX() << ", " << ink.getMaxY()
                        << ") under the check mark (" << mark.getMinX() << ", " << mark.getMinY()
                        << ") - (" << mark.getMaxX() << ", " << mark.getMaxY() << ")";
                }
            }
            pressEscape();
            advance(0.5f);
            ASSERT_EQ(shownAchievements(), nullptr);
        });
    });
}
