#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/TableViewCell.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/play/Pack.h"
#include "game/play/PlayMode.h"
#include "game/play/PlayerProfile.h"
#include "game/play/SubPack.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/PuzzleMenu.h"
#include "game/screens/PuzzlePackMenu.h"
#include "game/screens/PuzzleSubpackMenu.h"
#include "game/ui/LocalizeManager.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/PVTableView.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::extension;

namespace {

TEST(PackList, RowsShowStarterBeginnerOriginalThenTheRest)
{
    const int expected[] = {kPackStarter,      kPackBeginner, kPackOriginal,
                            kPackIntermediate, kPackAdvanced, kPackExpert};
    for (int row = 0; row < PuzzlePackMenu::kPackCount; ++row) {
        EXPECT_EQ(expected[row], PuzzlePackMenu::packForRow(row)) << "row " << row;
    }
}

TEST(PuzzleListPages, PageOfTheFirstVisibleRow)
{
    struct Case {
        long row;
        long pageSize;
        long page;
    };
    // The row at a page's last index still belongs to that page.
    const Case cases[] = {{0, 100, 0},   {98, 100, 0},  {99, 100, 0}, {100, 100, 1},
                          {199, 100, 1}, {599, 600, 0}, {600, 600, 1}, {-1, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.page, PuzzleMenu::pageOfRow(c.row, c.pageSize)) << "row " << c.row;
    }
}

class PuzzleList : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        AppGlobals* globals = AppGlobals::getInstance();
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
        globals->tutorialOrigin = 2;
    }

    // A regular pack with several sub-packs (the first found), or -1.
    static int packWithSubPacks(bool several)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        for (int pack = 0; pack < 6; ++pack) {
            if ((globals->getSubPackCount(pack) >= 2) == several) {
                return pack;
            }
        }
        return -1;
    }

    PuzzleMenu* openList(int pack, int subPack, int mode)
    {
        AppGlobals::getInstance()->menuPlayMode = mode;
        PuzzleMenu::selectSubPack(pack, subPack);
        openMenus(kScreenPuzzleList);
        return dynamic_cast<PuzzleMenu*>(screen(kScreenPuzzleList));
    }
};

TEST_F(PuzzleList, SinglePackSkipsSubPackListBothWays)
{
    const int pack = packWithSubPacks(false);
    if (pack < 0) {
        GTEST_SKIP() << "every pack of the bundle has several sub-packs";
    }
    AppGlobals::getInstance()->menuPlayMode = kPlayModeRelax;
    openMenus(kScreenPackList);
    auto* packs = dynamic_cast<PuzzlePackMenu*>(screen(kScreenPackList));
    ASSERT_NE(packs, nullptr);
    int row = 0;
    while (PuzzlePackMenu::packForRow(row) != pack) {
        ++row;
    }
    TableViewCell* cell = packs->getTableView()->cellAtIndex(row);
    ASSERT_NE(cell, nullptr);
    packs->tableCellTouched(packs->getTableView(), cell);
    advance(0.5f);
    ASSERT_EQ(kScreenPuzzleList, shownScreen());
    EXPECT_EQ(pack, PuzzleMenu::getSelectedPack());
    pressEscape();
    advance(0.5f);
    EXPECT_EQ(kScreenPackList, shownScreen());
}

TEST_F(PuzzleList, SeveralSubPacksGoThroughSubPackList)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    openList(pack, 1, kPlayModeRelax);
    pressEscape();
    advance(0.5f);
    EXPECT_EQ(kScreenSubPackList, shownScreen());
    EXPECT_EQ(0, missingFrames());
}

TEST_F(PuzzleList, ScrollTargetFollowsTheSolvedRun)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    AppGlobals* globals = AppGlobals::getInstance();
    SubPack* subPack = globals->getPack(pack)->getSubPack(0);
    ASSERT_GE(subPack->getPuzzleCount(), 40);
    const int first = subPack->getFirst();
    for (int i = 0; i < 12; ++i) {
        globals->setPuzzleRecord(first + i, pack, kPlayModeRelax, 30);
    }
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(11, list->unPlayedPuzzleIdx());

    // In challenge mode a solved puzzle below three stars is the target once all are solved.
    for (int i = 0; i < subPack->getPuzzleCount(); ++i) {
        const int minimum = globals->getMinimumMoves(first + i, pack, false);
        globals->setPuzzleRecord(first + i, pack, kPlayModeChallenge, i == 7 ? minimum + 20 : minimum);
    }
    list = openList(pack, 0, kPlayModeChallenge);
    EXPECT_EQ(7, list->unPlayedPuzzleIdx());
}

TEST_F(PuzzleList, EverythingSolvedStopsAWholePageBeforeTheEnd)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    AppGlobals* globals = AppGlobals::getInstance();
    SubPack* subPack = globals->getPack(pack)->getSubPack(0);
    for (int i = 0; i < subPack->getPuzzleCount(); ++i) {
        globals->setPuzzleRecord(subPack->getFirst() + i, pack, kPlayModeRelax, 40);
    }
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    const int rows = static_cast<int>(list->getRowsPerPage());
    EXPECT_EQ(subPack->getPuzzleCount() - rows, list->unPlayedPuzzleIdx());
    // The last row is in view, the first is not.
    PVTableView* table = list->getTableView();
    long firstVisible = 0;
    long lastVisible = 0;
    table->getVisibleCellRange(&firstVisible, &lastVisible);
    EXPECT_GT(firstVisible, 0);
}

TEST_F(PuzzleList, PageJumpStaysInsideTheList)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    PVTableView* table = list->getTableView();
    const float view = table->getViewSize().height;
    const float content = table->getContentSize().height;
    for (int64_t page : {int64_t(0), int64_t(3), int64_t(-2), int64_t(1000)}) {
        SCOPED_TRACE(page);
        list->jumpToPage(page);
        const float y = table->getContentOffset().y;
        EXPECT_LE(y, 0.0f);
        EXPECT_GE(y, std::min(0.0f, view - content));
    }
}

TEST_F(PuzzleList, ThumbnailSheetIsKeptWhileTheListShowsIt)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    Texture2D* texture = list->getThumbnailTexture();
    ASSERT_NE(texture, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "thumb%04d.png", pack * 100);
    EXPECT_EQ(texture, Director::getInstance()->getTextureCache()->addImage(name));
    // Emptying the cache leaves the sheet alive for the rows still shown.
    const unsigned held = texture->getReferenceCount();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    EXPECT_EQ(held - 1, texture->getReferenceCount());
    EXPECT_GE(texture->getReferenceCount(), 1u);

    Sprite* thumbnail = list->createThumbnail(pack, 23);
    ASSERT_NE(thumbnail, nullptr);
    // Puzzle 23 sits in column 3 of line 2.
    EXPECT_FLOAT_EQ(3 * 44, thumbnail->getTextureRect().origin.x);
    EXPECT_FLOAT_EQ(2 * 44, thumbnail->getTextureRect().origin.y);
}

// The fixed-block list's title is in the player's language.
TEST_F(PuzzleList, FixedBlockTitleSpeaksThePlayersLanguage)
{
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->getDailyPuzzleCount() == 0) {
        GTEST_SKIP() << "no fixed-block puzzles in the bundle";
    }
    const int japanese = 8;
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    texts->setLanguage(japanese);
    const std::string expected = texts->getString("pack_name_dailypuzzle", "");
    ASSERT_FALSE(expected.empty());
    globals->menuPlayMode = kPlayModeDaily;
    openMenus(kScreenFixedBlockList);
    auto* list = dynamic_cast<PuzzleMenu*>(screen(kScreenFixedBlockList));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getNavigationBar(), nullptr);
    EXPECT_EQ(expected, list->getNavigationBar()->getTitleLabel()->getString());
    texts->setLanguage(previous);
}

TEST_F(PuzzleList, FixedBlockRowsCountFromZero)
{
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->getDailyPuzzleCount() == 0) {
        GTEST_SKIP() << "no fixed-block puzzles in the bundle";
    }
    globals->menuPlayMode = kPlayModeDaily;
    openMenus(kScreenFixedBlockList);
    auto* list = dynamic_cast<PuzzleMenu*>(screen(kScreenFixedBlockList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(0, list->firstPuzzle());
    EXPECT_EQ(globals->getDailyPuzzleCount(), PuzzleMenu::getPuzzleCount());
    TableViewCell* cell = list->getTableView()->cellAtIndex(0);
    if (cell == nullptr) {
        list->jumpToPage(0);
        list->getTableView()->setContentOffset(
            Vec2(0, list->getTableView()->getViewSize().height -
                        list->getTableView()->getContentSize().height));
        cell = list->getTableView()->cellAtIndex(0);
    }
    ASSERT_NE(cell, nullptr);
    list->tableCellTouched(list->getTableView(), cell);
    EXPECT_EQ(0, globals->getCurrentProfile()->getPuzzle());
    EXPECT_EQ(kPlayModeDaily, globals->getCurrentMode());
}

}  // namespace
