/*
 * Builds the achievements list as a scrolling table laid over the current scene. init takes one
 * snapshot of the rows through currentRows, and rows_ is not refreshed while the screen is open.
 * initMenus then adds the background, the navigation bar with its earned count, a three-piece
 * panel and the table inside it. The table asks the data-source overrides for its cells, and these
 * read rows_ and draw each row in fillCell. Closing runs through onKeyBack, which closing_ guards.
 * It then calls finish, which leaves the parent and runs onClosed once.
 */
#include "game/screens/AchievementsMenu.h"

#include "engine/foundation/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/screens/MenuScene.h"
#include "game/screens/MenuScreen.h"
#include "game/services/GCManager_ios.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

using achievements::Achievement;

// The order of the list: single solves first, then streaks, the pack counters by pack, the
// 3-star counts, and the two that take longest.
constexpr Achievement kAchievementDisplayOrder[achievements::kCount] = {
    achievements::kFirstTime,        achievements::kPuzzleMaster,
    achievements::kFastThinking,     achievements::kOnARow,
    achievements::kGreatStart,       achievements::kTriplePerfect,
    achievements::kConsistentSolver, achievements::kScrapingBy,
    achievements::kNovice,           achievements::kSoEasy,
    achievements::kApprentice,       achievements::kMoreDifficultiesPlease,
    achievements::kExpert,           achievements::kMakeThemHarder,
    achievements::kGrandMaster,      achievements::kImAGenius,
    achievements::kCollection,       achievements::kUltimateCollection,
    achievements::kPerfectionist,    achievements::kMoveTheWorld,
    achievements::kParvoloAddicted};

constexpr float kListPanelGap = 8;    // between the bar and the panel, and under the panel
constexpr float kListTableInset = 6;  // the rows stay this far inside the panel's ends
constexpr float kRowTextX = 60;       // titles and descriptions start here in a row
constexpr float kRowTextRight = 10;   // and end this far from its right edge
constexpr float kRowCheckRoom = 30;   // an earned row's texts leave this much room for its mark
constexpr float kRowTitleSize = 16;
constexpr float kRowDescriptionSize = 13;
constexpr float kRowTop = 5;  // the title's top below the row's
constexpr float kRowGap = 2;  // between the title, the description and the bar
constexpr float kRowProgressSize = 12;
constexpr float kProgressBarWidth = 150;
constexpr float kProgressBarHeight = 6;
constexpr float kProgressBarY = 8;
const Color3B kEarnedTitleColour(255, 214, 92);
const Color3B kLockedTitleColour(236, 240, 248);
const Color3B kDescriptionColour(196, 206, 226);
const Color4B kProgressTrackColour(16, 24, 44, 255);
const Color4B kProgressFillColour(245, 183, 0, 255);
const Color4B kRowShadow(20, 28, 48, 255);

LocalizeLabel* rowLabel(const std::string& text, bool bold, const Size& box, float size)
{
    return LocalizeLabel::create(text, bold, box, TextHAlignment::LEFT, TextVAlignment::TOP, size);
}

}  // namespace

std::vector<AchievementsMenu::Row> AchievementsMenu::currentRows()
{
    // A row counts as earned when either the game service's reported identifiers or the game's own
    // record has it. Losing one store still shows the row earned.
    const std::set<std::string>& reported = GCManager_ios::getInstance()->getAchievements();
    std::vector<Row> rows;
    for (Achievement achievement : kAchievementDisplayOrder) {
        const bool earned = reported.count(achievements::identifier(achievement)) != 0 ||
                            achievements::isEarned(achievement);
        rows.push_back({achievement, earned, achievements::progress(achievement)});
    }
    return rows;
}

std::string AchievementsMenu::progressText(const achievements::Progress& progress)
{
    // The value is clamped into 0..goal and then truncated. Example: value 12 with goal 10 gives
    // "10 / 10", and 2.7 with goal 5 gives "2 / 5". fillCell only calls this when goal is above
    // zero.
    const double value = std::clamp(progress.value, 0.0, progress.goal);
    return std::to_string(static_cast<long long>(value)) + " / " +
           std::to_string(static_cast<long long>(progress.goal));
}

AchievementsMenu* AchievementsMenu::create(std::function<void()> onClosed)
{
    auto* menu = new (std::nothrow) AchievementsMenu();
    if (menu != nullptr && menu->init()) {
        menu->onClosed_ = std::move(onClosed);
        menu->setSlideCounter(-1);
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool AchievementsMenu::init()
{
    if (!ArrowTableViewController::init()) {
        return false;
    }
    setTouchListenerEnabled(true);
    // rows_ must be filled before initMenus, since the earned count and the table both read it.
    rows_ = currentRows();
    initMenus();
    return true;
}

void AchievementsMenu::initMenus()
{
    // The guard makes repeated initMenus calls build the children only once.
    if (!areMenusBuilt()) {
        const float w = menuscreen::winWidth();
        const float h = menuscreen::winHeight();
        // The screen hides whatever it is laid over.
        if (Sprite* background = menuscreen::sprite(MenuScene::kBackgroundFrame)) {
            background->setPosition(Vec2(w / 2, h / 2));
            MenuScene::fitBackground(background, Size(w, h));
            addChild(background, -1);
        }
        addNavigationBar(LocalizeManager::getInstance()->getString(localizekeys::kAchievementsTitle,
                                                                   "Achievements"),
                         kStringNone);
        addEarnedCount();
        // The panel runs from kListPanelGap under the bar down to the bottom margin, which is
        // doubled on tablets. Example: window 480 high, bar 44: top is 428, bottom is 8 on a
        // phone.
        const float top = h - getNavigationBar()->getContentSize().height - kListPanelGap;
        const float bottom = menuscreen::isTablet() ? 2 * kListPanelGap : kListPanelGap;
        buildPanel(top, bottom);
        // The table sits kListTableInset inside each end of the panel, so its rows stay clear of
        // the rounded ends.
        buildTable(top - kListTableInset, bottom + kListTableInset);
    }
    MenuLayer::initMenus();
}

void AchievementsMenu::addEarnedCount()
{
    const auto earned =
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.earned; });
    const std::string text = std::to_string(earned) + "/" + std::to_string(rows_.size());
    NavigationBar* navigation = getNavigationBar();
    LocalizeLabel* count = rowLabel(text, true, Size(), kRowTitleSize);
    // If there is no bar or no label, the count is left out and nothing is logged.
    if (navigation == nullptr || count == nullptr) {
        return;
    }
    count->setAnchorPoint(Vec2(1, 0.5f));
    count->setColor(kEarnedTitleColour);
    count->enableShadow(kRowShadow, Size(1, -1), 0);
    // At the bar's right end, level with its title.
    const Size bar = navigation->getContentSize();
    // The count's right edge sits 16 points in from the bar's right end, centred on the bar's
    // height.
    count->setPosition(Vec2(bar.width - 2 * kListPanelGap, bar.height / 2));
    navigation->addChild(count, 1, kCountTag);
    log("AchievementsMenu: %d of %d earned", static_cast<int>(earned),
        static_cast<int>(rows_.size()));
}

void AchievementsMenu::buildPanel(float top, float bottom)
{
    const float w = menuscreen::winWidth();
    Sprite* head = menuscreen::sprite("table_topcell70");
    Sprite* body = menuscreen::sprite("table_midcell70");
    Sprite* foot = menuscreen::sprite("table_bottomcell70");
    // If any of the three frames is missing, no panel is drawn at all rather than a partial one.
    if (head == nullptr || body == nullptr || foot == nullptr) {
        return;
    }
    head->setAnchorPoint(Vec2(0.5f, 1));
    head->setPosition(Vec2(w / 2, top));
    foot->setAnchorPoint(Vec2(0.5f, 0));
    foot->setPosition(Vec2(w / 2, bottom));
    // The middle piece is flat along its height, so one stretched piece fills the gap; it
    // overlaps both ends by a point so no seam shows.
    const float gap =
        top - head->getContentSize().height - (bottom + foot->getContentSize().height);
    body->setAnchorPoint(Vec2(0.5f, 0));
    body->setPosition(Vec2(w / 2, bottom + foot->getContentSize().height - 1));
    body->setScaleY(std::max(gap + 2, 0.0f) / body->getContentSize().height);
    // Head and foot are added after the body at the same z-order, so they draw over the one-point
    // overlaps.
    addChild(body);
    addChild(head);
    addChild(foot);
}

void AchievementsMenu::buildTable(float top, float bottom)
{
    const float w = menuscreen::winWidth();
    // The width is fixed at the row width, and the height is truncated to whole points so the view
    // does not straddle a pixel.
    const Size view(kRowWidth, std::trunc(top - bottom));
    ArrowTableView* table = ArrowTableView::create(this, view, nullptr);
    if (table == nullptr) {
        return;
    }
    table->setDelegate(this);
    table->setBounceable(false);
    table->setDirection(ScrollView::VERTICAL);
    table->setVerticalFillOrder(TableView::TOP_DOWN);
    // The table is centred across the window with its top edge at top.
    table->setPosition(Vec2((w - view.width) / 2, top - view.height));
    addChild(table);
    setTableView(table, view, top);
}

void AchievementsMenu::onEnter()
{
    ArrowTableViewController::onEnter();
    log("AchievementsMenu: shown");
}

void AchievementsMenu::onKeyBack()
{
    if (closing_) {
        return;
    }
    // The flag is set before the slide starts, so further back presses during the animation
    // neither restart it nor reach finish twice.
    closing_ = true;
    slideOutToRightThen([this] { finish(); });
}

void AchievementsMenu::finish()
{
    // The parent may hold the last reference: keep the screen until the report is done.
    retain();
    // The callback is moved out and the member cleared, so it can run at most once even if finish
    // is reached again. It may also be empty if create was given an empty function.
    std::function<void()> onClosed = std::move(onClosed_);
    onClosed_ = nullptr;
    setActive(false);
    removeFromParentAndCleanup(true);
    log("AchievementsMenu: closed");
    if (onClosed) {
        onClosed();
    }
    release();
}

bool AchievementsMenu::onTouchBegan(Touch*, Event*)
{
    // Returning true claims the touch, so it stops here instead of reaching the scene below.
    return true;
}

Size AchievementsMenu::tableCellSizeForIndex(TableView*, long)
{
    return Size(kRowWidth, kRowHeight);
}

long AchievementsMenu::numberOfCellsInTableView(TableView*)
{
    return static_cast<long>(rows_.size());
}

void AchievementsMenu::tableCellTouched(TableView*, TableViewCell*) {}

TableViewCell* AchievementsMenu::tableCellAtIndex(TableView* table, long idx)
{
    // fillCell rebuilds every child, so a reused cell is emptied first; without this, old labels
    // and medals would pile up on it.
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        cell->removeAllChildrenWithCleanup(true);
    } else {
        cell = TableViewCell::create();
    }
    // An index outside rows_ yields an empty cell rather than a read past the vector.
    if (idx >= 0 && idx < static_cast<long>(rows_.size())) {
        // Only the final row is marked last, so only it goes without a separator line.
        fillCell(cell, rows_[static_cast<size_t>(idx)], idx + 1 == static_cast<long>(rows_.size()));
    }
    return cell;
}

void AchievementsMenu::fillCell(TableViewCell* cell, const Row& row, bool last) const
{
    const float cw = kRowWidth;
    const float ch = kRowHeight;
    if (!last) {
        if (Sprite* separator = menuscreen::sprite("table_separator70")) {
            separator->setAnchorPoint(Vec2(0.5f, 0));
            separator->setScaleX(0.95f);
            separator->setPosition(Vec2(cw / 2, 0));
            cell->addChild(separator, 0, kSeparatorTag);
        }
    }
    if (Sprite* medal = menuscreen::sprite(row.earned ? kEarnedFrame : kLockedFrame)) {
        // The medal is centred in the space left of the text. Example: x = 60 / 2 + 2 = 32, y = 80
        // / 2 = 40.
        medal->setPosition(Vec2(kRowTextX / 2 + 2, ch / 2));
        cell->addChild(medal, 1, kMedalTag);
    }
    if (row.earned) {
        if (Sprite* check = menuscreen::sprite("checkmark")) {
            check->setScale(0.8f);
            // The check mark sits in the top-right corner square of kRowCheckRoom: x = 300 - 15 -
            // 2 = 283, y = 80 - 15 - 2 = 63.
            check->setPosition(Vec2(cw - kRowCheckRoom / 2 - 2, ch - kRowCheckRoom / 2 - 2));
            cell->addChild(check, 1, kCheckTag);
        }
    }

    // The title hangs from the row's top; the description fills what is left down to the bar
    // (or the row's foot), shrinking where a script's taller lines would not fit there. An
    // earned row's check mark reaches down beside the description's first line: both texts
    // keep clear of its column.
    const bool counted = !row.earned && row.progress.goal > 0;
    // Example: an earned row gives 300 - 60 - 10 - 30 = 200 points, and a locked row gives 230.
    const float textWidth = cw - kRowTextX - kRowTextRight - (row.earned ? kRowCheckRoom : 0);
    // titleFoot starts at the title's top and drops by the title's height once it exists. If the
    // label fails, the description starts just under kRowTop.
    float titleFoot = ch - kRowTop;
    if (LocalizeLabel* title =
            rowLabel(achievements::title(row.achievement), true, Size(), kRowTitleSize)) {
        title->setAnchorPoint(Vec2(0, 1));
        title->setColor(row.earned ? kEarnedTitleColour : kLockedTitleColour);
        title->enableShadow(kRowShadow, Size(1, -1), 0);
        title->setFitWidth(textWidth);
        title->setPosition(Vec2(kRowTextX, ch - kRowTop));
        cell->addChild(title, 1, kTitleTag);
        titleFoot -= title->getContentSize().height;
    }
    // Example: title 20 high, so titleFoot = 75 - 20 = 55. A counted row reserves 8 + 6 + 2 = 16,
    // so room = floor(55 - 2 - 16) = 37. An uncounted row reserves 2, so room = 51.
    const float foot = counted ? kProgressBarY + kProgressBarHeight + kRowGap : kRowGap;
    const float room = std::floor(titleFoot - kRowGap - foot);
    if (LocalizeLabel* description = rowLabel(achievements::description(row.achievement), false,
                                              Size(textWidth, room), kRowDescriptionSize)) {
        description->setAnchorPoint(Vec2(0, 1));
        description->setColor(kDescriptionColour);
        description->setFitHeight(room);
        description->setPosition(Vec2(kRowTextX, titleFoot - kRowGap));
        cell->addChild(description, 1, kDescriptionTag);
    }

    if (!counted) {
        return;
    }
    // How far along: a gold bar in a dark track, and the numbers beside it.
    Node* progress = Node::create();
    progress->setPosition(Vec2(kRowTextX, kProgressBarY));
    cell->addChild(progress, 1, kProgressTag);
    progress->addChild(
        LayerColor::create(kProgressTrackColour, kProgressBarWidth, kProgressBarHeight));
    // The share is clamped to 0..1, so an overshooting count still fills the track exactly.
    const double share = std::clamp(row.progress.value / row.progress.goal, 0.0, 1.0);
    if (share > 0) {
        // Any progress shows at least one point of fill. Example: share 0.004 gives round(0.6),
        // lifted to 1; share 0.5 gives 75 of 150.
        const float filled =
            std::max(1.0f, std::round(kProgressBarWidth * static_cast<float>(share)));
        progress->addChild(LayerColor::create(kProgressFillColour, filled, kProgressBarHeight));
    }
    if (LocalizeLabel* numbers =
            rowLabel(progressText(row.progress), true, Size(), kRowProgressSize)) {
        numbers->setAnchorPoint(Vec2(0, 0.5f));
        numbers->setColor(kDescriptionColour);
        // The numbers start 8 points past the track's right end and are centred on the bar's
        // height.
        numbers->setPosition(Vec2(kProgressBarWidth + 8, kProgressBarHeight / 2));
        progress->addChild(numbers);
    }
}
