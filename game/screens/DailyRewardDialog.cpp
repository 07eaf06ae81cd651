/*
 * Builds and runs the daily-login reward dialog. create reports an impression, builds the dialog
 * through init and shows it over the parent at once. init swaps in the requested panel frame, then
 * adds the message, the row of day cells, the claim button and two divider lines, each placed as a
 * fraction of that panel's size. The static helpers messageFor, isDayFormat and cutAtCodePoint
 * turn a possibly translated format into a bounded message and use no dialog state, so they can be
 * called on their own. RetentionManager supplies the pending reward and each day's hints,
 * RewardManager the doubling, and the claim button hands the claim back to RetentionManager.
 */
#include "game/screens/DailyRewardDialog.h"

#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/PluralRules.h"
#include "game/data/RetentionManager.h"
#include "game/data/RewardManager.h"
#include "game/data/SummaryText.h"
#include "game/screens/MenuEffects.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"

#include <cstdio>
#include <new>

using namespace engine;

namespace {

// The ladder's last index. With five days this is 4, and a rewardIndex at or past it gets the
// all-claimed text.
constexpr int kLastDay = DailyRewardDialog::kDayCount - 1;
// Opacity, out of 255, given to the cells and labels of days after rewardIndex.
constexpr uint8_t kFutureOpacity = 60;
const Color3B kMessageColour(255, 188, 0);
const Color3B kHintColour(0, 255, 0);
// Fractions of the panel's height: the message between the title and the upper line, the day
// row between the two lines.
constexpr float kMessageY = 0.69f;
constexpr float kMessageHeight = 0.2f;
constexpr float kDayRowY = 0.395f;
constexpr float kCellScale = 0.9f;
// Points kept free between the labels of neighbouring days: Thai, written without spaces
// between words, otherwise reads as one line across the row.
constexpr float kDayLabelGap = 10;

// Forwards to LocalizeLabel::create with the alignment enums cast to the int values it takes.
// Every label in this dialog is made here.
LocalizeLabel* label(const std::string& text, const Size& dimensions, TextHAlignment horizontal,
                     TextVAlignment vertical, float size)
{
    return LocalizeLabel::create(text, true, dimensions, static_cast<int>(horizontal),
                                 static_cast<int>(vertical), size);
}

}  // namespace

DailyRewardDialog* DailyRewardDialog::create(PVLayer* parent, int rewardIndex,
                                             const std::string& panelFrame)
{
    // With no parent there is nothing to show over, so no dialog is built and no impression is
    // reported.
    if (parent == nullptr) {
        return nullptr;
    }
    // The impression is reported before init, so it is counted even if building then fails.
    menureport::event("Daily Reward Dialog Impression", menureport::oneParameter("Show", "Finish"));
    auto* dialog = new (std::nothrow) DailyRewardDialog();
    // A failed init frees the half-built dialog here, since it was never autoreleased.
    if (dialog == nullptr || !dialog->init(rewardIndex, panelFrame)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    dialog->show(parent, nullptr, -1, 255, true);
    return dialog;
}

// Accepts only formats that snprintf can fill with an int and then a C string, the two arguments
// messageFor passes. Order matters, so "%s %d" fails at its first conversion.
bool DailyRewardDialog::isDayFormat(const std::string& format)
{
    int seen = 0;  // 1 after the %d, 2 after the %s
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        // A '%' as the last byte has no conversion, so the format is refused.
        if (i + 1 >= format.size()) {
            return false;
        }
        const char conversion = format[++i];
        if (conversion == '%') {
            continue;
        }
        if (conversion == 'd' && seen == 0) {
            seen = 1;
        } else if (conversion == 's' && seen == 1) {
            seen = 2;
        } else {
            return false;
        }
    }
    // A format with only a %d, or with no conversions at all, ends below 2 and is refused.
    return seen == 2;
}

std::string DailyRewardDialog::cutAtCodePoint(const std::string& text, size_t limit)
{
    if (text.size() <= limit) {
        return text;
    }
    // Example: with limit 4 and a three-byte character in bytes 3 to 5, text[4] is a continuation
    // byte. end steps back to 3, and the result is three bytes, with the whole character dropped.
    // If text[limit] starts a character, nothing is stepped.
    size_t end = limit;
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string DailyRewardDialog::messageFor(int rewardIndex, const std::string& format,
                                          const std::string& completeText, bool pluralLanguage)
{
    // Days at or past the last one show the completed text, which is also cut to kMessageLimit
    // bytes.
    if (rewardIndex >= kLastDay) {
        return cutAtCodePoint(completeText, kMessageLimit);
    }
    // Example: rewardIndex 1 leaves 3 days. With pluralLanguage set, the English plural category
    // of 3 is not "one", so the suffix is "s" and the default format reads "...for 3
    // more\ndays...". At rewardIndex 3 one day is left and the suffix is empty. When
    // pluralLanguage is false, the suffix is always empty.
    const int daysLeft = kLastDay - rewardIndex;
    const char* suffix = pluralLanguage && pluralrules::categoryOf("en", daysLeft) !=
                                               pluralrules::Category::kOne
                             ? "s"
                             : "";
    // A translated format that does not take exactly the days and the suffix is not used.
    const std::string& used = isDayFormat(format) ? format : std::string(kMessageFormat);
    // This first call only measures. snprintf with a null buffer and size 0 returns the length the
    // output needs, or a negative value on an encoding error, which yields an empty message.
    const int needed = std::snprintf(nullptr, 0, used.c_str(), daysLeft, suffix);
    if (needed < 0) {
        return "";
    }
    // The extra byte holds the terminator that snprintf writes. resize then drops it, so the
    // string's size is the text's length.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), used.c_str(), daysLeft, suffix);
    text.resize(static_cast<size_t>(needed));
    return cutAtCodePoint(text, kMessageLimit);
}

bool DailyRewardDialog::init(int rewardIndex, const std::string& panelFrame)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    if (!initWithTitle(texts->getString(kMenuDailyReward, "Daily Reward"))) {
        return false;
    }
    // The content must be a Sprite so its frame can be swapped; any other content fails init.
    auto* panel = dynamic_cast<Sprite*>(getContent());
    if (panel == nullptr) {
        return false;
    }
    // The ladder's own panel first, so the message and the days are placed on the panel shown.
    const std::string frameName = panelFrame.empty() ? kDefaultPanelFrame : panelFrame;
    // A frame name missing from the cache leaves the panel's current frame in place.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        panel->setSpriteFrame(frame);
    }
    // Both read getContent's size, so they must run after the frame swap to match the panel shown.
    addMessage(rewardIndex);
    addDayCells(rewardIndex);

    RetentionManager* retention = RetentionManager::getInstance();
    const bool pending = retention->getPendingReward() != 0;
    const bool tablet = menuscreen::isTablet();
    // With a reward pending the button claims hints. Otherwise it reads Ok, but the same handler
    // still runs.
    const std::string caption = pending
                                    ? texts->getString(kMenuDailyRewardClaimHint, "Claim Hint")
                                    : texts->getString(kDlgOk, "Ok");
    MenuButton* claim = MenuButton::create("btn_daily", "btn_daily_selected", "btn_daily_disabled",
                                           caption, [this](Ref* s) { claimButtonDidPress(s); },
                                           tablet ? 16 : 18);
    const Size p = panel->getContentSize();
    if (claim != nullptr) {
        Menu* buttons = Menu::create(claim, nullptr);
        buttons->setPosition(Vec2(p.width / 2, tablet ? 26 : 28));
        panel->addChild(buttons);
        setButtonMenu(buttons);
    }
    const bool doubled = RewardManager::getInstance()->isRewardDoubled();
    // The title sits at 0.89 of the height only on a tablet with no doubled reward; otherwise it
    // sits at 0.83.
    setTitlePosition(Vec2(p.width / 2, (tablet && !doubled ? 0.89f : 0.83f) * p.height));
    // Two divider lines: the upper one at 0.58 (tablet) or 0.55 of the panel height, the lower one
    // at 0.24.
    for (float y : {(tablet ? 0.58f : 0.55f) * p.height, 0.24f * p.height}) {
        if (Sprite* line = menuscreen::sprite("dialog_daily_reward_line")) {
            line->setPosition(Vec2(p.width / 2, y));
            panel->addChild(line);
        }
    }
    return true;
}

void DailyRewardDialog::addMessage(int rewardIndex)
{
    Node* panel = getContent();
    if (panel == nullptr) {
        return;
    }
    LocalizeManager* texts = LocalizeManager::getInstance();
    const std::string text = messageFor(
        rewardIndex, texts->getString(kMenuDailyRewardDes, kMessageFormat),
        texts->getString(kMenuDailyRewardDesComplete,
                         "Great Job! You've claimed all your hints. \n Come back for more!"),
        texts->getCurrentLanguageId() == 0);
    const Size p = panel->getContentSize();
    const bool tablet = menuscreen::isTablet();
    LocalizeLabel* message = label(text, Size(p.width - 20, kMessageHeight * p.height), TextHAlignment::CENTER,
                                   TextVAlignment::CENTER, tablet ? 14 : 16);
    if (message == nullptr) {
        return;
    }
    message->setColor(kMessageColour);
    message->setPosition(Vec2(p.width / 2, kMessageY * p.height));
    panel->addChild(message);
}

void DailyRewardDialog::addDayCells(int rewardIndex)
{
    Node* panel = getContent();
    if (panel == nullptr) {
        return;
    }
    const Size p = panel->getContentSize();
    const bool tablet = menuscreen::isTablet();
    Node* row = Node::create();
    row->setPosition(Vec2(p.width / 2, kDayRowY * p.height));
    panel->addChild(row);

    RetentionManager* retention = RetentionManager::getInstance();
    const bool doubled = RewardManager::getInstance()->isRewardDoubled();
    const bool pending = retention->getPendingReward() != 0;
    const float fontSize = tablet ? 12 : 14;
    LocalizeManager* texts = LocalizeManager::getInstance();
    // Space between cells is the panel width over 25, truncated to whole points. Example: a
    // 300-point panel gives 12.
    const float padding = static_cast<int>(p.width / (kDayCount * 5));
    // Each cell becomes a child of row and gets its final place from alignChildrenHorizontally at
    // the end. A day whose sprite can't be made is skipped, so the row then holds fewer cells.
    for (int day = 0; day < kDayCount; ++day) {
        Sprite* cell = menuscreen::sprite("icon_hintspack");
        if (cell == nullptr) {
            continue;
        }
        cell->setScale(kCellScale);
        cell->setPosition(Vec2(0, 10));
        row->addChild(cell);
        const Size size = cell->getContentSize();
        Sprite* check = menuscreen::sprite("checkmark");
        if (check != nullptr) {
            check->setAnchorPoint(Vec2(0.4f, 0.5f));
            check->setScale(0.8f);
            check->setPosition(Vec2(size.width / 2, size.height / 2));
            check->setVisible(false);
            cell->addChild(check);
        }
        // The formats come from the tables: filled safely, whatever a translation holds.
        LocalizeLabel* dayLabel = label(
            summarytext::format(texts->getString(localizekeys::kDailyRewardDay, "Day %d"),
                                {summarytext::number(day + 1)}),
            Size(), TextHAlignment::LEFT, TextVAlignment::TOP, fontSize);
        // The day's hint count from RetentionManager, doubled while RewardManager reports
        // doubling. This only changes what is shown.
        const int hints = retention->getRewardForDay(day) * (doubled ? 2 : 1);
        LocalizeLabel* hintLabel = label(
            summarytext::format(texts->getString(localizekeys::kDailyRewardHints, "+%d Hint"),
                                {summarytext::number(hints)}),
            Size(), TextHAlignment::LEFT, TextVAlignment::TOP, fontSize);
        // A label may use its day's width and the padding, less the gap (in the cell's scale).
        const float labelWidth = size.width + (padding - kDayLabelGap) / kCellScale;
        for (LocalizeLabel* text : {dayLabel, hintLabel}) {
            if (text != nullptr) {
                text->setFitWidth(labelWidth);
            }
        }
        if (dayLabel != nullptr) {
            dayLabel->setPosition(Vec2(size.width / 2, 50));
            cell->addChild(dayLabel);
        }
        if (hintLabel != nullptr) {
            hintLabel->setColor(kHintColour);
            hintLabel->setPosition(Vec2(size.width / 2, -10));
            cell->addChild(hintLabel);
        }
        // Three states: days after rewardIndex are faded. Earlier days, and rewardIndex itself
        // when nothing is pending, get the checkmark. rewardIndex with a pending reward gets the
        // turning rays instead.
        if (day > rewardIndex) {
            for (Node* node : {static_cast<Node*>(cell), static_cast<Node*>(dayLabel),
                               static_cast<Node*>(hintLabel)}) {
                if (node != nullptr) {
                    node->setOpacity(kFutureOpacity);
                }
            }
        } else if (day < rewardIndex || !pending) {
            if (check != nullptr) {
                check->setVisible(true);
            }
        } else {
            addRay(cell);
        }
    }
    alignChildrenHorizontally(row, padding);
}

void DailyRewardDialog::addRay(Node* cell)
{
    Sprite* rays = menuscreen::sprite(menueffects::kRayFrame);
    if (rays == nullptr) {
        return;
    }
    const Size size = cell->getContentSize();
    rays->setPosition(Vec2(size.width / 2, size.height / 2));
    // Z-order -1 puts the rays behind the cell's own image.
    cell->addChild(rays, -1);
    menueffects::turnRays(rays);
}

void DailyRewardDialog::alignChildrenHorizontally(Node* node, float padding)
{
    // A null node, or one without children, is left as it is.
    if (node == nullptr || node->getChildrenCount() == 0) {
        return;
    }
    // Example: three children 50 points wide (after scaleX) with padding 10 span 170. x starts at
    // -85, and the centres land at -60, 0 and 60. Each child's y is set to 0.
    float total = 0;
    for (Node* child : node->getChildren()) {
        total += child->getContentSize().width * child->getScaleX();
    }
    total += padding * (node->getChildrenCount() - 1);
    float x = -total / 2;
    for (Node* child : node->getChildren()) {
        const float width = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + width / 2, 0));
        x += width + padding;
    }
}

void DailyRewardDialog::claimButtonDidPress(Ref*)
{
    RetentionManager* retention = RetentionManager::getInstance();
    // The sound is chosen from the pending state as read before claimDailyReward runs.
    AppGlobals::getInstance()->playSoundEffect(retention->getPendingReward() != 0 ? "solved.wav"
                                                                                  : "click.wav");
    // This is called for the Ok caption too, when nothing is pending. The response is reported and
    // the dialog dismissed either way.
    retention->claimDailyReward();
    menureport::buttonValue("Daily Reward Dialog Response", 1);
    dismiss();
}

void DailyRewardDialog::onKeyBack()
{
    // Back closes the dialog without claiming or reporting a response.
    dismiss();
}
