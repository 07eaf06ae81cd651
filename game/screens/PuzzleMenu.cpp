/*
 * Shows one sub-pack's puzzles, or the fixed-block puzzles, as a vertical table with a row of page
 * dots in a bar at the bottom. Static members hold the chosen pack, sub-pack and puzzle count, so
 * selectSubPack() can fill them before the screen is made and onEnter() reads them. onEnter()
 * sizes the dots, reloads the table and scrolls to the puzzle the player most likely wants. Each
 * row is built in tableCellAtIndex() from the player's records, with a thumbnail cut from a sheet
 * texture. Thumbnail sheets are retained in a short most-recently-used list and released when the
 * list overflows, when the menu is initialized and when it is destroyed. Scrolling moves the dots,
 * and tapping a dot scrolls the table to that page.
 */
#include "game/screens/PuzzleMenu.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/Pack.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SubPack.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuNavigation.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PuzzleSubpackMenu.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/PVPageViewIndicator.h"
#include "game/ui/PVTableView.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

constexpr const char* kRowFrame = "table_midcell";
constexpr float kDotSpacing = 25;
constexpr float kDotScale = 0.8f;
constexpr float kDotsBelowCentre = 12;  // points the dots sit below the bar's middle
constexpr float kStretch = 0.015f;      // the list is drawn this much taller than its view
constexpr float kThumbnailPoints = 44;  // a thumbnail's side as a row shows it
// A thumbnail's side in its sheet: one sheet serves every art folder, so its side in points
// follows the art's scale (a tablet may show the phone's art when its GPU cannot hold its own).
constexpr float kThumbnailPixels = 88;

float thumbnailSideInSheet()
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Example: at a content scale of 2 a thumbnail covers 88 / 2 = 44 points of its sheet; at
    // scale 1 it covers 88. A zero scale falls back to the row size.
    return scale > 0 ? kThumbnailPixels / scale : kThumbnailPoints;
}
constexpr float kThumbnailX = 30;
constexpr float kNumberX = 55;
constexpr float kMarkX = 0.91f;  // of the row's width
constexpr float kCheckScale = 0.9f;  // the check mark over a row's stars
constexpr float kMarkMargin = 1.5f;  // points the solved marks keep from the row's edges
constexpr float kMarkGap = 1.0f;     // points between the check mark and the stars
const Color4B kShadow(128, 128, 128, 255);
// The tutorial's end opened the list; back then goes to the puzzles-mode screen.
constexpr int kTutorialFromPuzzlesMode = 2;

int menuMode()
{
    // The mode is read from the globals every time, so rows follow a mode change without
    // rebuilding the menu.
    return AppGlobals::getInstance()->menuPlayMode;
}

SubPack* selectedSubPackOf(int pack, int subPack)
{
    // Null when either the pack or its sub-pack cannot be found.
    Pack* p = AppGlobals::getInstance()->getPack(pack);
    return p != nullptr ? p->getSubPack(subPack) : nullptr;
}

// Where a solved row's marks go and how large they are drawn.
struct SolvedMarks {
    Vec2 check;
    float checkScale = 1;
    Vec2 stars;
    float starsScale = 1;
};

// The check mark in the middle of a relax row; in the other modes the check mark on the number's
// line above the stars on the record's line. Marks too tall for a short row (ten rows on a small
// screen) go to the row's top and bottom and are drawn smaller, both by one factor, rather than
// overlap or leave the row; the column moves left rather than cross the window's right edge.
SolvedMarks placeSolvedMarks(float width, float h, const Size& check, const Size& stars,
                             bool withStars)
{
    SolvedMarks marks;
    float columnWidth = 0;
    if (!withStars) {
        // A relax row has only the check mark. It is shrunk, never enlarged, to fit the row's
        // height minus both margins and centred vertically.
        marks.checkScale = check.height > 0 ? std::min(1.0f, (h - 2 * kMarkMargin) / check.height) : 1;
        marks.check.y = h / 2;
        columnWidth = check.width * marks.checkScale;
    } else {
        const float checkHeight = kCheckScale * check.height;
        marks.check.y = 2 * h / 3 - 2;
        marks.stars.y = h / 4;
        marks.checkScale = kCheckScale;
        // Both tests use the check mark's height at kCheckScale. Example: in a 60-point row a
        // 30-point check mark sits at y 38 and 16-point stars at y 15; the stars top out at 23 + 1
        // gap, below the check's bottom at 24.5, and both stay inside the margins, so no shrinking
        // is done.
        const bool apart = marks.stars.y + stars.height / 2 + kMarkGap <= marks.check.y - checkHeight / 2;
        const bool inside = marks.stars.y - stars.height / 2 >= kMarkMargin &&
                            marks.check.y + checkHeight / 2 <= h - kMarkMargin;
        if (!apart || !inside) {
            const float both = checkHeight + stars.height;
            // Example: in a 30-point row the same marks fail the gap test; both = 27 + 16 = 43, so
            // k = (30 - 3 - 1) / 43 ≈ 0.605. The stars centre lands at about 6.3 and the check at
            // about 20.3.
            const float k = both > 0 ? std::min(1.0f, (h - 2 * kMarkMargin - kMarkGap) / both) : 1;
            marks.starsScale = k;
            marks.checkScale = kCheckScale * k;
            marks.stars.y = kMarkMargin + k * stars.height / 2;
            marks.check.y = h - kMarkMargin - k * checkHeight / 2;
        }
        columnWidth = std::max(check.width * marks.checkScale, stars.width * marks.starsScale);
    }
    // Example: with a 320-point row and a 60-point wide column, 0.91 × 320 = 291.2 would cross the
    // edge, so x becomes 320 - 1.5 - 30 = 288.5.
    const float x = std::min(kMarkX * width, width - kMarkMargin - columnWidth / 2);
    marks.check.x = x;
    marks.stars.x = x;
    return marks;
}

LocalizeLabel* rowLabel(const std::string& text, float size)
{
    return LocalizeLabel::create(text, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

}  // namespace

// These statics are shared by every PuzzleMenu, so a choice made through selectSubPack() carries
// over to the menu that is shown next.
int PuzzleMenu::selectedPack_ = 0;
int PuzzleMenu::selectedSubPack_ = 0;
int PuzzleMenu::puzzleCount_ = 0;
long PuzzleMenu::pageSize_ = kSubPackPageSize;

PuzzleMenu* PuzzleMenu::create(int kind)
{
    auto* menu = new (std::nothrow) PuzzleMenu(kind);
    if (menu != nullptr && menu->initWithKind(kind)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

PuzzleMenu::~PuzzleMenu()
{
    // Drops the references this menu took on its kept sheets.
    releaseThumbnailSheets();
}

bool PuzzleMenu::initWithKind(int kind)
{
    if (!Layer::init() || !menuscreen::finishInit(this)) {
        return false;
    }
    kind_ = kind;
    // Starts with no kept sheets and releases any that were held.
    releaseThumbnailSheets();
    return true;
}

int PuzzleMenu::selectSubPack(int pack, int subPack)
{
    SubPack* chosen = selectedSubPackOf(pack, subPack);
    if (chosen == nullptr) {
        log("PuzzleMenu::selectSubPack: no sub-pack %d in pack %d", subPack, pack);
        // An unknown sub-pack keeps the previous selection and count and returns that count.
        return puzzleCount_;
    }
    puzzleCount_ = chosen->getPuzzleCount();
    selectedPack_ = pack;
    selectedSubPack_ = subPack;
    return puzzleCount_;
}

int PuzzleMenu::firstPuzzle() const
{
    if (kind_ == kPuzzleMenuFixedBlock) {
        return 0;
    }
    SubPack* subPack = selectedSubPackOf(selectedPack_, selectedSubPack_);
    return subPack != nullptr ? subPack->getFirst() : 0;
}

bool PuzzleMenu::showsRecords() const
{
    const int mode = menuMode();
    return mode == kPlayModeChallenge || mode == kPlayModeDaily;
}

void PuzzleMenu::initMenus()
{
    // The bar and table are built once; later calls only rerun the base initialization.
    if (!areMenusBuilt()) {
        // The fixed-block list's title follows the player's language like the rest of the bar.
        if (kind_ == kPuzzleMenuFixedBlock) {
            addNavigationBar("Fixed block", kPackNameDailypuzzle);
        } else {
            addNavigationBar("Puzzles", -1);
        }
        createTableView();
    }
    MenuLayer::initMenus();
}

void PuzzleMenu::createTableView()
{
    const float w = menuscreen::winWidth();
    const float h = menuscreen::winHeight();
    Sprite* bar = menuscreen::sprite(uienv::safeAreaTopInset() >= 1 ? "topbar_long"
                                                                                   : "topbar");
    const float barHeight = bar != nullptr ? bar->getContentSize().height : 0;
    if (bar != nullptr) {
        bar->setPosition(Vec2(w / 2, barHeight / 2));
        bar->setFlippedY(true);
        const float barWidth = bar->getContentSize().width;
        if (barWidth > 0 && barWidth < w) {
            bar->setScaleX(w / barWidth);
        }
    }

    pageIndicator_ = PVPageViewIndicator::create();
    if (pageIndicator_ != nullptr) {
        pageIndicator_->setSpaceBetweenIndexNodes(kDotSpacing);
        pageIndicator_->setIndexNodesScale(kDotScale);
        pageIndicator_->setContentSize(Size(w, barHeight));
        pageIndicator_->setDirection(ui::PageViewIndicator::kHorizontal);
        // The dots cover the whole bar and sit kDotsBelowCentre points below its middle; taps
        // anywhere in the bar go to the indicator.
        pageIndicator_->setPosition(Vec2(w / 2, barHeight / 2 - kDotsBelowCentre));
        pageIndicator_->setTouchRect(Rect(0, 0, w, barHeight));
        pageIndicator_->setPageCallback([this](int64_t page) { jumpToPage(page); });
        addChild(pageIndicator_, 1);
    }

    const float navHeight = getNavigationBar() != nullptr ? getNavigationBar()->getContentSize().height : 0;
    const float available = h - (barHeight + navHeight);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(kRowFrame);
    // Without the row frame, rows are sized so that exactly kMinimumRows of them fill the space.
    cellSize_ = frame != nullptr ? frame->getOriginalSize() : Size(w, available / kMinimumRows);
    cellScale_ = 1;
    // Counts whole rows. Example: 400 points for 60-point rows gives floor(6.67) = 6.
    rowsPerPage_ = cellSize_.height > 0 ? std::floor(available / cellSize_.height) : kMinimumRows;
    if (rowsPerPage_ < kMinimumRows) {
        // When too few rows fit, the row is shrunk to make exactly kMinimumRows of them. Its width
        // and cellScale_ shrink by the same factor, so thumbnails and labels scale with it.
        const float rowHeight = std::floor(available / kMinimumRows);
        cellSize_.width = rowHeight * cellSize_.width / cellSize_.height;
        cellScale_ = rowHeight / cellSize_.height;
        cellSize_.height = rowHeight;
        rowsPerPage_ = kMinimumRows;
    }
    // The height is then stretched so the rows exactly fill the space: 400 / 6 ≈ 66.7 in the
    // example above.
    cellSize_.height = available / rowsPerPage_;

    tableView_ = PVTableView::create(this, Size(w, available));
    if (tableView_ != nullptr) {
        tableView_->setDelegate(this);
        tableView_->setBounceable(true);
        tableView_->setClippingToBounds(true);
        tableView_->setDirection(ScrollView::VERTICAL);
        const float y = (h - available) / 2;
        tableView_->setPosition(Vec2(0, menuscreen::isTablet() ? y : y - 1));
        tableView_->setVerticalFillOrder(TableView::TOP_DOWN);
        addChild(tableView_);
        // Equals 1 / (1 - kStretch) ≈ 1.015, the small extra height named by kStretch.
        tableView_->setScaleY(available / (available - kStretch * available));
    }
    if (bar != nullptr) {
        // Added after the table so the bar is drawn over it.
        addChild(bar);
    }
}

void PuzzleMenu::onEnter()
{
    MenuLayer::onEnter();
    AppGlobals* globals = AppGlobals::getInstance();
    if (kind_ == kPuzzleMenuFixedBlock) {
        // The fixed-block list always starts at pack 0, sub-pack 0, with the globals' daily puzzle
        // count.
        puzzleCount_ = globals->getDailyPuzzleCount();
        selectedPack_ = 0;
        selectedSubPack_ = 0;
        screenName_ = "Fixed Block Puzzle Select";
    } else {
        if (getNavigationBar() != nullptr) {
            if (SubPack* subPack = selectedSubPackOf(selectedPack_, selectedSubPack_)) {
                getNavigationBar()->setTitle(globals->getLocalizedPackName(subPack->getName()));
            }
        }
        screenName_ = "Puzzle Select";
    }
    // Set on every entry, because the statics may still hold the other kind's value.
    pageSize_ = kind_ == kPuzzleMenuFixedBlock ? kFixedBlockPageSize : kSubPackPageSize;
    // Cleared so the first page jump is never taken for a repeat and ignored.
    lastPage_ = -1;
    if (pageIndicator_ != nullptr) {
        // One dot per started page: 45 puzzles in pages of 20 rows give (45 + 19) / 20 = 3 dots.
        pageIndicator_->reset((puzzleCount_ + pageSize_ - 1) / pageSize_);
    }
    if (tableView_ != nullptr) {
        tableView_->reloadData();
    }
    // Called only for its scroll; the returned row is not needed here.
    unPlayedPuzzleIdx();
    menureport::screenEntered(screenName_ + " Screen");
}

void PuzzleMenu::onKeyBack()
{
    menureport::button(screenName_ + " Button", "Back Button");
    AppGlobals* globals = AppGlobals::getInstance();
    if (kind_ == kPuzzleMenuFixedBlock) {
        // When the player came straight to the fixed-block list, and not from the tutorial begun
        // on the puzzles-mode screen, back goes into the game instead of a menu.
        if (globals->startMenu == kScreenFixedBlockList &&
            globals->tutorialOrigin != kTutorialFromPuzzlesMode) {
            menunav::startGame();
            return;
        }
        slideOutToRightThen([this] { switchToMenu(kScreenPuzzlesMode); });
        return;
    }
    // A pack of one sub-pack skipped the sub-pack list on the way here, so back skips it too.
    const int back = globals->getSubPackCount(selectedPack_) < 2 ? kScreenPackList : kScreenSubPackList;
    slideOutToRightThen([this, back] { switchToMenu(back); });
}

Size PuzzleMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long PuzzleMenu::numberOfCellsInTableView(TableView*)
{
    return puzzleCount_;
}

void PuzzleMenu::tableCellHighlight(TableView*, TableViewCell* cell)
{
    // The selection mark is created hidden in every row and only toggled here.
    menuscreen::showChild(cell, kSelectionMarkTag, true);
}

void PuzzleMenu::tableCellUnhighlight(TableView*, TableViewCell* cell)
{
    menuscreen::showChild(cell, kSelectionMarkTag, false);
}

void PuzzleMenu::tableCellWillRecycle(TableView*, TableViewCell* cell)
{
    // A row waiting for reuse must not keep a sheet it no longer shows.
    if (Node* thumbnail = cell->getChildByTag(kThumbnailTag)) {
        cell->removeChild(thumbnail, true);
    }
}

void PuzzleMenu::releaseThumbnailSheets()
{
    for (KeptSheet& kept : keptSheets_) {
        // Each kept sheet holds the single retain taken in thumbnailSheet().
        kept.texture->release();
    }
    keptSheets_.clear();
}

Texture2D* PuzzleMenu::getThumbnailTexture() const
{
    // The most recently used sheet, or null when none is kept.
    return keptSheets_.empty() ? nullptr : keptSheets_.back().texture;
}

Texture2D* PuzzleMenu::thumbnailSheet(int sheet)
{
    auto found = std::find_if(keptSheets_.begin(), keptSheets_.end(),
                              [sheet](const KeptSheet& kept) { return kept.sheet == sheet; });
    if (found != keptSheets_.end()) {
        // Moves the hit to the back, so the front is always the least recently used sheet and is
        // the one evicted first.
        std::rotate(found, found + 1, keptSheets_.end());
        return keptSheets_.back().texture;
    }
    char name[32];
    std::snprintf(name, sizeof name,
                  kind_ == kPuzzleMenuFixedBlock ? "thumbda%04d.png" : "thumb%04d.png", sheet);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Loading goes through the shared texture cache, so a sheet evicted earlier may still be
    // cached and returned at once.
    Texture2D* texture = cache->addImage(name);
    if (texture == nullptr) {
        return nullptr;
    }
    texture->retain();
    keptSheets_.push_back(KeptSheet{sheet, texture});
    if (keptSheets_.size() > kKeptThumbnailSheets) {
        keptSheets_.front().texture->release();
        keptSheets_.erase(keptSheets_.begin());
        // The oldest sheet goes once no row shows it any more.
        cache->removeUnusedTexturesSoon();
    }
    return texture;
}

Sprite* PuzzleMenu::createThumbnail(int pack, int puzzle)
{
    // Each pack owns kThumbnailsPerSheet sheet numbers. The sheet is picked by the puzzle's index
    // divided by kThumbnailsPerSheet, and the remainder picks the cell in that sheet.
    Texture2D* texture = thumbnailSheet(pack * kThumbnailsPerSheet + puzzle / kThumbnailsPerSheet);
    if (texture == nullptr) {
        return nullptr;
    }
    const int inSheet = puzzle % kThumbnailsPerSheet;
    const float side = thumbnailSideInSheet();
    // Cells fill the sheet row by row, kThumbnailsPerLine to a line, each one sheet-side square.
    const Rect rect(side * (inSheet % kThumbnailsPerLine), side * (inSheet / kThumbnailsPerLine),
                    side, side);
    return Sprite::createWithTexture(texture, rect, false);
}

TableViewCell* PuzzleMenu::tableCellAtIndex(TableView* table, long idx)
{
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        // A reused cell is emptied, so every row below is built from scratch.
        cell->removeAllChildrenWithCleanup(true);
    } else {
        cell = TableViewCell::create();
    }
    AppGlobals* globals = AppGlobals::getInstance();
    LocalizeManager* texts = LocalizeManager::getInstance();
    const float width = table->getContentSize().width;
    const float h = cellSize_.height;
    // Table rows count from 0 within the sub-pack, while puzzle indices count across the pack.
    const int p = firstPuzzle() + static_cast<int>(idx);
    const int mode = menuMode();
    const bool records = showsRecords();

    if (Sprite* background = menuscreen::sprite(kRowFrame)) {
        const Size size = background->getContentSize();
        background->setPosition(Vec2(width / 2, h / 2));
        background->setScaleX(size.width > 0 ? width / size.width : 1);
        background->setScaleY(size.height > 0 ? h / size.height : 1);
        cell->addChild(background);
    }

    const int record = globals->getPuzzleRecord(p, selectedPack_, mode);
    // A record below 1 counts as unplayed.
    const bool solved = record >= 1;
    const int stars =
        records && solved ? globals->getStarRating(p, selectedPack_, mode, record) : 0;
    const int minimum = globals->getMinimumMoves(p, selectedPack_, mode == kPlayModeDaily);

    if (Sprite* thumbnail = createThumbnail(selectedPack_, p)) {
        // Brings the sheet's square to kThumbnailPoints, then applies the row's own shrink: at
        // content scale 2 with unshrunk rows the factor is 1 × 44 / 44 = 1.
        thumbnail->setScale(cellScale_ * kThumbnailPoints / thumbnailSideInSheet());
        thumbnail->setPosition(Vec2(kThumbnailX, h / 2));
        cell->addChild(thumbnail, 0, kThumbnailTag);
    }
    Sprite* check = solved ? menuscreen::sprite("checkmark") : nullptr;
    Sprite* starSprite = nullptr;
    if (solved && records) {
        // Three or more stars share the third image, and anything below two uses the first.
        starSprite = menuscreen::sprite(stars >= 3 ? "cellstar3" : stars == 2 ? "cellstar2" : "cellstar1");
    }
    const SolvedMarks marks =
        placeSolvedMarks(width, h, check != nullptr ? check->getContentSize() : Size(),
                         starSprite != nullptr ? starSprite->getContentSize() : Size(), records);
    if (check != nullptr) {
        check->setPosition(marks.check);
        check->setScale(marks.checkScale);
        cell->addChild(check, 0, kCheckMarkTag);
    }
    if (starSprite != nullptr) {
        starSprite->setPosition(marks.stars);
        starSprite->setScale(marks.starsScale);
        cell->addChild(starSprite, 0, kStarsTag);
    }
    char number[32];
    // Puzzles are shown numbered from 1.
    std::snprintf(number, sizeof number, " %d", p + 1);
    if (LocalizeLabel* label = rowLabel(texts->getString(kGamePuzzle, "Puzzle") + number, 18)) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->enableShadow(kShadow, Size(0, 1), 0);
        // With a record line the title moves up to two thirds of the row's height, leaving the
        // lower part for the record.
        label->setPosition(Vec2(kNumberX, records ? 2 * h / 3 : h / 2));
        label->setScale(cellScale_);
        cell->addChild(label);
    }
    if (records) {
        std::string line = texts->getString(kGameYourRecord, "Your record:");
        if (solved) {
            char moves[48];
            std::snprintf(moves, sizeof moves, " %d / ", record);
            char best[32];
            std::snprintf(best, sizeof best, " %d", minimum);
            // Example: a record of 14 and a minimum of 12 read "Your record: 14 /  Perfect Move:
            // 12" in the fallback texts.
            line += moves + texts->getString(kGamePerfect, "Perfect Move:") + best;
        } else {
            line += " --";
        }
        if (LocalizeLabel* label = rowLabel(line, 12)) {
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(Vec2(kNumberX, 0.28f * h));
            cell->addChild(label);
        }
    }
    // Since the cell was emptied above, the mark is always added again here, hidden until the row
    // is highlighted.
    if (cell->getChildByTag(kSelectionMarkTag) == nullptr) {
        if (Sprite* mark = menuscreen::sprite("mark_white")) {
            const Size size = mark->getContentSize();
            mark->setScaleX(size.width > 0 ? width / size.width : 1);
            mark->setScaleY(size.height > 0 ? h / size.height : 1);
            mark->setPosition(Vec2(width / 2, h / 2));
            mark->setVisible(false);
            cell->addChild(mark, 0, kSelectionMarkTag);
        }
    }
    return cell;
}

void PuzzleMenu::tableCellTouched(TableView*, TableViewCell* cell)
{
    menuscreen::click();
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    if (profile == nullptr) {
        return;
    }
    // Fixed-block rows are used directly as puzzle numbers; sub-pack rows are offset by the
    // sub-pack's first puzzle.
    const int row = static_cast<int>(cell->getIdx());
    profile->setMode(globals->menuPlayMode);
    if (kind_ == kPuzzleMenuFixedBlock) {
        profile->setPack(0);
        profile->setPuzzle(row);
    } else {
        profile->setPack(selectedPack_);
        profile->setPuzzle(firstPuzzle() + row);
        if (globals->config != nullptr) {
            // Clears the new-puzzle flag of the chosen sub-pack.
            globals->config->clearNewPuzzle(selectedPack_, static_cast<unsigned>(selectedSubPack_));
        }
    }
    slideOutToLeftThen([] { menunav::startGame(); });
    char name[48];
    std::snprintf(name, sizeof name, "%d-%02d-%05d", profile->getMode(),
                  kind_ == kPuzzleMenuFixedBlock ? 0 : selectedPack_, profile->getPuzzle());
    menureport::button(screenName_ + " Button", name);
    if (globals->config != nullptr) {
        globals->config->setPreference("config_open_starter_pack", 1);
    }
    profile->save();
}

long PuzzleMenu::pageOfRow(long firstVisibleRow, long pageSize)
{
    // Adding 1 moves the page on one row early: with 20-row pages, a first visible row of 18 is
    // page 0 and row 19 is page 1. Negative rows and non-positive sizes give page 0.
    return pageSize > 0 && firstVisibleRow >= 0 ? (firstVisibleRow + 1) / pageSize : 0;
}

void PuzzleMenu::scrollViewDidScroll(ScrollView* view)
{
    if (tableView_ == nullptr || view != tableView_ || pageIndicator_ == nullptr) {
        return;
    }
    long first = 0;
    long last = 0;
    tableView_->getVisibleCellRange(&first, &last);
    const long page = pageOfRow(first, pageSize_);
    // Records the page so that a tap on the dot already showing does nothing in jumpToPage().
    lastPage_ = page;
    pageIndicator_->setCurrentIndex(page);
}

void PuzzleMenu::jumpToPage(int64_t page)
{
    if (tableView_ == nullptr || page == lastPage_) {
        return;
    }
    const long pages = pageSize_ > 0 ? (puzzleCount_ + pageSize_ - 1) / pageSize_ : 0;
    page = std::clamp<int64_t>(page, 0, std::max<long>(pages - 1, 0));
    lastPage_ = static_cast<long>(page);
    const float view = tableView_->getViewSize().height;
    const float content = tableView_->getContentSize().height;
    const float lowest = std::min(0.0f, view - content);
    // The first row's top shows at offset view - content, and each page raises that by pageSize
    // rows. Example: view 400, content 1000, 20-row pages of 20 points, page 1: -600 + 400 = -200,
    // which lies inside [-600, 0].
    const float y = std::clamp(view - content + page * pageSize_ * cellSize_.height, lowest, 0.0f);
    tableView_->setContentOffset(Vec2(tableView_->getContentOffset().x, y), false);
}

int PuzzleMenu::unPlayedPuzzleIdx()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->menuPlayMode;
    const int start = mode == kPlayModeDaily ? 0 : firstPuzzle();
    const int pack = mode == kPlayModeDaily ? 0 : selectedPack_;
    const bool starred = mode == kPlayModeChallenge || mode == kPlayModeDaily;
    int target = -1;
    int belowThree = -1;
    for (int i = 0; i < puzzleCount_; ++i) {
        const int record = globals->getPuzzleRecord(start + i, pack, mode);
        if (record == 0) {
            // The first unplayed puzzle is found, and the one before it is chosen so the last
            // solved puzzle stays in view; an unplayed first puzzle chooses itself.
            target = i == 0 ? start : start + i - 1;
            break;
        }
        // Only the first puzzle with under three stars is kept, and it is used only when no puzzle
        // is unplayed.
        if (starred && belowThree < 0 && globals->getStarRating(start + i, pack, mode, record) < 3) {
            belowThree = start + i;
        }
    }
    log("unPlayedPuzzleIdx - %d unThreeStarPuzzleIdx - %d startPuzzle - %d", target, belowThree, start);
    // When every puzzle is played and starred, the last row is chosen.
    int row = target >= 0 ? target - start : belowThree >= 0 ? belowThree - start : puzzleCount_ - 1;
    // Capped at the row that begins the last full page and floored at 0, so a list shorter than a
    // page always shows its top.
    row = std::max(0, std::min(row, puzzleCount_ - static_cast<int>(rowsPerPage_)));
    log("slideToPuzzleIdx - %d totalPuzzle - %d", row, puzzleCount_);
    scrollToRow(row);
    return row;
}

void PuzzleMenu::scrollToRow(int row)
{
    if (tableView_ == nullptr) {
        return;
    }
    const float view = tableView_->getViewSize().height;
    const float content = tableView_->getContentSize().height;
    const float h = cellSize_.height;
    // Rows fill top-down, so row 0's centre is h / 2 below the content's top.
    const float centre = content - row * h - h / 2;
    const Vec2 offset = tableView_->getContentOffset();
    // Scrolls only when the row's centre is out of view, and then centres it, clamped to the
    // scrollable range.
    if (offset.y + centre < 0 || offset.y + centre > view) {
        const float y = std::clamp(view / 2 - centre, std::min(0.0f, -(content - view)), 0.0f);
        tableView_->setContentOffset(Vec2(offset.x, y), false);
    }
    // Called directly so the dots match the new offset.
    scrollViewDidScroll(tableView_);
}
