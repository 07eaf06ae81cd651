/*
 * Shows the list of board themes. A column of background pieces is sized to the window, with a
 * vertical table of theme rows over it and a preview scene added on top when another theme is
 * touched. initMenus builds the background and table once and sets justBuilt_ so the first onEnter
 * keeps that table; every later entry replaces the table, reloads it when the themes manager flags
 * a change, and scrolls to the current theme. Touching a row saves and loads the theme before the
 * preview is created, refreshes the old and new rows, and silences the table and screen until
 * dialogDidDismiss restores them; result 0 then slides on to the play-mode screen.
 */
#include "game/screens/ThemesMenu.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/__String.h"
#include "engine/platform/__Dictionary.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/ThemesManager.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ThemePreview.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

// Every row gets this cell size, whatever the window.
constexpr float kRowWidth = 300;
constexpr float kRowHeight = 96;
constexpr float kGap = 10;
constexpr float kViewTrim = 15;  // the view is this much shorter than its pieces
constexpr float kBadgeTitleGap = 3;  // points between the "new" badge and a new theme's title
constexpr float kDescriptionMarkGap = 6;  // points kept between a description and the selection mark
// Opaque grey, used for the title's shadow.
const Color4B kShadow(128, 128, 128, 255);

// The theme's string under the key, or an empty string when the theme or that value is null.
std::string textOf(const __Dictionary* theme, const char* key)
{
    const __String* value = theme != nullptr ? theme->valueForKey(key) : nullptr;
    return value != nullptr ? value->getCString() : "";
}

// A left- and top-aligned localized label of the given font size.
LocalizeLabel* label(const std::string& text, const Size& dimensions, float size)
{
    return LocalizeLabel::create(text, true, dimensions, static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

// A text of the string tables under the theme's key, with the theme's default text; the label
// follows language changes when the key is one of the game's.
void addThemeText(TableViewCell* cell, const char* key, LocalizeLabel* made, int tag)
{
    // Ids below kStringIdCount are the game's own string ids. Only those bind the label to the
    // index and give it the tag. Other keys leave the label untagged, so it can't be found by tag
    // later. Titles sit one layer above the cell's other z-0 children.
    const int id = LocalizeManager::indexOfKey(key);
    if (id < kStringIdCount) {
        made->setStringIndex(id);
        cell->addChild(made, tag == ThemesMenu::kTitleTag ? 1 : 0, tag);
    } else {
        cell->addChild(made, tag == ThemesMenu::kTitleTag ? 1 : 0);
    }
}

}  // namespace

ThemesMenu* ThemesMenu::create()
{
    // A failed init deletes the half-built object; a failed allocation reaches delete with null,
    // which does nothing.
    auto* menu = new (std::nothrow) ThemesMenu();
    if (menu != nullptr && menu->init()) {
        menu->setSlideCounter(-1);
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool ThemesMenu::init()
{
    return ArrowTableViewController::init();
}

void ThemesMenu::initMenus()
{
    // Built only once. The navigation bar's height fixes topOffset_, which buildTable reuses here
    // and on every rebuild in onEnter.
    if (!areMenusBuilt()) {
        addNavigationBar(
            LocalizeManager::getInstance()->getString(kMenuSelectTheme, "Select Theme"),
            kMenuSelectTheme);
        topOffset_ = getNavigationBar()->getContentSize().height + kGap;
        gap_ = kGap;
        buildBackground(topOffset_, gap_);
        buildTable(topOffset_, gap_);
        // Tells the next onEnter that the table is fresh, so it keeps it instead of rebuilding.
        justBuilt_ = true;
    }
    MenuLayer::initMenus();
}

void ThemesMenu::buildBackground(float topOffset, float gap)
{
    const float w = menuscreen::winWidth();
    const float available = menuscreen::winHeight() - (topOffset + gap);
    // Whole pieces that fit below the bar. For example, a 568-point window with a 44-point bar
    // gives topOffset 54, available 568 − 64 = 504, n = floor(504 / 70) = 7, a view 490 − 15 = 475
    // high, and a first top edge at y = 490 + 7 + 10 = 507.
    const float n = std::floor(available / kRowStep);
    cellSize_ = Size(kRowWidth, kRowHeight);
    viewSize_ = Size(kRowWidth, n * kRowStep - kViewTrim);
    float y = n * kRowStep + (available - n * kRowStep) / 2 + gap;
    auto piece = [&](const char* frame) {
        if (Sprite* sprite = menuscreen::sprite(frame)) {
            sprite->setAnchorPoint(Vec2(0.5f, 1));
            sprite->setPosition(Vec2(w / 2, y));
            const Size size = sprite->getContentSize();
            // Each piece is made half a point taller than its frame.
            sprite->setContentSize(Size(size.width, size.height + 0.5f));
            addChild(sprite);
        }
        // y moves down even when a frame is missing, so the later pieces keep their places.
        y -= kRowStep;
    };
    piece("table_topcell70");
    // Top and bottom plus n − 2 middle pieces make n pieces. With n below 2 the loop runs zero
    // times, but the top and bottom are still placed.
    for (int i = 0; i < static_cast<int>(n) - 2; ++i) {
        piece("table_midcell70");
    }
    piece("table_bottomcell70");
}

void ThemesMenu::buildTable(float topOffset, float gap)
{
    const float w = menuscreen::winWidth();
    const float available = menuscreen::winHeight() - (topOffset + gap);
    ArrowTableView* table = ArrowTableView::create(this, viewSize_, nullptr);
    if (table == nullptr) {
        return;
    }
    table->setDelegate(this);
    table->setBounceable(false);
    table->setDirection(ScrollView::VERTICAL);
    // Centred across the window and placed inside the space below the bar. With the example
    // numbers its bottom edge is at (504 − 475) / 2 + 10 = 24.5.
    table->setPosition(Vec2(w / 2 - viewSize_.width / 2, (available - viewSize_.height) / 2 + gap));
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    addChild(table);
    // The third argument is the y of the view's top edge: 475 + 14.5 + 10 = 499.5 in the example.
    setTableView(table, viewSize_, viewSize_.height + (available - viewSize_.height) / 2 + gap);
}

void ThemesMenu::onEnter()
{
    ArrowTableViewController::onEnter();
    // The first entry after initMenus keeps the table it just built; every later entry replaces it
    // with a new one.
    if (justBuilt_) {
        justBuilt_ = false;
    } else {
        if (tableView_ != nullptr) {
            // tableView_ is nulled before the rebuild, so if buildTable fails the null checks
            // below skip the table.
            removeChild(tableView_, true);
            tableView_ = nullptr;
        }
        buildTable(topOffset_, gap_);
    }
    ThemesManager* themes = ThemesManager::getInstance();
    if (themes != nullptr) {
        // A flag set elsewhere marks changed themes; it is cleared once the rows are reloaded.
        if (themes->getThemeFlag()) {
            if (tableView_ != nullptr) {
                tableView_->reloadData();
            }
            themes->setThemeFlag(false);
        }
        scrollToTheme(static_cast<long>(themes->getCurrentThemeIndex()));
    }
    menureport::screenEntered("Themes Select Screen");
}

void ThemesMenu::onKeyBack()
{
    menureport::button("Theme Select", "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenSettings); });
}

Size ThemesMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long ThemesMenu::numberOfCellsInTableView(TableView*)
{
    ThemesManager* themes = ThemesManager::getInstance();
    return themes != nullptr ? static_cast<long>(themes->getThemeCount()) : 0;
}

// Sizes are truncated to whole points and halved by integer division. For example, rows of 96, a
// view of 475, 10 rows and index 3, top-down: base = (3 − 10) · 96 = −672, and y = −672 + 237 + 48
// = −387. That lies between 0 and 475 − 960 = −485, so it stands. Index 0 gives −675, clamped to
// −485; index 9 gives 189, clamped to 0.
float ThemesMenu::offsetForRow(long index, long count, float rowHeight, float viewHeight, bool topDown)
{
    const int h = static_cast<int>(rowHeight);
    const int view = static_cast<int>(viewHeight);
    const float base = topDown ? static_cast<float>((index - count) * h) : static_cast<float>(-index * h);
    float y = base + view / 2 + h / 2;
    y = std::min(y, 0.0f);
    // Applied last, so when all rows fit the lower bound is above 0 and wins over the clamp to 0.
    y = std::max(y, static_cast<float>(view - count * h));
    return y;
}

void ThemesMenu::scrollToTheme(long index)
{
    ThemesManager* themes = ThemesManager::getInstance();
    const long count = themes != nullptr ? static_cast<long>(themes->getThemeCount()) : 0;
    // Out-of-range indices, or a missing table, leave the offset as it was.
    if (index < 0 || index >= count || tableView_ == nullptr) {
        return;
    }
    float y = 0;
    // A horizontal table keeps y at 0.
    if (tableView_->getDirection() != ScrollView::HORIZONTAL) {
        y = offsetForRow(index, count, cellSize_.height, viewSize_.height,
                         tableView_->getVerticalFillOrder() == TableView::TOP_DOWN);
    }
    tableView_->setContentOffset(Vec2(0, y), false);
}

TableViewCell* ThemesMenu::tableCellAtIndex(TableView*, long idx)
{
    // A new cell is built on every call. The separator is added even when the theme is missing.
    TableViewCell* cell = TableViewCell::create();
    const float cw = cellSize_.width;
    const float ch = cellSize_.height;
    if (Sprite* separator = menuscreen::sprite("table_separator70")) {
        separator->setAnchorPoint(Vec2(0.5f, 0));
        separator->setPosition(Vec2(cw / 2, 2));
        cell->addChild(separator, 0, kSeparatorTag);
    }
    ThemesManager* themes = ThemesManager::getInstance();
    __Dictionary* theme = themes != nullptr ? themes->getThemeAtIndex(idx) : nullptr;
    if (theme == nullptr) {
        return cell;
    }
    const std::string iconName = textOf(theme, "Icon");
    const int id = std::atoi(textOf(theme, "ID").c_str());
    float iconWidth = 0;
    // Names containing ".png" are loaded as image files; others come from menuscreen's sprites.
    // Only the latter get kIconTag.
    if (iconName.find(".png") != std::string::npos) {
        if (Sprite* icon = Sprite::create(iconName)) {
            iconWidth = icon->getContentSize().width;
            // The icon's centre sits 0.7 of its width from the cell's left edge, halfway up.
            icon->setPosition(Vec2(0.7f * iconWidth, ch / 2));
            cell->addChild(icon, 0);
        }
    } else if (Sprite* icon = menuscreen::sprite(iconName)) {
        iconWidth = icon->getContentSize().width;
        icon->setPosition(Vec2(0.7f * iconWidth, ch / 2));
        cell->addChild(icon, 0, kIconTag);
    }
    // The text positions scale from the truncated icon width. With iw = 60 the badge is at x 75,
    // the title at 78 and the description at 84.
    const float iw = std::trunc(iconWidth);
    LocalizeManager* texts = LocalizeManager::getInstance();

    // The "new" badge stands where the title starts; a new theme's title begins just after it.
    float titleX = 1.3f * iw;
    if (Sprite* badge = menuscreen::sprite(MenuButton::kBadgeFrame)) {
        badge->setAnchorPoint(Vec2(0, 0));
        badge->setPosition(Vec2(1.25f * iw, ch / 2 + 16));
        // themes is non-null here, since theme came from it.
        const bool isNew = themes->isNewTheme(id);
        badge->setVisible(isNew);
        cell->addChild(badge, 2, kNewBadgeTag);
        if (isNew) {
            // For example, a badge 30 wide at x 75 moves a new theme's title to max(78, 75 + 30 +
            // 3) = 108.
            titleX = std::max(titleX, badge->getPositionX() + badge->getContentSize().width +
                                          kBadgeTitleGap);
        }
    }
    const std::string titleKey = textOf(theme, "Title");
    if (LocalizeLabel* title = label(
            texts->getString(titleKey.c_str(), textOf(theme, "DefaultTitle").c_str()), Size(), 16)) {
        title->enableShadow(kShadow, Size(-1, 1), 0);
        title->setAnchorPoint(Vec2(0, 0));
        title->setPosition(Vec2(titleX, 0.67f * ch));
        addThemeText(cell, titleKey.c_str(), title, kTitleTag);
    }
    // The description wraps before the selection mark, a little apart from it: in the
    // widest scripts a line of the full width would run into the mark.
    Sprite* unselected = menuscreen::sprite("theme_unselected");
    float descriptionWidth = 0.59f * cw;
    if (unselected != nullptr) {
        // This is the left edge of the mark placed below, whose centre is at cw − 0.95w: 0.95w +
        // 0.5w = 1.45w.
        const float markLeft = cw - 1.45f * unselected->getContentSize().width;
        // For example, cw 300, a mark 40 wide and iw 60: markLeft = 242, and the limit is 242 − 6
        // − 84 = 152, less than 0.59 · 300 = 177.
        descriptionWidth = std::min(descriptionWidth, markLeft - kDescriptionMarkGap - 1.4f * iw);
    }
    const std::string descriptionKey = textOf(theme, "Description");
    if (LocalizeLabel* description =
            label(texts->getString(descriptionKey.c_str(), textOf(theme, "DefaultDescription").c_str()),
                  Size(descriptionWidth, ch), 14)) {
        description->setAnchorPoint(Vec2(0, 1));
        description->setPosition(Vec2(1.4f * iw, 0.62f * ch));
        addThemeText(cell, descriptionKey.c_str(), description, kDescriptionTag);
    }
    if (unselected != nullptr) {
        const Vec2 at(cw - 0.95f * unselected->getContentSize().width, ch / 2);
        unselected->setPosition(at);
        cell->addChild(unselected, 0, kUnselectedTag);
        if (Sprite* selected = menuscreen::sprite("theme_selected")) {
            selected->setPosition(at);
            // The selected mark lies over the unselected one and shows only on the current theme's
            // row.
            selected->setVisible(id == themes->getCurrentThemeId());
            cell->addChild(selected, 1, kSelectedTag);
        }
    }
    if (Sprite* highlight = menuscreen::sprite("mark_white")) {
        highlight->setScaleX(0.92f);
        highlight->setScaleY(1.8f);
        highlight->setPosition(Vec2(cw / 2, ch / 2 + 2));
        // Hidden until tableCellHighlight shows it by tag.
        highlight->setVisible(false);
        cell->addChild(highlight, 2, kHighlightTag);
    }
    return cell;
}

void ThemesMenu::tableCellHighlight(TableView*, TableViewCell* cell)
{
    menuscreen::showChild(cell, kHighlightTag, true);
}

void ThemesMenu::tableCellUnhighlight(TableView*, TableViewCell* cell)
{
    menuscreen::showChild(cell, kHighlightTag, false);
}

void ThemesMenu::tableCellTouched(TableView* table, TableViewCell* cell)
{
    menuscreen::click();
    ThemesManager* themes = ThemesManager::getInstance();
    const long index = cell->getIdx();
    __Dictionary* theme = themes != nullptr ? themes->getThemeAtIndex(index) : nullptr;
    if (theme == nullptr) {
        return;
    }
    const int current = themes->getCurrentThemeId();
    const int id = std::atoi(textOf(theme, "ID").c_str());
    const std::string name = textOf(theme, "Name");
    const std::string title = textOf(theme, "Title");
    // The tap is reported and the user property set even when the current theme is touched again,
    // before that case returns.
    menureport::button("Theme Select", name);
    AnalyticsManager::getInstance()->setUserProperty("Theme", name.c_str());
    if (id == current) {
        return;
    }
    // The choice is saved before the theme is loaded.
    if (Config* config = AppGlobals::getInstance()->config) {
        config->setTheme(id);
        config->save();
    }
    // The preview shows the theme's own sheets, so they must be the loaded ones now.
    themes->setCurrentTheme(id);
    Scene* preview = ThemePreview::createScene(
        LocalizeManager::getInstance()->getString(title.c_str(), ""), this);
    // current was read before setCurrentTheme, so this finds the old row. Updating both rows
    // rebuilds their selection marks against the new current id.
    const long previous = themes->indexOfTheme(current);
    if (previous >= 0) {
        table->updateCellAtIndex(previous);
    }
    table->updateCellAtIndex(index);
    scrollToTheme(index);
    // If the preview can't be made, the theme stays changed and the screen stays active.
    if (preview != nullptr) {
        addChild(preview, kPreviewZOrder);
        // The whole screen goes quiet under the preview, its back button included.
        table->setTouchEnabled(false);
        setActive(false);
    }
}

// The tag is ignored. Any result but 0 leaves the player on the list.
void ThemesMenu::dialogDidDismiss(int, int result)
{
    setActive(true);
    if (tableView_ != nullptr) {
        tableView_->setTouchEnabled(true);
    }
    if (result == 0) {
        slideOutToLeftThen([this] {
            // Both screens' slides are reset before switching to the play-mode screen.
            resetMenuSlide(kScreenSettings);
            resetMenuSlide(kScreenThemes);
            switchToMenu(kScreenPlayMode);
        });
    }
}
