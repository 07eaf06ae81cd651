/*
 * Builds the pack-choice screen: a vertical table of pack rows under a navigation bar, with this
 * object as both its data source and its delegate. Row positions map to pack numbers through
 * packForRow, and the packlist helpers build and fill the cells. Touching a row stores the choice
 * in the static selection of PuzzleMenu or PuzzleSubpackMenu first, then slides to that screen, so
 * the next screen reads a choice already made. On entry the table reloads; with data sync on, a
 * guarded statistics load reloads it again when it answers.
 */
#include "game/screens/PuzzlePackMenu.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/StorageManager.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuNavigation.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PackListCell.h"
#include "game/screens/PuzzleMenu.h"
#include "game/screens/PuzzleSubpackMenu.h"
#include "game/ui/NavigationBar.h"

#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

constexpr const char* kButtonEvent = "Difficulty Select Button";
constexpr float kGapBelowBar = 20;  // points between the bar and the list
// The first three rows: starter, beginner, original; later rows count on from intermediate.
constexpr int kFirstRowPacks[] = {5, 0, 4};
// Rows from 3 on show pack row - 2: row 3 gives pack 1, row 5 gives pack 3, so with the first
// three rows all six packs 0 to 5 appear once.
constexpr int kLaterRowOffset = 2;
// The tutorial's end opened the pack list; back then goes to the puzzles-mode screen.
constexpr int kTutorialFromPuzzlesMode = 2;

}  // namespace

// Allocation failure or a failed init returns null; a menu that inits is autoreleased, so the
// caller must retain or attach it.
PuzzlePackMenu* PuzzlePackMenu::create()
{
    auto* menu = new (std::nothrow) PuzzlePackMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool PuzzlePackMenu::init()
{
    // The && short-circuits, so finishInit runs only on a layer whose base init succeeded.
    return Layer::init() && menuscreen::finishInit(this);
}

// Maps only the lower bound; row 6 would give pack 4 again, so callers such as tableCellTouched
// check the result against kPackCount.
int PuzzlePackMenu::packForRow(int row)
{
    if (row < 0) {
        return -1;
    }
    return row < 3 ? kFirstRowPacks[row] : row - kLaterRowOffset;
}

void PuzzlePackMenu::initMenus()
{
    // Guards against a second bar and table when initMenus runs again.
    if (!areMenusBuilt()) {
        addNavigationBar(
            LocalizeManager::getInstance()->getString(kMenuPuzzlePacks, "Puzzle Packs"),
            kMenuPuzzlePacks);
        const float w = menuscreen::winWidth();
        const float available =
            menuscreen::winHeight() - getNavigationBar()->getContentSize().height;
        cellSize_ = packlist::cellSize();
        // The view is tall enough for every pack row at once, which is why bouncing is turned off
        // below.
        const Size view(cellSize_.width, cellSize_.height * kPackCount);
        tableView_ = TableView::create(this, view);
        tableView_->setDelegate(this);
        tableView_->setBounceable(false);
        tableView_->setDirection(ScrollView::VERTICAL);
        // Centred across the window, with the table's top edge kGapBelowBar under the bar.
        // Example: height 1024, bar 88, so available is 936; six 100-point rows put y at 936 - 600
        // - 20 = 316, and the top at 916.
        tableView_->setPosition(
            Vec2((w - view.width) / 2, available - view.height - kGapBelowBar));
        tableView_->setVerticalFillOrder(TableView::TOP_DOWN);
        addChild(tableView_, 1);
    }
    // The base step runs on every call, including calls after the table is built.
    MenuLayer::initMenus();
}

void PuzzlePackMenu::onEnter()
{
    MenuLayer::onEnter();
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->isDataSyncEnabled()) {
        // The load may finish after this scene is gone; the guard then drops the answer.
        StorageManager::getInstance()->loadStatistics(life_.guard(std::function<void(int)>([this](int) {
            if (tableView_ != nullptr) {
                tableView_->reloadData();
            }
        })));
    }
    // Reloads on every entry so titles and new marks show state changed on other screens, without
    // waiting for the statistics load.
    if (tableView_ != nullptr) {
        tableView_->reloadData();
    }
    menureport::screenEntered("Difficulty Level Select Screen");
}

void PuzzlePackMenu::onKeyBack()
{
    menureport::button(kButtonEvent, "Back Button");
    AppGlobals* globals = AppGlobals::getInstance();
    // When the pack list is the start screen and the tutorial was not opened from puzzles mode,
    // back starts the game instead of sliding to the puzzles-mode screen.
    if (globals->startMenu == kScreenPackList && globals->tutorialOrigin != kTutorialFromPuzzlesMode) {
        menunav::startGame();
        return;
    }
    slideOutToRightThen([this] { switchToMenu(kScreenPuzzlesMode); });
}

Size PuzzlePackMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long PuzzlePackMenu::numberOfCellsInTableView(TableView*)
{
    // The row count comes from the globals, while the guard in tableCellTouched uses kPackCount.
    return AppGlobals::getInstance()->getNumberOfPacks();
}

TableViewCell* PuzzlePackMenu::tableCellAtIndex(TableView* table, long idx)
{
    TableViewCell* cell = packlist::takeCell(table);
    AppGlobals* globals = AppGlobals::getInstance();
    // Row index to pack number, e.g. row 0 shows pack 5 and row 4 shows pack 2.
    const int pack = packForRow(static_cast<int>(idx));
    packlist::Row row;
    row.index = static_cast<int>(idx);
    row.lastIndex = kPackCount - 1;
    row.hasContent = true;
    row.title = globals->getPackTitle(pack);
    row.isNew = globals->packHasNewPuzzles(pack);
    packlist::fillCell(cell, row);
    return cell;
}

void PuzzlePackMenu::tableCellTouched(TableView*, TableViewCell* cell)
{
    menuscreen::click();
    AppGlobals* globals = AppGlobals::getInstance();
    // A row mapping outside 0 to kPackCount - 1 is ignored after the click sound, with no report
    // and no navigation.
    const int pack = packForRow(static_cast<int>(cell->getIdx()));
    if (pack < 0 || pack >= kPackCount) {
        return;
    }
    menureport::button(kButtonEvent, globals->getPackTitle(pack));
    // A pack with fewer than two sub-packs skips the sub-pack screen: sub-pack 0 is chosen
    // directly and its new mark cleared.
    if (globals->getSubPackCount(pack) < 2) {
        PuzzleMenu::selectSubPack(pack, 0);
        if (globals->config != nullptr) {
            globals->config->clearNewPuzzle(pack, 0);
        }
        // The switch runs only when the slide-out finishes.
        slideOutToLeftThen([this] { switchToMenu(kScreenPuzzleList); });
    } else {
        // Stores the pack for the sub-pack screen before the slide, so that screen shows it when
        // entered.
        PuzzleSubpackMenu::selectPack(pack);
        slideOutToLeftThen([this] { switchToMenu(kScreenSubPackList); });
    }
}

void PuzzlePackMenu::tableCellHighlight(TableView*, TableViewCell* cell)
{
    packlist::setHighlighted(cell, true);
}

void PuzzlePackMenu::tableCellUnhighlight(TableView*, TableViewCell* cell)
{
    packlist::setHighlighted(cell, false);
}
