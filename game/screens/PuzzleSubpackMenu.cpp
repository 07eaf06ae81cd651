/*
 * Builds the sub-pack screen for the pack set through the static selectPack: a vertical table
 * holding as many whole rows as fit under the bar, each filled from that pack's SubPack objects.
 * The selected pack and its count are static and shared by every instance; init sets both to zero,
 * so a choice counts only if selectPack runs after this screen's init. Entering reloads the table,
 * redoes its layout and titles the bar with the pack. Touching a row stores the sub-pack in
 * PuzzleMenu, clears its new mark and slides to the puzzle list.
 */
#include "game/screens/PuzzleSubpackMenu.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/Pack.h"
#include "game/data/SubPack.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PackListCell.h"
#include "game/screens/PuzzleMenu.h"
#include "game/ui/NavigationBar.h"

#include <cmath>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

// On tablets, tableCellAtIndex narrows each row's background and mark horizontally by these
// factors.
constexpr float kTabletBackgroundScaleX = 0.93f;
constexpr float kTabletMarkScaleX = 0.88f;
// On tablets layoutTableView lifts the table this far off the bottom edge.
constexpr float kTabletListY = 20;

// Null when the pack is missing, otherwise whatever getSubPack returns; callers treat null as a
// row without content.
SubPack* subPackOf(int pack, int index)
{
    Pack* p = AppGlobals::getInstance()->getPack(pack);
    return p != nullptr ? p->getSubPack(index) : nullptr;
}

}  // namespace

// Shared by every instance; selectPack sets them and init clears them.
int PuzzleSubpackMenu::selectedPack_ = 0;
int PuzzleSubpackMenu::subPackCount_ = 0;

PuzzleSubpackMenu* PuzzleSubpackMenu::create()
{
    auto* menu = new (std::nothrow) PuzzleSubpackMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool PuzzleSubpackMenu::init()
{
    // The selection is reset only after a successful base init and finishInit.
    if (!Layer::init() || !menuscreen::finishInit(this)) {
        return false;
    }
    selectedPack_ = 0;
    subPackCount_ = 0;
    return true;
}

// Sets the count before the pack and returns it; the pack number is not checked here.
int PuzzleSubpackMenu::selectPack(int pack)
{
    subPackCount_ = AppGlobals::getInstance()->getSubPackCount(pack);
    selectedPack_ = pack;
    return subPackCount_;
}

float PuzzleSubpackMenu::availableHeight() const
{
    // Before initMenus adds the bar there is none, and the whole window height counts.
    const float bar = getNavigationBar() != nullptr ? getNavigationBar()->getContentSize().height : 0;
    return menuscreen::winHeight() - bar;
}

void PuzzleSubpackMenu::initMenus()
{
    if (!areMenusBuilt()) {
        addNavigationBar("Sub Pack", -1);
        cellSize_ = packlist::cellSize();
        // Only whole rows fit: with 950 points available and 100-point cells, floor gives 9 rows
        // and a 900-point view.
        const float rows = std::floor(availableHeight() / cellSize_.height);
        const Size view(cellSize_.width, cellSize_.height * rows);
        tableView_ = TableView::create(this, view);
        tableView_->setDelegate(this);
        tableView_->setDirection(ScrollView::VERTICAL);
        // Centred across the window and resting on the bottom edge; layoutTableView repositions it
        // on each entry.
        tableView_->setPosition(Vec2((menuscreen::winWidth() - view.width) / 2, 0));
        tableView_->setVerticalFillOrder(TableView::TOP_DOWN);
        addChild(tableView_, 0);
    }
    MenuLayer::initMenus();
}

// Re-reads the cell size, resets the scale and recentres the table each time the screen is
// entered.
void PuzzleSubpackMenu::layoutTableView()
{
    if (tableView_ == nullptr) {
        return;
    }
    cellSize_ = packlist::cellSize();
    tableView_->setScale(1);
    tableView_->setPosition(Vec2((menuscreen::winWidth() - cellSize_.width) / 2,
                                 menuscreen::isTablet() ? kTabletListY : 0));
    // Bouncing and clipping go on only when the rows overflow: 12 sub-packs of 100 points exceed
    // 950 available, while 5 rows of 100 do not.
    const bool overflows = subPackCount_ * cellSize_.height > availableHeight();
    tableView_->setBounceable(overflows);
    tableView_->setClippingToBounds(overflows);
}

void PuzzleSubpackMenu::onEnter()
{
    MenuLayer::onEnter();
    // Reloads before layout so the table takes the count set by selectPack.
    if (tableView_ != nullptr) {
        tableView_->reloadData();
    }
    layoutTableView();
    if (getNavigationBar() != nullptr) {
        // Replaces the placeholder bar title set in initMenus with the selected pack's title.
        getNavigationBar()->setTitle(AppGlobals::getInstance()->getPackTitle(selectedPack_));
    }
    menureport::screenEntered("Pack Select Screen");
}

void PuzzleSubpackMenu::onKeyBack()
{
    menureport::button("Pack Select", "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenPackList); });
}

Size PuzzleSubpackMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long PuzzleSubpackMenu::numberOfCellsInTableView(TableView*)
{
    return subPackCount_;
}

TableViewCell* PuzzleSubpackMenu::tableCellAtIndex(TableView* table, long idx)
{
    TableViewCell* cell = packlist::takeCell(table);
    packlist::Row row;
    row.index = static_cast<int>(idx);
    // Tells fillCell which row is last, from the current sub-pack count.
    row.lastIndex = subPackCount_ - 1;
    if (menuscreen::isTablet()) {
        row.backgroundScaleX = kTabletBackgroundScaleX;
        row.markScaleX = kTabletMarkScaleX;
    }
    // A missing sub-pack leaves hasContent false, so the row is filled without title or new mark.
    if (SubPack* subPack = subPackOf(selectedPack_, row.index)) {
        row.hasContent = true;
        row.title = AppGlobals::getInstance()->getLocalizedPackName(subPack->getName());
        row.isNew = subPack->isNew();
    }
    packlist::fillCell(cell, row);
    return cell;
}

void PuzzleSubpackMenu::tableCellTouched(TableView*, TableViewCell* cell)
{
    menuscreen::click();
    const int index = static_cast<int>(cell->getIdx());
    SubPack* subPack = subPackOf(selectedPack_, index);
    // A row with no sub-pack does nothing after the click sound.
    if (subPack == nullptr) {
        return;
    }
    AppGlobals* globals = AppGlobals::getInstance();
    // Stores the choice before the report and the slide, so the puzzle list reads it on entry.
    PuzzleMenu::selectSubPack(selectedPack_, index);
    menureport::button("Pack Select Button", globals->getPackTitle(selectedPack_) + " " +
                                                 globals->getLocalizedPackName(subPack->getName()));
    if (globals->config != nullptr) {
        // Clears the new mark for this sub-pack only, with the row index taken as the sub-pack
        // number.
        globals->config->clearNewPuzzle(selectedPack_, static_cast<unsigned>(index));
    }
    slideOutToLeftThen([this] { switchToMenu(kScreenPuzzleList); });
}

void PuzzleSubpackMenu::tableCellHighlight(TableView*, TableViewCell* cell)
{
    packlist::setHighlighted(cell, true);
}

void PuzzleSubpackMenu::tableCellUnhighlight(TableView*, TableViewCell* cell)
{
    packlist::setHighlighted(cell, false);
}
