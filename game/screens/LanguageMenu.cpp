/*
 * Runs the language picker: a scrolling table of 16 language rows over a stacked background. The
 * current language carries a checkmark, and touching a row switches the app's language. initMenus
 * builds the navigation bar, background and table once and sets justBuilt_, so the first onEnter
 * keeps that table while any later onEnter replaces it with a fresh one. The table callbacks map
 * each row to a language id through kRowLanguages, and rowOfLanguage maps back for scrolling and
 * for redrawing the previously checked row.
 */
#include "game/screens/LanguageMenu.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

// The language id shown in each row, row 0 first.
constexpr int kRowLanguages[LanguageMenu::kRowCount] = {0,  2, 3,  6, 7, 4,  18, 5,
                                                        10, 9, 12, 15, 8, 11, 13, 17};
constexpr float kTop = 0.85f;          // of the window height: the background's top
constexpr float kRowWidth = 300;
constexpr float kRowHeight = 46;
constexpr float kViewTrim = 12;        // the view is this much shorter than its background
constexpr float kTabletShift = 10;     // the tablet's list sits right of the centre
const Color4B kShadow(128, 128, 128, 255);

}  // namespace

LanguageMenu* LanguageMenu::create()
{
    auto* menu = new (std::nothrow) LanguageMenu();
    if (menu != nullptr && menu->init()) {
        menu->setSlideCounter(-1);
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool LanguageMenu::init()
{
    return ArrowTableViewController::init();
}

// Rows outside 0 to kRowCount - 1 map to -1.
int LanguageMenu::languageOfRow(int row)
{
    return row >= 0 && row < kRowCount ? kRowLanguages[row] : -1;
}

// A language id not in the table gives -1.
int LanguageMenu::rowOfLanguage(int languageId)
{
    const int* end = kRowLanguages + kRowCount;
    const int* found = std::find(kRowLanguages, end, languageId);
    return found != end ? static_cast<int>(found - kRowLanguages) : -1;
}

// Example: 16 rows of 46 points make 736 points of content, so in a 300-point view the lowest
// offset is -436. Top-down, row 0 gives -436 (the top of the list shown), row 5 gives -206, and
// row 15 would give 254 and is clamped to 0. Otherwise the offset is -row * 46 within the same
// range. A view taller than its content clamps every row to 0.
float LanguageMenu::offsetForRow(int row, float rowHeight, float viewHeight, bool topDown)
{
    const float content = kRowCount * rowHeight;
    const float lowest = std::min(0.0f, viewHeight - content);
    const float y = topDown ? viewHeight - content + row * rowHeight : -row * rowHeight;
    return std::clamp(std::trunc(y), lowest, 0.0f);
}

void LanguageMenu::initMenus()
{
    // Built only once; later calls just run MenuLayer::initMenus.
    if (!areMenusBuilt()) {
        addNavigationBar(LocalizeManager::getInstance()->getString(kMenuLanguage, "Language"),
                         kMenuLanguage);
        buildBackground();
        buildTable();
        // Tells the next onEnter that the table is fresh, so it is not rebuilt.
        justBuilt_ = true;
    }
    MenuLayer::initMenus();
}

void LanguageMenu::buildBackground()
{
    const float w = menuscreen::winWidth();
    const float top = std::trunc(menuscreen::winHeight() * kTop);
    float y = top;
    backgroundSize_ = Size();
    // The background pieces are stacked down from top, each anchored at its top edge.
    const char* pieces[] = {"table_topcell70", "table_midcell70", "table_midcell70",
                            "table_bottomcell70"};
    for (int i = 0; i < 4; ++i) {
        Sprite* piece = menuscreen::sprite(pieces[i]);
        if (piece == nullptr) {
            continue;
        }
        piece->setAnchorPoint(Vec2(0.5f, 1));
        const Size size = piece->getContentSize();
        if (i == 0) {
            piece->setPosition(Vec2(w / 2, top));
            // backgroundSize_ takes the top piece's size, and each later piece adds its height.
            // The table's view is sized from this total.
            backgroundSize_ = size;
            y = top - size.height;
        } else {
            // The pieces overlap by one point so no seam shows.
            piece->setPosition(Vec2(w / 2, std::trunc(y) + 1));
            y = std::trunc(y) + 1 - size.height;
            backgroundSize_.height += size.height;
        }
        addChild(piece);
    }
}

void LanguageMenu::buildTable()
{
    const float w = menuscreen::winWidth();
    const float top = std::trunc(menuscreen::winHeight() * kTop);
    cellSize_ = Size(kRowWidth, kRowHeight);
    // The view is 12 points shorter than the background, and its top sits 4 points below the
    // background's top.
    const Size view(backgroundSize_.width, backgroundSize_.height - kViewTrim);
    ArrowTableView* table = ArrowTableView::create(this, view, nullptr);
    if (table == nullptr) {
        return;
    }
    table->setDelegate(this);
    table->setBounceable(false);
    table->setDirection(ScrollView::VERTICAL);
    // Centred on the window, shifted 10 points right on a tablet.
    const float x = (w - view.width) / 2 + (menuscreen::isTablet() ? kTabletShift : 0);
    table->setPosition(Vec2(x, top - 4 - view.height));
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    addChild(table);
    setTableView(table, view, top - 4);
}

void LanguageMenu::onEnter()
{
    if (justBuilt_) {
        justBuilt_ = false;
    } else {
        // The old table is removed before a new one is built, so only one table view is a child.
        if (tableView_ != nullptr) {
            removeChild(tableView_, true);
            tableView_ = nullptr;
        }
        buildTable();
    }
    ArrowTableViewController::onEnter();
    const int row = rowOfLanguage(LocalizeManager::getInstance()->getCurrentLanguageId());
    // A current language that is not in the list scrolls to row 0.
    scrollToRow(std::max(row, 0));
    menureport::screenEntered("Language Select Screen");
}

void LanguageMenu::onKeyBack()
{
    menureport::button("Language Select", "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenMain); });
}

void LanguageMenu::scrollToRow(int row)
{
    if (row < 0 || row >= kRowCount || tableView_ == nullptr) {
        return;
    }
    float y = 0;
    // Only a vertical table scrolls by row; a horizontal one is set to offset 0.
    if (tableView_->getDirection() != ScrollView::HORIZONTAL) {
        y = offsetForRow(row, cellSize_.height, tableSize_.height,
                         tableView_->getVerticalFillOrder() == TableView::TOP_DOWN);
    }
    tableView_->setContentOffset(Vec2(0, y), false);
}

Size LanguageMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long LanguageMenu::numberOfCellsInTableView(TableView*)
{
    return kRowCount;
}

TableViewCell* LanguageMenu::tableCellAtIndex(TableView* table, long idx)
{
    const int row = static_cast<int>(idx);
    LocalizeManager* texts = LocalizeManager::getInstance();
    const LanguageRecord language = texts->getLanguageById(languageOfRow(row));
    const float cw = cellSize_.width;
    const float ch = cellSize_.height;
    // Cells are reused. Each child is made once under its tag and then only updated, so a dequeued
    // cell shows the new row's text and marks.
    TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = TableViewCell::create();
    }
    auto* name = dynamic_cast<Label*>(cell->getChildByTag(kNameTag));
    if (name == nullptr) {
        name = Label::createWithSystemFont(language.name, "Helvetica-Bold", 18);
        if (name != nullptr) {
            name->enableShadow(kShadow, Size(-1, -1), 0);
            name->setPosition(Vec2(cw / 2, ch / 2));
            cell->addChild(name, 1, kNameTag);
        }
    } else {
        name->setString(language.name);
    }
    Node* separator = cell->getChildByTag(kSeparatorTag);
    if (separator == nullptr) {
        separator = menuscreen::sprite("table_separator70");
        if (separator != nullptr) {
            separator->setScale(0.9f);
            separator->setPosition(Vec2(cw / 2, 0));
            cell->addChild(separator, 1, kSeparatorTag);
        }
    }
    if (separator != nullptr) {
        // The last row has no separator below it.
        separator->setVisible(row < kRowCount - 1);
    }
    Node* check = cell->getChildByTag(kCheckTag);
    if (check == nullptr) {
        check = menuscreen::sprite("checkmark");
        if (check != nullptr) {
            check->setPosition(Vec2(cw - std::trunc(check->getContentSize().width), ch / 2));
            cell->addChild(check, 1, kCheckTag);
        }
    }
    if (check != nullptr) {
        // The checkmark follows the current language each time the cell is filled.
        check->setVisible(languageOfRow(row) == texts->getCurrentLanguageId());
    }
    if (cell->getChildByTag(kHighlightTag) == nullptr) {
        if (Sprite* highlight = menuscreen::sprite("mark_white")) {
            highlight->setScaleX(0.85f);
            highlight->setScaleY(0.8f);
            highlight->setPosition(Vec2(cw / 2, ch / 2));
            // Hidden until tableCellHighlight shows it; tableCellUnhighlight hides it again.
            highlight->setVisible(false);
            cell->addChild(highlight, 0, kHighlightTag);
        }
    }
    return cell;
}

void LanguageMenu::tableCellHighlight(TableView*, TableViewCell* cell)
{
    menuscreen::showChild(cell, kHighlightTag, true);
}

void LanguageMenu::tableCellUnhighlight(TableView*, TableViewCell* cell)
{
    menuscreen::showChild(cell, kHighlightTag, false);
}

void LanguageMenu::tableCellTouched(TableView* table, TableViewCell* cell)
{
    // The click plays before the row is checked, even for an out-of-range index.
    menuscreen::click();
    const int row = static_cast<int>(cell->getIdx());
    if (row < 0 || row >= kRowCount) {
        return;
    }
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int current = texts->getCurrentLanguageId();
    const int chosen = languageOfRow(row);
    if (current != chosen) {
        // Both AppGlobals and LocalizeManager take the new language, and the title is then
        // refreshed in it.
        AppGlobals::getInstance()->setLanguage(chosen);
        texts->setLanguage(chosen);
        if (getNavigationBar() != nullptr) {
            getNavigationBar()->refreshTitle();
        }
        // Redrawing the old and new rows moves the checkmark, since tableCellAtIndex sets its
        // visibility from the current language.
        const int previousRow = rowOfLanguage(current);
        if (previousRow >= 0) {
            table->updateCellAtIndex(previousRow);
        }
        table->updateCellAtIndex(row);
    }
    scrollToRow(row);
    // The name is read after any switch, so the reports carry the language now in use.
    const LanguageRecord language = texts->getLanguageById(texts->getCurrentLanguageId());
    menureport::button("Language Select", language.name);
    AnalyticsManager::getInstance()->setUserProperty("Language", language.name.c_str());
}
