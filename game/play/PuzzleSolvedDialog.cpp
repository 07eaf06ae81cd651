/*
 * Builds and runs the dialog shown when a puzzle is solved: a title chosen by the star count, the
 * star art, the result sentence, captioned rows of move counts, an optional hint-award row, and a
 * row of three buttons. The create functions call layout, which places the text top-down from the
 * title's height and stores where the lowest possible text row ends. It then calls createButtons,
 * which uses that stored height to fit the buttons underneath and hands them to layoutButtons to
 * spread across the panel. Each button handler plays its click, logs the choice to analytics, and
 * then leaves play, moves to the next puzzle or restarts.
 */
#include "game/play/PuzzleSolvedDialog.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/play/GameBase.h"
#include "game/play/LeavePlay.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <new>

using namespace engine;

namespace {

constexpr float kFontSize = 14.0f;
constexpr float kFontSizeTablet = 12.0f;
constexpr float kStarsBelowTitle = 35.0f;
constexpr float kTabletLift = 8.0f;
constexpr float kResultBelowStars = 25.0f;
constexpr float kFirstRowGap = 32.0f;
constexpr float kRowGap = 20.0f;
constexpr float kRowHeight = 20.0f;
constexpr float kTabletStarScale = 0.8f;
constexpr float kHintIconScale = 0.6f;
constexpr float kHintIconX = 18.0f;     // right of the centre line
constexpr float kHintIconLift = 8.4f;
constexpr int kHintIconZ = 2;
constexpr float kButtonRowMargin = 12.0f;
constexpr float kButtonRowAboveBottom = 30.0f;
constexpr float kLineHeight = 1.25f;     // of the font size: where a top-aligned row's text ends
constexpr float kButtonsBelowText = 3.0f;
constexpr float kButtonsAbovePanelEdge = 2.0f;

// Sends one analytics event whose single parameter is the name of the button that was pressed.
void logResponse(const char* button)
{
    const std::string parameters = "{" + makeEventParameter("Button Name", button) + "}";
    AnalyticsManager::getInstance()->logEvent("Solved Dialog Challenge Response",
                                              parameters.c_str());
}

}  // namespace

PuzzleSolvedDialog* PuzzleSolvedDialog::create(int moves, int minimumMoves, int previousRecord,
                                               int stars, bool hintUsed)
{
    return createWithFlag(moves, minimumMoves, previousRecord, stars, hintUsed, false, false);
}

PuzzleSolvedDialog* PuzzleSolvedDialog::createWithFlag(int moves, int minimumMoves,
                                                       int previousRecord, int stars,
                                                       bool hintUsed, bool lastDailyPuzzle,
                                                       bool hintAwarded)
{
    // If layout fails, the dialog is deleted and null is returned; only a fully laid-out dialog is
    // autoreleased.
    auto* dialog = new (std::nothrow) PuzzleSolvedDialog();
    if (dialog != nullptr && dialog->layout(moves, minimumMoves, previousRecord, stars, hintUsed,
                                            lastDailyPuzzle, hintAwarded)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool PuzzleSolvedDialog::layout(int moves, int minimum, int record, int stars, bool /*hintUsed*/,
                                bool last, bool hintAwarded)
{
    std::string title;
    // Three or more stars gets the top title and two stars the middle one. Any other count,
    // including zero, one or a negative number, gets the plain "Good!" title.
    if (stars >= 3) {
        title = dialogtext::text("game_puzzle_master", "Puzzle Master!");
    } else if (stars == 2) {
        title = dialogtext::text("game_well_done", "Well Done!");
    } else {
        title = dialogtext::text("game_good", "Good!");
    }
    if (!initWithTitle(title)) {
        return false;
    }
    lastDailyPuzzle_ = last;
    hintAwarded_ = hintAwarded;
    const bool tablet = uienv::isTablet();
    const float font = tablet ? kFontSizeTablet : kFontSize;
    const Size panel = content_->getContentSize();
    // Layout runs downward from the title's height. On a tablet, the stars and the result line are
    // each lifted by kTabletLift.
    float y = titleY_ - kStarsBelowTitle + (tablet ? kTabletLift : 0.0f);

    // The star frame name is built from the count itself, so a count of 2 loads the frame "star2".
    Node* starImage = uienv::frameSprite("star" + std::to_string(stars));
    starImage->setPosition(Vec2(panel.width / 2, y));
    if (tablet) {
        starImage->setScale(kTabletStarScale);
    }
    content_->addChild(starImage);

    y = y + (tablet ? kTabletLift : 0.0f) - kResultBelowStars;
    // A count of moves reads as its language counts them: the number with the form of the
    // word (or the counter) its plural rule gives, in the language's own order.
    LocalizeManager* texts = LocalizeManager::getInstance();
    auto countedMoves = [texts](int count) {
        return texts->getCountedString(localizekeys::kMovesCount, count, "%d moves");
    };
    std::string result;
    // A best solution shows no move count. Any other result names the number of moves in the
    // player's language.
    if (stars >= 3) {
        result = dialogtext::text("game_best_solution", "You found the best solution!");
    } else {
        result = dialogtext::text("game_solved_puzzle_in", "You solved this puzzle in") + " " +
                 countedMoves(moves);
    }
    LocalizeLabel* resultLabel =
        dialogtext::label(result, 0, 0, static_cast<int>(TextHAlignment::LEFT),
                          static_cast<int>(TextVAlignment::TOP), font);
    resultLabel->setPosition(Vec2(panel.width / 2, y));
    content_->addChild(resultLabel);

    // Captions end and values begin at the panel's centre line.
    auto row = [&](const std::string& caption, const std::string& value) {
        LocalizeLabel* left =
            dialogtext::label(caption, panel.width, kRowHeight,
                              static_cast<int>(TextHAlignment::RIGHT),
                              static_cast<int>(TextVAlignment::TOP), font);
        left->setAnchorPoint(Vec2(1.0f, 0.0f));
        left->setPosition(Vec2(panel.width / 2, y));
        content_->addChild(left);
        LocalizeLabel* right =
            dialogtext::label(value, panel.width, kRowHeight,
                              static_cast<int>(TextHAlignment::LEFT),
                              static_cast<int>(TextVAlignment::TOP), font);
        right->setAnchorPoint(Vec2(0.0f, 0.0f));
        right->setPosition(Vec2(panel.width / 2, y));
        content_->addChild(right);
    };
    // The first captioned row sits 32 below the result line and each later row 20 below the one
    // above it.
    y -= kFirstRowGap;
    row(dialogtext::text("game_perfect", "Perfect move:"),
        " " + countedMoves(minimum));
    y -= kRowGap;
    row(dialogtext::text("game_previous_record", "Previous record:"),
        record != 0 ? " " + countedMoves(record) : std::string(" --"));
    // The hint award's row is the lowest; every solved dialog keeps its buttons under it, so
    // they look the same with or without the award.
    lowestTextBottom_ = y - kRowGap + kRowHeight - kLineHeight * font;
    if (hintAwarded) {
        y -= kRowGap;
        row(dialogtext::text("game_hint_awarded", "Hint awarded:"), " 1x");
        // If the icon frame cannot be made, the award row still shows its text and simply has no
        // icon.
        if (Sprite* icon = Sprite::createWithSpriteFrameName("ico_hint")) {
            icon->setAnchorPoint(Vec2(0.0f, 0.2f));
            icon->setScale(kHintIconScale);
            icon->setPosition(Vec2(panel.width / 2 + kHintIconX, y + kHintIconLift));
            content_->addChild(icon, kHintIconZ);
        }
    }
    createButtons();
    return true;
}

void PuzzleSolvedDialog::createButtons()
{
    const Size win = Director::getInstance()->getWinSize();
    auto* menuButton = MenuItemSprite::create(uienv::frameSprite("btn_result_puzzle"),
                                              uienv::frameSprite("btn_result_puzzle_selected"),
                                              [this](Ref* sender) { menuButtonDidPress(sender); });
    menuButton->setTag(kMenuButtonTag);
    auto* nextButton = MenuItemSprite::create(uienv::frameSprite("btn_result_next"),
                                              uienv::frameSprite("btn_result_next_selected"),
                                              [this](Ref* sender) { nextButtonDidPress(sender); });
    nextButton->setTag(kNextButtonTag);
    // On the last daily puzzle the next button is hidden but stays in the menu. Sizing and
    // layoutButtons still count it, so its slot stays empty.
    nextButton->setVisible(!lastDailyPuzzle_);
    auto* retryButton = MenuItemSprite::create(
        uienv::frameSprite("btn_result_retry"), uienv::frameSprite("btn_result_retry_selected"),
        [this](Ref* sender) { retryButtonDidPress(sender); });
    retryButton->setTag(kRetryButtonTag);
    Menu* menu = Menu::create(static_cast<MenuItem*>(menuButton),
                              static_cast<MenuItem*>(nextButton),
                              static_cast<MenuItem*>(retryButton));
    menu->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(menu);
    setButtonMenu(menu);
    // Button art taller than the room between the text rows and the panel's bottom edge is
    // scaled to fit it: its bottom edge stays where the full-size art's would be, its top
    // comes under the lowest text row.
    float tallest = 0.0f;
    for (Node* item : menu->getChildren()) {
        tallest = std::max(tallest, item->getContentSize().height);
    }
    float rowY = kButtonRowAboveBottom;
    // The lower limit is the bottom edge that full-size art centred at kButtonRowAboveBottom would
    // have, but never less than kButtonsAbovePanelEdge. For example, 80-high art gives max(2, 30 -
    // 40), which is 2.
    const float bottom = std::max(kButtonsAbovePanelEdge, kButtonRowAboveBottom - tallest / 2);
    const float top = lowestTextBottom_ - kButtonsBelowText;
    // Scaling happens only when the art would overlap the text. Example: tallest 80, bottom 2, top
    // 70. Since 82 is greater than 70, every item is scaled by 68/80 = 0.85 and the row is centred
    // at 36. With 40-high art, bottom is 10 and 10 + 40 is not above 70, so nothing is scaled and
    // the row stays at 30.
    if (tallest > 0.0f && top > bottom && bottom + tallest > top) {
        for (Node* item : menu->getChildren()) {
            item->setScale((top - bottom) / tallest);
        }
        rowY = (top + bottom) / 2;
    }
    // rowY is measured from the panel's bottom, but the menu sits at the window centre.
    // Subtracting half the panel height converts it to menu coordinates, which treats the panel as
    // centred on the window.
    layoutButtons(-content_->getContentSize().height / 2 + rowY);
}

void PuzzleSolvedDialog::layoutButtons(float y)
{
    if (buttonMenu_ == nullptr) {
        return;
    }
    // The items are spaced with equal gaps, including one before the first item and one after the
    // last. Example: a 300-wide panel leaves a 276-wide row; three 60-wide buttons take 180, so
    // each gap is 96/4 = 24. The first button's centre is then -138 + 24 + 30 = -84.
    const float rowWidth = content_->getContentSize().width - 2 * kButtonRowMargin;
    float itemsWidth = 0.0f;
    for (Node* item : buttonMenu_->getChildren()) {
        // Scaled widths are used so that buttons shrunk by createButtons are spaced by their drawn
        // size.
        itemsWidth += item->getContentSize().width * item->getScaleX();
    }
    const float count = static_cast<float>(buttonMenu_->getChildrenCount());
    const float gap = (rowWidth - itemsWidth) / (count + 1);
    float x = -rowWidth / 2;
    for (Node* item : buttonMenu_->getChildren()) {
        const float width = item->getContentSize().width * item->getScaleX();
        float correction = 0.0f;
        // These are fixed horizontal nudges by tag: +2 for the menu button, and -12 on a phone or
        // -4 on a tablet for the retry button. They shift where each button is drawn but do not
        // change the running x, so later gaps are unaffected.
        switch (item->getTag()) {
        case kMenuButtonTag:
            correction = 2.0f;
            break;
        case kRetryButtonTag:
            correction = uienv::isTablet() ? -4.0f : -12.0f;
            break;
        default:
            break;
        }
        x += gap;
        item->setPosition(Vec2(x + width / 2 + correction, y));
        x += width;
    }
}

void PuzzleSolvedDialog::menuButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    logResponse("Menu");
    // This handler does not dismiss the dialog itself; it hands off directly to leaving play for
    // the puzzle list.
    leaveplay::toPuzzleList();
}

void PuzzleSolvedDialog::nextButtonDidPress(Ref* /*sender*/)
{
    uienv::playSoundEffect("click.wav");
    // Dismissing may drop the last reference to us before the slide starts.
    retain();
    // Without a GameBase parent nothing is dismissed and no slide happens, but the choice is still
    // logged.
    if (auto* game = dynamic_cast<GameBase*>(getParent())) {
        dismiss();
        game->slideToNextPuzzle();
    }
    logResponse("Next");
    release();
}

void PuzzleSolvedDialog::retryButtonDidPress(Ref* /*sender*/)
{
    // Retry is logged first, then handled exactly like the back key, which plays the click sound.
    logResponse("Retry");
    onKeyBack();
}

void PuzzleSolvedDialog::onKeyBack()
{
    uienv::playSoundEffect("click.wav");
    // The game's board is set up again and play is re-enabled before dismissing. The retain keeps
    // the dialog alive until this method returns.
    retain();
    if (auto* game = dynamic_cast<GameBase*>(getParent())) {
        game->setUpPuzzle();
        game->setPlayEnabled(true);
    }
    dismiss();
    release();
}
