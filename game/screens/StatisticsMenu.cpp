/*
 * Builds the statistics screen: a four-row table of per-mode statistics inside a framed
 * background, a reset button under the frame, and a line giving the time of the last cloud save.
 * init reads the saved time; initMenus builds the table, frame and reset menu once, then recounts
 * on every call, and recounts again after a storage load when data sync is enabled. The table view
 * pulls rows through tableCellSizeForIndex, numberOfCellsInTableView and tableCellAtIndex, which
 * rebuilds each cell from the statistics text. onEnter reloads the table and redraws the
 * last-saved line. The reset button opens an alert whose answer arrives in dialogDidDismiss.
 */
#include "game/screens/StatisticsMenu.h"

#include "engine/foundation/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/SecureConfig.h"
#include "game/data/Statistics.h"
#include "game/data/StorageManager.h"
#include "game/data/SummaryText.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/AlertView.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace engine;
using namespace engine::extension;

namespace {

// Event name shared by the back-key and reset-button reports.
constexpr const char* kSelectEvent = "Statistics Select";
constexpr float kRowWidth = 300;
constexpr float kPhoneRowHeight = 96;
constexpr float kTabletRowHeight = 90;
constexpr float kTitleRise = 0.8f;  // the texts end below this share of the row's height
constexpr float kTextBoxWidth = 220;
constexpr float kTextBoxHeight = 90;
constexpr float kTextRightMargin = 6;  // points a row's text keeps from the row's right end
// Where a short window leaves no room under the reset button, the last-saved line goes into
// the frame's foot, under the last row's icon: this high and this far above the frame's edge.
constexpr float kFootLineHeight = 14;
constexpr float kFootLineGap = 2;

// Per-row look. kRows is indexed by the table's row index, so its order (general, relax,
// challenge, daily puzzle) is the order of the rows on screen.
struct RowLook {
    const char* icon;
    int titleId;
};
const RowLook kRows[StatisticsMenu::kRowCount] = {{"icon_profile", kMenuStatGeneral},
                                                  {"icon_relax", kMenuRelaxMode},
                                                  {"icon_challenge", kMenuChallengeMode},
                                                  {"icon_dailypuzzle", kMenuDailyPuzzleMode}};

// Always left-aligned horizontally; the enums are cast to int because LocalizeLabel::create takes
// them as ints.
LocalizeLabel* makeLabel(const std::string& text, bool bold, const Size& dimensions,
                         TextVAlignment vertical, float size)
{
    return LocalizeLabel::create(text, bold, dimensions, static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(vertical), size);
}

}  // namespace

// On a failed allocation or init, delete receives nullptr or the half-built object and nullptr is
// returned; on success the screen is autoreleased for its parent to own.
StatisticsMenu* StatisticsMenu::create()
{
    auto* menu = new (std::nothrow) StatisticsMenu();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool StatisticsMenu::init()
{
    // finishInit runs only after Layer::init succeeds, because || stops at the first failure.
    if (!Layer::init() || !menuscreen::finishInit(this)) {
        return false;
    }
    readLastSaved();
    return true;
}

// The value is left empty when there is no config, no user defaults or no stored time, and an
// empty value makes showLastSaved draw nothing.
void StatisticsMenu::readLastSaved()
{
    Config* config = AppGlobals::getInstance()->config;
    lastSaved_ = config != nullptr && config->userDefaults != nullptr
                     ? config->userDefaults->getStringAt(Config::kLastCloudSaveTime, "")
                     : "";
}

void StatisticsMenu::initMenus()
{
    // Building happens once; later calls skip straight to the recount and load below.
    if (!areMenusBuilt()) {
        LocalizeManager* texts = LocalizeManager::getInstance();
        addNavigationBar(texts->getString(kMenuStatistics, "Statistics"), kMenuStatistics);
        const bool tablet = menuscreen::isTablet();
        const float w = menuscreen::winWidth();
        const float navHeight = getNavigationBar()->getContentSize().height;
        // Height left for the table after a top margin (40 on tablets, 20 on phones), the
        // navigation bar and a further 70 points. For example, a 480-point window with a 44-point
        // bar gives 480 - (20 + 44 + 70) = 346.
        const float room = menuscreen::winHeight() - ((tablet ? 40 : 20) + navHeight + 70);
        cellSize_ = Size(kRowWidth, kPhoneRowHeight);
        // The view is sized from the phone row height before the tablet change, so it is always 4
        // × 96 = 384 high; tablet rows of 90 fill 360 of it.
        const Size view(cellSize_.width, kRowCount * cellSize_.height);
        if (tablet) {
            cellSize_ = Size(kRowWidth, kTabletRowHeight);
        }
        table_ = TableView::create(this, view);
        table_->setDelegate(this);
        table_->setBounceable(false);
        table_->setClippingToBounds(false);
        table_->setDirection(ScrollView::VERTICAL);
        table_->setVerticalFillOrder(TableView::TOP_DOWN);
        addChild(table_, 1);
        // Centres the view in room, shifted up by 70. With room 346 and view 384: top = 416 - (-38
        // / 2) = 435, and the table's bottom lands at 51.
        const float top = (room + 70) - (room - view.height) / 2;
        table_->setPosition(Vec2((w - view.width) / 2, top - view.height));

        // Adds a frame piece centred across the window. It returns nullptr when the art is
        // missing, and callers then leave that piece out.
        auto frame = [this, w](const char* name, const Vec2& anchor, float y) -> Sprite* {
            Sprite* piece = menuscreen::sprite(name);
            if (piece != nullptr) {
                piece->setAnchorPoint(anchor);
                piece->setPosition(Vec2(w / 2, y));
                addChild(piece);
            }
            return piece;
        };
        Sprite* topPiece = frame("theme_topcell", Vec2(0.5f, 1), top + 8);
        // y becomes the top cell's lower edge, where the first middle piece hangs.
        float y = top + 8 - (topPiece != nullptr ? topPiece->getContentSize().height : 0);
        for (int i = 0; i < kRowCount; ++i) {
            // Each middle piece starts one point above the truncated lower edge of the one before,
            // so the pieces overlap slightly instead of leaving a gap. A missing piece leaves y
            // unchanged.
            Sprite* middle = frame("theme_midcell", Vec2(0.5f, 1), std::trunc(y) + 1);
            if (middle == nullptr) {
                continue;
            }
            if (tablet) {
                middle->setScaleY(0.88f);
            }
            // The step uses the scaled height, so the 0.88 tablet squash also shortens the stack.
            y = std::trunc(y) + 1 - middle->getContentSize().height * middle->getScaleY();
        }
        // The bottom cell is anchored at its base, so bottomY is the frame's lower edge. It is
        // kept in frameFoot_ for the last-saved line.
        const float bottomY = tablet ? top - view.height + 16 : top - view.height - 8;
        frame("theme_bottomcell", Vec2(0.5f, 0), bottomY);
        frameFoot_ = bottomY;

        MenuButton* reset = MenuButton::create(
            "btn_stat_reset", "btn_stat_reset_selected", "btn_stat_reset_selected",
            texts->getString(kMenuResetStats, "Reset Statistics"),
            [this](Ref* s) { resetButtonDidPress(s); }, 18);
        if (reset != nullptr) {
            reset->setCaptionStringIndex(kMenuResetStats);
            // This position is inside the menu: the button rises by a share of its own height, and
            // the menu sits 30 points below the frame.
            reset->setPosition(Vec2(0, (tablet ? 0.25f : 0.2f) * reset->getContentSize().height));
            resetMenu_ = Menu::create(reset, nullptr);
            resetMenu_->setPosition(Vec2(w / 2, bottomY - 30));
            // As the main menu, it is also switched by setActive below.
            setMainMenu(resetMenu_);
            addChild(resetMenu_, 1);
        }
    }
    recount();
    // Any load result other than 0 leaves the counters from the recount above.
    if (AppGlobals::getInstance()->isDataSyncEnabled()) {
        // A load that ends after the scene is gone is dropped by the guard.
        StorageManager::getInstance()->loadStatistics(life_.guard(std::function<void(int)>([this](int result) {
            if (result == 0) {
                recount();
            }
        })));
    }
    MenuLayer::initMenus();
}

// The table is reloaded after the recount so that tableCellAtIndex rebuilds each row from the new
// counters.
void StatisticsMenu::recount()
{
    if (Statistics* statistics = AppGlobals::getInstance()->statistics) {
        statistics->recountFromRecords();
    }
    if (table_ != nullptr) {
        table_->reloadData();
    }
}

void StatisticsMenu::onEnter()
{
    MenuLayer::onEnter();
    if (table_ != nullptr) {
        table_->reloadData();
    }
    menureport::screenEntered("Statistics Screen");
    // The saved time is read again on each entry, so a save made while another screen was shown
    // appears here.
    readLastSaved();
    showLastSaved();
}

void StatisticsMenu::showLastSaved()
{
    // The old line is removed before the empty check, so repeated entries never stack labels and
    // an emptied time clears the line.
    removeChildByTag(kLastSavedTag, true);
    if (lastSaved_.empty()) {
        return;
    }
    const std::string text =
        summarytext::format(LocalizeManager::getInstance()->getString(localizekeys::kLastSaved,
                                                                      "Last game data saved: %s"),
                            {summarytext::text(lastSaved_)});
    LocalizeLabel* label = makeLabel(text, false, Size(), TextVAlignment::TOP, 14);
    if (label == nullptr) {
        return;
    }
    label->setColor(Color3B::WHITE);
    label->enableShadow(Color4B(30, 30, 30, 200), Size(1, -1), 0);
    const float height = label->getContentSize().height;
    // The line sits 1.5 label-heights above the window's bottom on phones and 0.7 on tablets; a
    // 16-point label lands at 24 on a phone.
    label->setPosition(Vec2(menuscreen::winWidth() / 2, (menuscreen::isTablet() ? 0.7f : 1.5f) * height));
    Node* reset = resetMenu_ != nullptr && resetMenu_->getChildrenCount() > 0
                      ? resetMenu_->getChildren().front()
                      : nullptr;
    if (reset != nullptr) {
        const Rect button = reset->getBoundingBox();
        // The button's box is in the menu's space, so the menu's position is added to compare it
        // with the label in this layer's space.
        const Rect buttonOnScreen(button.origin + resetMenu_->getPosition(), button.size);
        if (label->getBoundingBox().intersectsRect(buttonOnScreen)) {
            label->setFitHeight(kFootLineHeight);
            // On overlap the line is fitted to 14 points and centred 2 + 7 = 9 points above the
            // frame's foot.
            label->setPositionY(frameFoot_ + kFootLineGap + kFootLineHeight / 2);
        }
    }
    addChild(label, 0, kLastSavedTag);
}

void StatisticsMenu::onKeyBack()
{
    menureport::button(kSelectEvent, "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenSettings); });
}

// The reset menu follows the screen's active state, so it cannot be pressed while the screen is
// inactive.
void StatisticsMenu::setActive(bool active)
{
    MenuLayer::setActive(active);
    if (resetMenu_ != nullptr) {
        resetMenu_->setEnabled(active);
    }
}

void StatisticsMenu::resetButtonDidPress(Ref*)
{
    menuscreen::click();
    menureport::button(kSelectEvent, "Reset Statistic");
    LocalizeManager* texts = LocalizeManager::getInstance();
    // The alert reports back to dialogDidDismiss with kResetAlertTag.
    AlertView::create(this, kResetAlertTag, this, texts->getString(kReset, "Reset"),
                      texts->getString(kDlgResetStatsConfirm,
                                       "Do you really want to reset your statistics?\nAll your "
                                       "records will be removed."),
                      texts->getString(kDlgYes, "Yes"), texts->getString(kDlgNo, "No"), "");
}

void StatisticsMenu::dialogDidDismiss(int tag, int result)
{
    // Only result 0 from the reset alert resets anything; other dialogs and other answers are
    // ignored.
    if (tag != kResetAlertTag || result != 0) {
        return;
    }
    // With sync on, the reset also deletes the cloud copy, so no later load merges the old
    // counters back.
    AppGlobals::getInstance()->resetProgress();
    if (table_ != nullptr) {
        table_->reloadData();
    }
}

// Every row has the same size, set in initMenus.
Size StatisticsMenu::tableCellSizeForIndex(TableView*, long)
{
    return cellSize_;
}

long StatisticsMenu::numberOfCellsInTableView(TableView*)
{
    return kRowCount;
}

// Rows do nothing when touched.
void StatisticsMenu::tableCellTouched(TableView*, TableViewCell*)
{
}

TableViewCell* StatisticsMenu::tableCellAtIndex(TableView* table, long idx)
{
    // A reused cell keeps the previous row's sprites and labels, so they are cleared before the
    // row is rebuilt.
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        cell->removeAllChildrenWithCleanup(true);
    } else {
        cell = TableViewCell::create();
    }
    // An index outside the four rows gets a blank cell.
    if (idx < 0 || idx >= kRowCount) {
        return cell;
    }
    const bool tablet = menuscreen::isTablet();
    const float cw = cellSize_.width;
    const float ch = cellSize_.height;
    float foot = 0;  // the texts end above this: the row's bottom, or the separator's top
    // The last row has no separator, so its text may reach the cell's bottom.
    if (idx < kRowCount - 1) {
        if (Sprite* separator = menuscreen::sprite("table_separator70")) {
            separator->setAnchorPoint(Vec2(0.5f, 0));
            separator->setPosition(Vec2(cw / 2, tablet ? 0 : 2));
            if (tablet) {
                separator->setScaleX(0.98f);
            }
            cell->addChild(separator, 0, kSeparatorTag);
            foot = separator->getBoundingBox().getMaxY();
        }
    }
    const std::string title =
        LocalizeManager::getInstance()->getString(kRows[idx].titleId, "");
    LocalizeLabel* titleLabel = makeLabel(title, true, Size(), TextVAlignment::TOP, 14);
    // The strip at the row's top carries the title: the title is centred on it, and where the
    // script's line is taller than the strip (kana, kanji, the Thai face) the strip grows to it.
    Sprite* light = menuscreen::sprite("lightbar");
    // For example, with 20-point strip art and a 26-point title line, the strip is scaled by 1.3
    // and centred 13 points below the row's top.
    const float stripArt = light != nullptr ? light->getContentSize().height : 0;
    const float line = titleLabel != nullptr ? titleLabel->getContentSize().height : 0;
    const float strip = std::max(stripArt, line);
    // This default applies only when the title label could not be made.
    float titleFoot = kTitleRise * ch;
    if (light != nullptr) {
        if (strip > stripArt) {
            light->setScaleY(strip / stripArt);
        }
        light->setPosition(Vec2(cw / 2, ch - strip / 2));
        cell->addChild(light, 0, kLightBarTag);
    }
    float iconWidth = 0;
    if (Sprite* icon = menuscreen::sprite(kRows[idx].icon)) {
        iconWidth = icon->getContentSize().width;
        // The icon is centred 0.7 of its width from the left and at 0.4 of the row's height.
        icon->setPosition(Vec2(0.7f * iconWidth, 0.4f * ch));
        cell->addChild(icon, 0, kIconTag);
    }
    if (titleLabel != nullptr) {
        titleLabel->setAnchorPoint(Vec2(0, 0.5f));
        titleLabel->enableShadow(Color4B(128, 128, 128, 255), Size(-1, 1), 0);
        titleLabel->setPosition(Vec2(0.05f * cw, ch - strip / 2));
        cell->addChild(titleLabel, 1, kTitleTag);
        titleFoot = ch - strip / 2 - line / 2;
    }
    const std::string text = AppGlobals::getInstance()->getStatisticsText(static_cast<int>(idx));
    log("Desc[%zd] : %s", static_cast<size_t>(idx), text.c_str());
    // The text takes the row's width right of the icon, so that no line wraps that the row has
    // room for, and the whole height between the title and the foot, centred in it: there it
    // keeps its size wherever its lines fit, and a text of taller lines (kana, kanji, the Thai
    // face) is drawn only as much smaller as it must be to end below the title and above the
    // separator.
    const float left = 1.25f * std::trunc(iconWidth);
    // The text's upper bound is the higher of the title's lower edge and 0.8 of the row, whichever
    // is lower on screen. The width is at least 220: for a 300-wide row and a 60-wide icon, left =
    // 75 and the width is max(220, 219) = 220.
    const float top = std::min(kTitleRise * ch, titleFoot);
    const Size box(std::max(kTextBoxWidth, cw - left - kTextRightMargin), kTextBoxHeight);
    if (LocalizeLabel* label =
            makeLabel(text, true, box, TextVAlignment::CENTER, tablet ? 10 : 12)) {
        label->setAnchorPoint(Vec2(0, 1));
        // With the top-left anchor, the box's middle sits halfway between top and foot. For top 70
        // and foot 5, the box's top edge is at 37.5 + 45 = 82.5 and the fit height is 65.
        label->setPosition(Vec2(left, (top + foot) / 2 + box.height / 2));
        label->setFitHeight(top - foot);
        cell->addChild(label, 0, kTextTag);
    }
    return cell;
}
