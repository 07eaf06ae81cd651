/*
 * Tests how the pack list, the sub-pack list and the puzzle list order their rows, route the
 * player between them and place what each row draws. Pure functions such as the row-to-pack order
 * and the page of a row are tested on their own. The fixture tests open screens through the menu
 * support helpers, set records through AppGlobals and then read table ranges, offsets and node
 * boxes. Thumbnail tests follow each sheet through the texture cache by its reference count and
 * file path, and the sheet-return test compares whole drawn frames read back from GL.
 */
#include "engine/foundation/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SubPack.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/PuzzleMenu.h"
#include "game/screens/PuzzlePackMenu.h"
#include "game/screens/PuzzleSubpackMenu.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/PVPageViewIndicator.h"
#include "game/ui/PVTableView.h"
#include "tests/screens/MenuTestSupport.h"
#include "tests/support/EveryDevice.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <vector>

using namespace engine;
using namespace engine::extension;

namespace {

TEST(PackList, RowsShowStarterBeginnerOriginalThenTheRest)
{
    // The order the list must show, row by row; it is not the order of the pack constants.
    const int expected[] = {kPackStarter,      kPackBeginner, kPackOriginal,
                            kPackIntermediate, kPackAdvanced, kPackExpert};
    for (int row = 0; row < PuzzlePackMenu::kPackCount; ++row) {
        EXPECT_EQ(expected[row], PuzzlePackMenu::packForRow(row)) << "row " << row;
    }
}

// Each case below agrees with (row + 1) / pageSize: row 99 of 100 gives 100 / 100 = 1, row 598 of
// 600 gives 599 / 600 = 0, and row -1 gives 0 / 100 = 0.
TEST(PuzzleListPages, PageOfTheFirstVisibleRow)
{
    struct Case {
        long row;
        long pageSize;
        long page;
    };
    // A page's last row, seen at the top just above the page below it after a jump, already
    // counts as that lower page.
    const Case cases[] = {{0, 100, 0},   {98, 100, 0},  {99, 100, 1}, {100, 100, 1},
                          {199, 100, 2}, {598, 600, 0}, {599, 600, 1}, {-1, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.page, PuzzleMenu::pageOfRow(c.row, c.pageSize)) << "row " << c.row;
    }
}

class PuzzleList : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so these globals are set on top of it, before any screen is
        // opened.
        MenuFixture::SetUp();
        AppGlobals* globals = AppGlobals::getInstance();
        // The saved version is made equal to the running one, and the policy preference is set to
        // 1, so that no screen opened later starts from a mismatched version or an unaccepted
        // policy.
        globals->savedVersion = globals->getVersionNumber();
        globals->config->setPreference("config_accept_policy", 1);
        // The same origin value the navigation tests set before opening lists directly.
        globals->tutorialOrigin = 2;
    }

    // A regular pack with several sub-packs (the first found), or -1.
    static int packWithSubPacks(bool several)
    {
        AppGlobals* globals = AppGlobals::getInstance();
        for (int pack = 0; pack < 6; ++pack) {
            // With several true this finds the first pack with two or more sub-packs; with several
            // false, the first with zero or one.
            if ((globals->getSubPackCount(pack) >= 2) == several) {
                return pack;
            }
        }
        // No pack among the first six matches; callers skip or fail on -1.
        return -1;
    }

    // Touches the pack's row of the pack list in relax mode, as a player does.
    void openPackFromPackList(int pack)
    {
        // Set before the pack list opens, so the list and whatever it leads to are built for relax
        // play.
        AppGlobals::getInstance()->menuPlayMode = kPlayModeRelax;
        openMenus(kScreenPackList);
        auto* packs = dynamic_cast<PuzzlePackMenu*>(screen(kScreenPackList));
        ASSERT_NE(packs, nullptr);
        int row = 0;
        // Walks rows until packForRow gives this pack; the pack has to be one of the listed rows,
        // as the loop has no other stop.
        while (PuzzlePackMenu::packForRow(row) != pack) {
            ++row;
        }
        TableViewCell* cell = packs->getTableView()->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        // Calls the table's touch handler directly with the built cell, the same path a real tap
        // on the row takes.
        packs->tableCellTouched(packs->getTableView(), cell);
        // Half a second lets the screen change finish its slide before callers read the shown
        // screen.
        advance(0.5f);
    }

    PuzzleMenu* openList(int pack, int subPack, int mode)
    {
        AppGlobals::getInstance()->menuPlayMode = mode;
        // The selection is made on the class, before the list opens, so the list is built for this
        // pack and sub-pack.
        PuzzleMenu::selectSubPack(pack, subPack);
        openMenus(kScreenPuzzleList);
        // Null when the shown screen is not a PuzzleMenu; callers assert on it.
        return dynamic_cast<PuzzleMenu*>(screen(kScreenPuzzleList));
    }
};

TEST_F(PuzzleList, SinglePackSkipsSubPackListBothWays)
{
    const int pack = packWithSubPacks(false);
    if (pack < 0) {
        // The test needs a pack with at most one sub-pack and cannot run without one.
        GTEST_SKIP() << "every pack of the bundle has several sub-packs";
    }
    openPackFromPackList(pack);
    ASSERT_EQ(kScreenPuzzleList, shownScreen());
    // Arriving on the puzzle list straight from the pack list still records the touched pack as
    // selected.
    EXPECT_EQ(pack, PuzzleMenu::getSelectedPack());
    pressEscape();
    advance(0.5f);
    // Escape skips the sub-pack list on the way back as well, returning to the pack list.
    EXPECT_EQ(kScreenPackList, shownScreen());
}

TEST_F(PuzzleList, SeveralSubPacksGoThroughSubPackList)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    // Opened directly at sub-pack 1, so the sub-pack list was never shown before escape is
    // pressed.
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
    // Forty puzzles leave room beyond the twelve solved ones.
    ASSERT_GE(subPack->getPuzzleCount(), 40);
    const int first = subPack->getFirst();
    for (int i = 0; i < 12; ++i) {
        // Marks puzzles 0 to 11 of the first sub-pack solved in relax mode; the move count only
        // has to be a record.
        globals->setPuzzleRecord(first + i, pack, kPlayModeRelax, 30);
    }
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    ASSERT_NE(list, nullptr);
    // With indices 0 to 11 solved, the expected scroll target is index 11.
    EXPECT_EQ(11, list->unPlayedPuzzleIdx());

    // In challenge mode a solved puzzle below three stars is the target once all are solved.
    for (int i = 0; i < subPack->getPuzzleCount(); ++i) {
        const int minimum = globals->getMinimumMoves(first + i, pack, false);
        // Every puzzle gets a record at its minimum moves except index 7, which is 20 moves over
        // it.
        globals->setPuzzleRecord(first + i, pack, kPlayModeChallenge, i == 7 ? minimum + 20 : minimum);
    }
    list = openList(pack, 0, kPlayModeChallenge);
    // Index 7 is the target although all puzzles are solved, because its record is the only one
    // above the minimum.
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
    // The target is pulled back by a page's worth of rows, e.g. with 100 puzzles and 10 rows a
    // page it is 90, so a full page still fills the view.
    EXPECT_EQ(subPack->getPuzzleCount() - rows, list->unPlayedPuzzleIdx());
    // The last row is in view, the first is not.
    PVTableView* table = list->getTableView();
    long firstVisible = 0;
    long lastVisible = 0;
    table->getVisibleCellRange(&firstVisible, &lastVisible);
    // A first visible row above 0 shows the list did not stay at its top.
    EXPECT_GT(firstVisible, 0);
}

// A tap on a page dot lights that dot and shows its page, whatever the window's height (the
// jump's first row can land a hair below the top, leaving the row above it in view).
TEST_F(PuzzleList, TappedPageDotStaysLit)
{
    AppGlobals* globals = AppGlobals::getInstance();
    int pack = -1;
    // Picks the first pack whose first sub-pack holds more than two pages of puzzles; the loop
    // stops once one is found.
    for (int p = 0; p < 6 && pack < 0; ++p) {
        if (globals->getSubPackCount(p) >= 1 &&
            globals->getPack(p)->getSubPack(0)->getPuzzleCount() > 2 * PuzzleMenu::kSubPackPageSize) {
            pack = p;
        }
    }
    ASSERT_GE(pack, 0) << "no sub-pack of three pages in the bundle";
    for (float height : {480.0f, 500.0f, 520.0f, 540.0f, 568.0f, 600.0f, 640.0f, 693.0f}) {
        SCOPED_TRACE(height);
        // Each height is a fresh window before the list is opened, so the list is laid out for
        // that height.
        resizeWindow(320, height);
        PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
        ASSERT_NE(list, nullptr);
        PVPageViewIndicator* dots = list->getPageIndicator();
        // The chosen sub-pack must fill exactly three pages for the dot indices 0 to 2 used below.
        ASSERT_EQ(3, dots->getIndexNodes().size());
        // Jumps both ways, to each page twice, so a dot is tapped from pages above and below it.
        for (int page : {2, 1, 0, 2, 0, 1}) {
            SCOPED_TRACE(page);
            Node* dot = dots->getIndexNodes().at(page);
            // Taps the dot's centre, taken from its content size and converted to world space.
            tap(dot->convertToWorldSpace(Vec2(dot->getContentSize()) / 2));
            EXPECT_EQ(page, dots->getCurrentIndex());
            // The lit marker has moved onto the tapped dot's position, not only the index changed.
            EXPECT_TRUE(dot->getPosition().equals(dots->getCurrentIndexNode()->getPosition()));
            long first = 0;
            long last = 0;
            list->getTableView()->getVisibleCellRange(&first, &last);
            // The page's first row, page times the page size, lies within the visible range, so
            // the jump shows that page.
            EXPECT_LE(first, page * PuzzleMenu::kSubPackPageSize);
            EXPECT_GE(last, page * PuzzleMenu::kSubPackPageSize);
        }
    }
}

// A solved row's check mark and stars lie whole inside the window and inside their row, apart
// from each other, on a phone, a tablet (a wider window) and a taller phone.
TEST_F(PuzzleList, SolvedMarksStayWholeAndApart)
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int pack = kPackStarter;
    const int first = globals->getPack(pack)->getSubPack(0)->getFirst();
    // Three, two and one stars.
    const int extra[] = {0, 3, 40};
    for (int i = 0; i < 3; ++i) {
        const int minimum = globals->getMinimumMoves(first + i, pack, false);
        globals->setPuzzleRecord(first + i, pack, kPlayModeChallenge, minimum + extra[i]);
        // The same records go into both modes so each list has the same three solved rows.
        globals->setPuzzleRecord(first + i, pack, kPlayModeRelax, minimum + extra[i]);
    }
    const struct {
        float width;
        float height;
    } windows[] = {{320, 480}, {360, 480}, {320, 568}};
    testsupport::onEveryDevice([&](bool) {
        for (const auto& window : windows) {
            SCOPED_TRACE(window.width);
            SCOPED_TRACE(window.height);
            resizeWindow(window.width, window.height);
            for (int mode : {kPlayModeChallenge, kPlayModeRelax}) {
                SCOPED_TRACE(mode);
                PuzzleMenu* list = openList(pack, 0, mode);
                ASSERT_NE(list, nullptr);
                PVTableView* table = list->getTableView();
                // Brings row 0 to the top so the three rows checked are built and in view.
                list->scrollToRow(0);
                for (int row = 0; row < 3; ++row) {
                    SCOPED_TRACE(row);
                    TableViewCell* cell = table->cellAtIndex(row);
                    ASSERT_NE(cell, nullptr);
                    const Size size = list->tableCellSizeForIndex(table, row);
                    const Vec2 a = cell->convertToWorldSpace(Vec2());
                    const Vec2 b = cell->convertToWorldSpace(Vec2(size));
                    // The row's box in world space, from its local origin to the far corner of the
                    // size the list gives for that row.
                    const Rect rowBox(a, Size(b.x - a.x, b.y - a.y));
                    Node* check = cell->getChildByTag(PuzzleMenu::kCheckMarkTag);
                    ASSERT_NE(check, nullptr);
                    std::vector<Rect> marks = {menutest::sceneBox(check)};
                    Node* stars = cell->getChildByTag(PuzzleMenu::kStarsTag);
                    // Only the challenge list draws stars; relax rows must have a check mark and
                    // no stars.
                    if (mode == kPlayModeChallenge) {
                        ASSERT_NE(stars, nullptr);
                        marks.push_back(menutest::sceneBox(stars));
                        // The check mark and the stars must not overlap; the message prints their
                        // vertical extents.
                        EXPECT_FALSE(marks[0].intersectsRect(marks[1]))
                            << "check " << marks[0].origin.y << "+" << marks[0].size.height
                            << " stars " << marks[1].origin.y << "+" << marks[1].size.height;
                    } else {
                        EXPECT_EQ(stars, nullptr);
                    }
                    // Each mark stays inside the window across and inside its own row up and down.
                    for (const Rect& mark : marks) {
                        EXPECT_GE(mark.getMinX(), 0.0f);
                        EXPECT_LE(mark.getMaxX(), window.width);
                        EXPECT_GE(mark.getMinY(), rowBox.getMinY());
                        EXPECT_LE(mark.getMaxY(), rowBox.getMaxY());
                    }
                }
            }
        }
    });
}

TEST_F(PuzzleList, PageJumpStaysInsideTheList)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
    PVTableView* table = list->getTableView();
    const float view = table->getViewSize().height;
    const float content = table->getContentSize().height;
    // Covers a first page, a middle one, a negative page and one far past the end.
    for (int64_t page : {int64_t(0), int64_t(3), int64_t(-2), int64_t(1000)}) {
        SCOPED_TRACE(page);
        list->jumpToPage(page);
        const float y = table->getContentOffset().y;
        EXPECT_LE(y, 0.0f);
        // Offsets run from view minus content up to 0; when the content is shorter than the view,
        // the lower bound is 0 too, so the offset must be exactly 0.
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
    // The sheet name comes from pack times 100, e.g. pack 2 gives thumb0200.png.
    std::snprintf(name, sizeof name, "thumb%04d.png", pack * 100);
    // addImage on a cached name returns the cached texture, so equality shows the list uses the
    // cache's own sheet.
    EXPECT_EQ(texture, Director::getInstance()->getTextureCache()->addImage(name));
    // Emptying the cache leaves the sheet alive for the rows still shown.
    const unsigned held = texture->getReferenceCount();
    Director::getInstance()->getTextureCache()->removeAllTextures();
    // Emptying the cache drops exactly its own reference, and at least one other holder keeps the
    // texture alive.
    EXPECT_EQ(held - 1, texture->getReferenceCount());
    EXPECT_GE(texture->getReferenceCount(), 1u);

    Sprite* thumbnail = list->createThumbnail(pack, 23);
    ASSERT_NE(thumbnail, nullptr);
    // Puzzle 23 sits in column 3 of line 2.
    EXPECT_FLOAT_EQ(3 * 44, thumbnail->getTextureRect().origin.x);
    // 44 is the cell edge in texture-rect units at this content scale.
    EXPECT_FLOAT_EQ(2 * 44, thumbnail->getTextureRect().origin.y);
}

// One thumbnail sheet serves every art folder, and a tablet may show the phone's art when its
// GPU cannot hold its own: a thumbnail is one 88-pixel cell of its sheet at whatever scale the
// art has, and a row shows it at the same size in points either way.
TEST_F(PuzzleList, ThumbnailIsOneCellOfItsSheetAtEveryArtScale)
{
    const int pack = packWithSubPacks(true);
    ASSERT_GE(pack, 0);
    Director* director = Director::getInstance();
    // The director's scale is shared by every later test, so it is saved and restored after both
    // scales have run.
    const float savedScale = director->getContentScaleFactor();
    testsupport::onEveryDevice([&](bool) {
        std::vector<float> shownWidths;
        for (float scale : {4.0f, 2.0f}) {
            SCOPED_TRACE(scale);
            director->setContentScaleFactor(scale);
            PuzzleMenu* list = openList(pack, 0, kPlayModeRelax);
            ASSERT_NE(list, nullptr);
            Sprite* thumbnail = list->createThumbnail(pack, 23);
            ASSERT_NE(thumbnail, nullptr);
            // Puzzle 23 sits in column 3 of line 2.
            const Rect cell = thumbnail->getTextureRect();
            // The rect is in points, so multiplying by the scale gives pixels: at scale 4, origin
            // x must be 66 points, i.e. 264 pixels, three 88-pixel cells in.
            EXPECT_FLOAT_EQ(3 * 88, cell.origin.x * scale);
            EXPECT_FLOAT_EQ(2 * 88, cell.origin.y * scale);
            EXPECT_FLOAT_EQ(88, cell.size.width * scale);
            EXPECT_FLOAT_EQ(88, cell.size.height * scale);
            TableViewCell* row = list->getTableView()->cellAtIndex(0);
            ASSERT_NE(row, nullptr);
            Node* shown = row->getChildByTag(PuzzleMenu::kThumbnailTag);
            ASSERT_NE(shown, nullptr);
            shownWidths.push_back(shown->getBoundingBox().size.width);
        }
        ASSERT_EQ(2u, shownWidths.size());
        // Row 0 shows its thumbnail at the same point width at scale 4 and at scale 2.
        EXPECT_FLOAT_EQ(shownWidths[0], shownWidths[1]);
    });
    director->setContentScaleFactor(savedScale);
}

// Every pixel of the 320 x 480 frame just drawn.
std::vector<unsigned char> drawnFrame()
{
    std::vector<unsigned char> rgba(320 * 480 * 4);
    // Reads from the bottom-left corner of the current framebuffer, with a size fixed at 320 by
    // 480 whatever the window is.
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Lists left behind give their thumbnail sheets back, all but the few kept for a quick return;
// a list opened again loads its sheet anew and looks exactly as it did, and no sheet still
// shown is taken from under its rows.
TEST_F(PuzzleList, SheetsOfListsLeftAreGivenBackAndLoadAgainOnReturn)
{
    AppGlobals* globals = AppGlobals::getInstance();
    // Opening two lists more than the number kept is enough for the first list's sheet to be given
    // back.
    const int lists = static_cast<int>(PuzzleMenu::kKeptThumbnailSheets) + 2;
    int pack = -1;
    for (int p = 0; p < 6 && pack < 0; ++p) {
        // Keeps the first pack with enough sub-packs; the loop condition stops once pack is no
        // longer -1.
        pack = globals->getSubPackCount(p) >= lists ? p : -1;
    }
    ASSERT_GE(pack, 0) << "no pack with enough sub-packs";
    TextureCache* cache = director->getTextureCache();
    openPackFromPackList(pack);
    ASSERT_EQ(kScreenSubPackList, shownScreen());
    auto* subPacks = dynamic_cast<PuzzleSubpackMenu*>(screen(kScreenSubPackList));
    ASSERT_NE(subPacks, nullptr);
    std::vector<long> rows;
    for (TableViewCell* cell : subPacks->getTableView()->getUsedCells()) {
        rows.push_back(cell->getIdx());
    }
    // Rows are sorted so the first few opened are always the same ones, whatever order the table
    // keeps its used cells in.
    std::sort(rows.begin(), rows.end());
    ASSERT_GE(rows.size(), static_cast<size_t>(lists));
    // Into a sub-pack's list from the sub-pack list, as a player goes.
    auto openSubPack = [&](long row) {
        if (shownScreen() == kScreenPuzzleList) {
            // Returns to the sub-pack list first when a puzzle list is shown, as a player goes
            // back before picking the next sub-pack.
            pressEscape();
            advance(0.5f);
        }
        ASSERT_EQ(kScreenSubPackList, shownScreen());
        TableViewCell* cell = subPacks->getTableView()->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        subPacks->tableCellTouched(subPacks->getTableView(), cell);
        advance(0.5f);
        ASSERT_EQ(kScreenPuzzleList, shownScreen());
    };
    openSubPack(rows[0]);
    // The test keeps using this pointer after each new sub-pack opens, relying on one puzzle-list
    // screen serving every sub-pack.
    auto* list = dynamic_cast<PuzzleMenu*>(screen(kScreenPuzzleList));
    ASSERT_NE(list, nullptr);
    const std::string firstSheet = cache->getTextureFilePath(list->getThumbnailTexture());
    ASSERT_FALSE(firstSheet.empty());
    // The first list's look, captured before any other sheet is loaded, for the byte-for-byte
    // comparison on return.
    const std::vector<unsigned char> firstLook = drawnFrame();

    for (int k = 1; k < lists; ++k) {
        openSubPack(rows[k]);
        // Every thumbnail shown still has its sheet.
        for (TableViewCell* cell : list->getTableView()->getUsedCells()) {
            auto* thumbnail = dynamic_cast<Sprite*>(cell->getChildByTag(PuzzleMenu::kThumbnailTag));
            ASSERT_NE(thumbnail, nullptr);
            // A thumbnail's texture with no file path in the cache has been taken from under its
            // row.
            EXPECT_FALSE(cache->getTextureFilePath(thumbnail->getTexture()).empty());
        }
    }
    // The first list's sheet has left the cache, e.g. with three sheets kept, after four later
    // lists.
    EXPECT_EQ(nullptr, cache->getTextureForKey(firstSheet));
    EXPECT_EQ(PuzzleMenu::kKeptThumbnailSheets, list->getKeptThumbnailSheetCount());

    openSubPack(rows[0]);
    EXPECT_NE(nullptr, cache->getTextureForKey(firstSheet));
    // The reloaded sheet draws the same frame, pixel for pixel, as before it was given back.
    EXPECT_TRUE(firstLook == drawnFrame()) << "the list looks different on its return";
}

// The fixed-block list's title is in the player's language.
TEST_F(PuzzleList, FixedBlockTitleSpeaksThePlayersLanguage)
{
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->getDailyPuzzleCount() == 0) {
        GTEST_SKIP() << "no fixed-block puzzles in the bundle";
    }
    // Language 8 as the name here gives it; the expected title is read from the tables in that
    // language.
    const int japanese = 8;
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    texts->setLanguage(japanese);
    const std::string expected = texts->getString("pack_name_dailypuzzle", "");
    // An empty entry would make the comparison prove nothing, so the test stops there.
    ASSERT_FALSE(expected.empty());
    globals->menuPlayMode = kPlayModeDaily;
    openMenus(kScreenFixedBlockList);
    auto* list = dynamic_cast<PuzzleMenu*>(screen(kScreenFixedBlockList));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getNavigationBar(), nullptr);
    EXPECT_EQ(expected, list->getNavigationBar()->getTitleLabel()->getString());
    // Restores the language for later tests.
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
    // The list's puzzle count is the whole fixed-block set, not one sub-pack.
    EXPECT_EQ(globals->getDailyPuzzleCount(), PuzzleMenu::getPuzzleCount());
    TableViewCell* cell = list->getTableView()->cellAtIndex(0);
    // Row 0 may not be built if the list opened scrolled away from it.
    if (cell == nullptr) {
        list->jumpToPage(0);
        // View height minus content height is the lower end of the offset range the page-jump test
        // allows; here it brings row 0 into view before looking again.
        list->getTableView()->setContentOffset(
            Vec2(0, list->getTableView()->getViewSize().height -
                        list->getTableView()->getContentSize().height));
        cell = list->getTableView()->cellAtIndex(0);
    }
    ASSERT_NE(cell, nullptr);
    list->tableCellTouched(list->getTableView(), cell);
    // Touching row 0 selects puzzle 0 and switches the current mode to fixed-block play.
    EXPECT_EQ(0, globals->getCurrentProfile()->getPuzzle());
    EXPECT_EQ(kPlayModeDaily, globals->getCurrentMode());
}

}  // namespace
