/*
 * Drives the two tutorial lessons on the tutorial's board: it builds each lesson board, runs the
 * script's steps and draws the marks, hand and popups that guide the player. Control runs in a
 * loop. A step is shown; then a popup tap, a dialog answer or a guided block reaching its target
 * calls scheduleNextStep, which asks tutoriallesson::advance for the next step and runs it either
 * at once or through a one-shot timer. While the tutorial is paused, a due step is only recorded
 * in paused_, and resumeTutorial runs it later. Marks are added to the tutorial layer under fixed
 * tags so they can be found and removed, while the hand lives in this node.
 */
#include "game/play/TutorialPuzzle.h"

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeManager.h"
#include "game/data/ThemesManager.h"
#include "game/play/CompleteDialog.h"
#include "game/play/IngameTutorial.h"
#include "game/play/IntroduceDialog.h"
#include "game/play/TutorialBlock.h"
#include "game/play/TutorialLesson.h"
#include "game/puzzle/Board.h"
#include "game/puzzle/BoardCodes.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/MessagePopup.h"
#include "game/ui/PopupDialog.h"
#include "game/ui/UiEnvironment.h"

#include <cstdio>
#include <new>

using namespace engine;
using namespace tutoriallesson;

namespace {

constexpr int kHandZ = 20;
constexpr int kMarkZ = 99;
constexpr int kMovesMarkZ = 10;
constexpr int kGuideZ = 0;
constexpr uint8_t kPulseBright = 180;
constexpr uint8_t kPulseDim = 20;
constexpr float kFadeInSeconds = 0.3f;
constexpr int kShowFromSide = kDialogSideRight;
constexpr int kDismissToSide = kDialogSideLeft;
constexpr float kMovesMarkGap = 3.0f;  // points between the count and each of its marks

// The pulse of the marks: bright, hold, dim (and, for the guide marks, a rest).
ActionInterval* pulse(float rest)
{
    // Fades up to 180 over 0.2 s, holds 1 s, fades down to 20 over 0.3 s, then rests. That is a
    // 1.5 s cycle without rest, or 2 s with the guide marks' 0.5 s rest. The fade never reaches
    // zero, so a running mark stays faintly visible between pulses.
    if (rest > 0.0f) {
        return RepeatForever::create(Sequence::create(
            FadeTo::create(0.2f, kPulseBright), DelayTime::create(1.0f),
            FadeTo::create(0.3f, kPulseDim), DelayTime::create(rest)));
    }
    return RepeatForever::create(Sequence::create(FadeTo::create(0.2f, kPulseBright),
                                                  DelayTime::create(1.0f),
                                                  FadeTo::create(0.3f, kPulseDim)));
}

int currentThemeId()
{
    // Theme id 0 when there is no theme manager; buildBoard uses the id as the block set.
    auto* themes = Singleton<ThemesManager>::getInstance();
    return themes != nullptr ? themes->getCurrentThemeId() : 0;
}

}  // namespace

TutorialPuzzle* TutorialPuzzle::create(IngameTutorial* owner)
{
    auto* puzzle = new (std::nothrow) TutorialPuzzle();
    if (puzzle != nullptr && puzzle->initWithOwner(owner)) {
        puzzle->autorelease();
        return puzzle;
    }
    delete puzzle;
    return nullptr;
}

TutorialPuzzle::~TutorialPuzzle() = default;

bool TutorialPuzzle::initWithOwner(IngameTutorial* owner)
{
    if (!Puzzle::initWithOwner(owner)) {
        return false;
    }
    tutorial_ = owner;
    hintActive_ = false;
    guideMarkCount_ = 0;
    stepBlock_ = nullptr;
    puzzleType_ = 0;
    return true;
}

std::string TutorialPuzzle::text(const char* key, const char* fallback) const
{
    return LocalizeManager::getInstance()->getString(key, fallback);
}

// format holds one %s, filled with the tutorial's mode name (empty without a tutorial). The event
// name is cut at 127 characters, and the single parameter is wrapped in braces.
void TutorialPuzzle::logStepEvent(const char* format, const char* key, const char* value) const
{
    char name[128];
    const std::string mode = tutorial_ != nullptr ? tutorial_->getModeName() : std::string();
    std::snprintf(name, sizeof name, format, mode.c_str());
    const std::string parameters = "{" + makeEventParameter(key, value) + "}";
    AnalyticsManager::getInstance()->logEvent(name, parameters.c_str());
}

// ---- boards

void TutorialPuzzle::buildBoard(const std::vector<int>& values, bool visible)
{
    // Clears every child, the guide marks, the board's contents, the step block and the undo list
    // before the new blocks are added.
    removeAllChildrenWithCleanup(true);
    clearGuideMarks();
    blockCount_ = 0;
    tutorial_->getBoard()->clear();
    stepBlock_ = nullptr;
    undoList_.clear();
    const int blockSet = currentThemeId();
    for (int value : values) {
        TutorialBlock* block = TutorialBlock::create(tutorial_, value, blockSet);
        if (block == nullptr) {
            log("TutorialPuzzle: no block for value %d", value);
            continue;
        }
        // Each block is tagged with its own value, which keeps block tags apart from the hand's
        // tag used by findBlockAt's filter.
        block->setTag(value);
        addBlock(block);
        block->setVisible(visible);
        // Every block starts locked; the guided steps later aim the hint at one block at a time.
        block->setLocked(true);
        ++blockCount_;
    }
    solved_ = false;
    guideMarkCount_ = 0;
}

void TutorialPuzzle::setUpGameLessonBoard()
{
    // The game lesson's blocks start hidden and are revealed step by step through showBlockAt; the
    // hint lesson's board is shown whole.
    buildBoard(gameLessonBoard(), false);
}

void TutorialPuzzle::setUpHintLessonBoard()
{
    buildBoard(hintLessonBoard(), true);
}

// Linear search of the children for a block tagged no higher than kMaxBlockTag that stands on
// (column, row); null when there is none.
TutorialBlock* TutorialPuzzle::findBlockAt(int column, int row) const
{
    for (Node* child : getChildren()) {
        auto* block = dynamic_cast<TutorialBlock*>(child);
        if (block != nullptr && block->getTag() <= kMaxBlockTag &&
            static_cast<int>(block->getColumn()) == column &&
            static_cast<int>(block->getRow()) == row) {
            return block;
        }
    }
    return nullptr;
}

void TutorialPuzzle::showBlockAt(int column, int row)
{
    if (TutorialBlock* block = findBlockAt(column, row)) {
        block->setVisible(true);
        // Opacity is reset to zero so the fade-in starts from invisible.
        block->setOpacity(0);
        block->runAction(FadeIn::create(kFadeInSeconds));
    }
}

// ---- steps

void TutorialPuzzle::restartLesson()
{
    // Removes every mark, any pending timed step and the open popup before restarting at game step
    // 0, so nothing from the old run can fire into the new one.
    clearGuideMarks();
    markGoalBlock(false);
    markMovesCounter(false);
    removeHintMarks();
    unschedule(static_cast<SchedulerSelector>(&TutorialPuzzle::tutorialUpdater));
    dropLessonPopup();
    mode_ = kGameLesson;
    step_ = 0;
    sub_ = 0;
    tutorialInStep();
}

void TutorialPuzzle::tutorialInStep()
{
    // While paused nothing runs; paused_ records that a step is owed, and resumeTutorial runs it
    // once the pause ends.
    if (tutorial_ != nullptr && tutorial_->isPaused()) {
        log("TutorialPuzzle::tutorialInStep pause!");
        paused_ = true;
        return;
    }
    log("TutorialPuzzle::tutorialInStep mode[%d] step[%d] sub[%d]", mode_, step_, sub_);
    paused_ = false;
    switch (mode_) {
    case kGameLesson:
        runGameStep();
        break;
    case kHintLesson:
        runHintStep();
        break;
    default:
        runCompletion();
        break;
    }
}

void TutorialPuzzle::resumeTutorial()
{
    // Runs nothing unless a step was held back by a pause.
    if (paused_) {
        paused_ = false;
        tutorialInStep();
    }
}

void TutorialPuzzle::scheduleNextStep()
{
    // The mode the tutorial is played in: the play-mode menu starts it without setting the
    // menus' mode, which may still hold an earlier choice.
    const Advance next = advance(mode_, step_, sub_, AppGlobals::getInstance()->getCurrentMode());
    mode_ = next.mode;
    step_ = next.step;
    sub_ = next.sub;
    // A delayed step deactivates the tutorial until the timer fires. Any pending timer is
    // cancelled first, so only one step is ever queued. A completion step always runs at once.
    if (next.delay > 0.0f && mode_ != kCompletion) {
        tutorial_->setActive(false);
        unschedule(static_cast<SchedulerSelector>(&TutorialPuzzle::tutorialUpdater));
        scheduleOnce(static_cast<SchedulerSelector>(&TutorialPuzzle::tutorialUpdater),
                     next.delay);
        return;
    }
    tutorialInStep();
}

void TutorialPuzzle::tutorialUpdater(float /*delta*/)
{
    log("tutorialUpdater");
    // Under the pause menu the tutorial stays inactive; closing the menu switches it back on.
    if (!tutorial_->isPaused()) {
        tutorial_->setActive(true);
    }
    // If the tutorial is still paused, tutorialInStep only marks the step as held.
    tutorialInStep();
}

void TutorialPuzzle::runGameStep()
{
    // Game steps: 0 shows the intro dialog, 1 to 5 the explanation popups and marks, 6 to 10 the
    // guided moves, 11 the well-done dialog, and 12 hands over to the hint lesson.
    switch (step_) {
    case 0: {
        logStepEvent("Tutorial %s Game Impression", "Show", "Finish");
        // The board is built hidden at the welcome, and its blocks appear in the following steps.
        setUpGameLessonBoard();
        IntroduceDialog* intro = IntroduceDialog::create(
            text("menu_tutorial", "Tutorial"),
            text("tutorial_welcome", "Welcome to Parvolux\n\nThis is the first lesson for playing "
                                     "Parvolux,\n please have fun!"));
        if (intro != nullptr) {
            intro->setShowFromSide(kShowFromSide);
            intro->setDismissToSide(kDismissToSide);
            intro->show(tutorial_, this, kGameIntroTag, kDialogZ);
        }
        tutorial_->setHintToggleState(false);
        break;
    }
    case 1:
        // Sub 0 shows the goal popup and marks the goal block. Sub 1, the next advance from sub 0,
        // replaces the marks with the goal arrow.
        if (sub_ == 0) {
            logStepEvent("Tutorial %s Game 1/6", "Event", "Start");
            showLessonPopup(text("instructions_goal", "Goal"),
                            {text("tutorial_goal_des1",
                                  "The Goal Block is the most important block\n"),
                             text("tutorial_goal_des2",
                                  "The objective of the game is \nto get the Goal Block out of "
                                  "the board")},
                            kPopupSideTop, true);
            showBlockAt(0, 2);
            markGoalBlock(true);
            tutorial_->setPauseButtonEnabled(true);
        } else {
            markGoalBlock(false);
            displayArrowFromStep(kGoalArrow);
        }
        break;
    case 2:
        logStepEvent("Tutorial %s Game 2/6", "Event", "Start");
        showLessonPopup(text("instructions_horizontal", "Horizontal Blocks"),
                        {text("tutorial_horizontal",
                              "The horizontal blocks can move\nin the horizontal direction only!")},
                        kPopupSideTop, true);
        markGoalBlock(false);
        clearGuideMarks();
        showBlockAt(1, 0);
        showBlockAt(3, 5);
        for (MoveCode arrow : horizontalArrows()) {
            displayArrowFromStep(arrow);
        }
        break;
    case 3:
        logStepEvent("Tutorial %s Game 3/6", "Event", "Start");
        showLessonPopup(text("instructions_vertical", "Vertical Blocks"),
                        {text("tutorial_vertical",
                              "The vertical blocks can move\nin the vertical direction only!")},
                        kPopupSideTop, true);
        clearGuideMarks();
        showBlockAt(2, 2);
        showBlockAt(5, 1);
        for (MoveCode arrow : verticalArrows()) {
            displayArrowFromStep(arrow);
        }
        break;
    case 4:
        logStepEvent("Tutorial %s Hint 4/6", "Event", "Start");
        clearGuideMarks();
        showLessonPopup(text("menu_challenge_mode", "Challenge Mode"),
                        {text("tutorial_challenge",
                              "Parvolux challenges you by counting the moves.\nYou'll need to make "
                              "the best move to earn 3 stars.")},
                        kPopupSideBottom, true);
        markMovesCounter(true);
        break;
    case 5:
        logStepEvent("Tutorial %s Game 5/6", "Event", "Start");
        clearGuideMarks();
        showBlockAt(0, 0);
        showLessonPopup(text("tutorial_solve", "Solve the puzzle"),
                        {text("tutorial_solve_des",
                              "Try to solve the puzzle with our recommendations.")},
                        kPopupSideTop, true);
        markMovesCounter(false);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        // Steps 6 to 10 index solution moves 0 to 4; for example, step 8 shows the third move.
        showStepGuide(gameLessonSolution()[static_cast<size_t>(step_ - kGameSolutionFirstStep)]);
        break;
    case 11: {
        logStepEvent("Tutorial %s Game 6/6", "Event", "Start");
        PopupDialog* done = PopupDialog::create(
            text("game_well_done", "Well Done!"),
            text("tutorial_congrats1", "Congratulations!\nYou got it."));
        if (done != nullptr) {
            done->setShowFromSide(kShowFromSide);
            done->setDismissToSide(kDismissToSide);
            done->show(tutorial_, this, kWellDoneTag, kDialogZ);
        }
        break;
    }
    case 12:
        // The hint lesson's board slides in; its first step runs once it has arrived.
        mode_ = kHintLesson;
        step_ = 0;
        sub_ = 0;
        tutorial_->slideToNextPuzzle();
        break;
    default:
        break;
    }
}

void TutorialPuzzle::runHintStep()
{
    // Hint step 0 has no case here, so it does nothing; advance moves it on to step 1 with no
    // delay.
    switch (step_) {
    case 1: {
        logStepEvent("Tutorial %s Hint Impression", "Show", "Finish");
        logStepEvent("Tutorial %s Hint 1/3", "Event", "Start");
        IntroduceDialog* intro = IntroduceDialog::create(
            text("menu_help", "Tutorial"),
            text("tutorial_hint_des", "\nThis will teach you \nhow to use the hint and\n help you "
                                      "solve the puzzles."));
        if (intro != nullptr) {
            intro->addTopImage("ico_hint");
            intro->setShowFromSide(kShowFromSide);
            intro->setDismissToSide(kDismissToSide);
            intro->show(tutorial_, this, kHintIntroTag, kDialogZ);
        }
        break;
    }
    case 2:
        logStepEvent("Tutorial %s Hint 2/3", "Event", "Start");
        showLessonPopup(text("tutorial_hint_button", "Hint Button"),
                        {text("tutorial_hint_button_des",
                              "When the hint is activated, you will be told which block you have "
                              "to move in which direction.")},
                        kPopupSideTop, false);
        tutorial_->showHintToggleGuide(true);
        tutorial_->setHintToggleState(true);
        break;
    case 3:
        // Step 3 waits on the hint-button popup: dismissing the popup lets popupDidDismiss advance
        // the script, and without a popup the lesson advances directly.
        if (lessonPopup_ != nullptr) {
            lessonPopup_->dismiss();
        } else {
            scheduleNextStep();
        }
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        const MoveCode move =
            hintLessonSolution()[static_cast<size_t>(step_ - kHintSolutionFirstStep)];
        // hintMove_ and stepBlock_ record the move being hinted and the block that must make it;
        // TutorialBlock::didMove compares against stepBlock_.
        hintMove_ = move;
        showHintMove(move);
        stepBlock_ = findBlockAt(boardcodes::moveCodeColumn(move), boardcodes::moveCodeRow(move));
        break;
    }
    case 9: {
        logStepEvent("Tutorial %s Hint 3/3", "Event", "Start");
        PopupDialog* done = PopupDialog::create(
            text("game_well_done", "Well Done!"),
            text("tutorial_congrats2", "Congratulations!\nYou solved it using Hint."));
        if (done != nullptr) {
            done->setShowFromSide(kShowFromSide);
            done->setDismissToSide(kDismissToSide);
            done->show(tutorial_, this, kWellDoneTag, kDialogZ);
        }
        break;
    }
    case 10:
        // The well-done dialog answers once; the completion follows at once.
        mode_ = kCompletion;
        step_ = 0;
        sub_ = 0;
        tutorialInStep();
        break;
    default:
        break;
    }
}

void TutorialPuzzle::runCompletion()
{
    // Shows the closing dialog; its answers arrive in dialogDidSelect and dialogDidDismiss under
    // kCompleteTag.
    CompleteDialog* complete = CompleteDialog::create();
    if (complete != nullptr) {
        complete->setShowFromSide(kShowFromSide);
        complete->setDismissToSide(kDismissToSide);
        complete->show(tutorial_, this, kCompleteTag, kDialogZ);
    }
    logStepEvent("Tutorial %s Complete Impression", "Show", "Finish");
}

// ---- popups and dialogs

void TutorialPuzzle::showLessonPopup(const std::string& title,
                                     const std::vector<std::string>& pages, int side, bool modal)
{
    // A popup requested during a pause is not shown. The step is marked as held instead, so
    // resumeTutorial reruns it and the popup appears then.
    if (tutorial_->isPaused()) {
        paused_ = true;
        return;
    }
    const Size win = Director::getInstance()->getWinSize();
    // Bottom popups are centred 64 points above the window's bottom, top ones 68 points below its
    // top.
    const Vec2 home = side == kPopupSideBottom ? Vec2(win.width / 2, 64.0f)
                                               : Vec2(win.width / 2, win.height - 68.0f);
    MessagePopup* popup = MessagePopup::create(title, pages, home, false);
    if (popup == nullptr) {
        return;
    }
    const float bottom = getPositionY();
    // The popup takes touches from this node's bottom edge up to the window's top.
    popup->setTouchRect(Rect(0.0f, bottom, win.width, win.height - bottom));
    if (!modal) {
        popup->setModal(false);
    }
    popup->setShowFromSide(side);
    popup->setDismissToSide(side);
    popup->show(tutorial_, this, kLessonPopupTag, kDialogZ);
    lessonPopup_ = popup;
}

void TutorialPuzzle::dropLessonPopup()
{
    if (lessonPopup_ == nullptr) {
        return;
    }
    // The member is cleared before the removal, so it never points at a removed popup.
    MessagePopup* popup = lessonPopup_;
    lessonPopup_ = nullptr;
    popup->removeFromParentAndCleanup(true);
}

void TutorialPuzzle::popupOnTap(int /*tag*/, int /*result*/)
{
    log("popupOnTap");
    // A tap on a lesson popup advances the script.
    scheduleNextStep();
}

void TutorialPuzzle::popupWillDismiss(int /*tag*/, int /*result*/)
{
    // The tutorial stays inactive while a popup is leaving.
    tutorial_->setActive(false);
}

void TutorialPuzzle::popupDidDismiss(int /*tag*/, int /*result*/)
{
    // Once the popup is gone, the tutorial is reactivated, the member is cleared and the script
    // advances.
    tutorial_->setActive(true);
    lessonPopup_ = nullptr;
    log("popupDidDismiss");
    scheduleNextStep();
}

void TutorialPuzzle::dialogDidSelect(int tag, int result)
{
    // Result 0 on either intro leaves the tutorial, as does -1 on the completion dialog; the
    // well-done dialog advances the script whatever the result.
    if (tag == kGameIntroTag && result == 0) {
        logStepEvent("Tutorial %s Game Response", "Button Name", "0");
        tutorial_->finishTutorial();
    } else if (tag == kHintIntroTag && result == 0) {
        logStepEvent("Tutorial %s Hint Response", "Button Name", "0");
        tutorial_->finishTutorial();
    } else if (tag == kWellDoneTag) {
        scheduleNextStep();
    } else if (tag == kCompleteTag && result == -1) {
        logStepEvent("Tutorial %s Complete Response", "Button Name", "0");
        tutorial_->finishTutorial();
    }
}

void TutorialPuzzle::dialogDidDismiss(int tag, int result)
{
    // Result -1 from an intro advances the script and result 0 from the completion dialog restarts
    // it; other results under these three tags do nothing. Every other tag advances the script.
    switch (tag) {
    case kGameIntroTag:
        if (result == -1) {
            logStepEvent("Tutorial %s Game Response", "Button Name", "1");
            scheduleNextStep();
        }
        break;
    case kHintIntroTag:
        if (result == -1) {
            logStepEvent("Tutorial %s Hint Response", "Button Name", "1");
            scheduleNextStep();
        }
        break;
    case kCompleteTag:
        if (result == 0) {
            logStepEvent("Tutorial %s Complete Response", "Button Name", "1");
            tutorial_->restartPuzzle();
        }
        break;
    default:
        scheduleNextStep();
        break;
    }
}

// ---- marks and guides

void TutorialPuzzle::removeOwnerChild(int tag)
{
    // Removes one child of the tutorial layer by its tag; a missing child is ignored.
    if (Node* child = tutorial_->getChildByTag(tag)) {
        child->removeFromParentAndCleanup(true);
    }
}

void TutorialPuzzle::markGoalBlock(bool on)
{
    // Both mark tags are removed first, so switching the marks on twice never stacks them.
    removeOwnerChild(kGoalMarkTag);
    removeOwnerChild(kGoalMarkTag + 1);
    if (!on) {
        return;
    }
    TutorialBlock* goal = nullptr;
    for (Node* child : getChildren()) {
        auto* block = dynamic_cast<TutorialBlock*>(child);
        if (block != nullptr && block->isGoal()) {
            goal = block;
            break;
        }
    }
    Sprite* first = Sprite::createWithSpriteFrameName("hintguide_horz_red");
    Sprite* second = Sprite::createWithSpriteFrameName("hintguide_horz_red");
    // Without a goal block or the mark art, the marks are only cleared.
    if (goal == nullptr || first == nullptr || second == nullptr) {
        return;
    }
    // Offset by this node's position, because the marks are added to the tutorial layer rather
    // than to this node.
    const Vec2 c = goal->getCellPosition() + getPosition();
    const Size b = goal->getContentSize();
    const Size m = first->getContentSize();
    // The two marks sit inside the goal block's left and right ends, the second one mirrored.
    // Example: a block centred at x 200, 100 wide, with 20-wide marks puts them at x 160 and 240,
    // so their outer edges meet the block's edges at 150 and 250.
    first->setPosition(Vec2(c.x - b.width / 2 + m.width / 2, c.y));
    second->setFlippedX(true);
    second->setPosition(Vec2(first->getPositionX() + b.width - m.width, c.y));
    int tag = kGoalMarkTag;
    for (Sprite* mark : {first, second}) {
        mark->setOpacity(0);
        tutorial_->addChild(mark, kMarkZ, tag++);
        mark->runAction(pulse(0.0f));
    }
}

void TutorialPuzzle::markMovesCounter(bool on)
{
    removeOwnerChild(kMovesMarkTag);
    removeOwnerChild(kMovesMarkTag + 1);
    if (!on) {
        return;
    }
    Sprite* left = Sprite::createWithSpriteFrameName("challenge_guide");
    Sprite* right = Sprite::createWithSpriteFrameName("challenge_guide");
    if (left == nullptr || right == nullptr) {
        return;
    }
    // The marks point at the count from its two sides. Above and below it (the first idea)
    // they covered the "Moves" caption and the record line: the column holds no free row.
    // The image points down; a quarter turn either way makes it point sideways.
    const Vec2 p = tutorial_->getMovesLabelPosition();
    Node* count = tutorial_->getChildByTag(Game::kMovesLabelTag);
    const float countHalf = count != nullptr ? count->getContentSize().width / 2 : 0.0f;
    // The mark's height gives the horizontal reach because the image is turned a quarter. Example:
    // a 40-wide count, the 3-point gap and a 16-high mark give a reach of 31 on each side.
    const float reach = countHalf + kMovesMarkGap + left->getContentSize().height / 2;
    left->setRotation(-90.0f);
    left->setPosition(Vec2(p.x - reach, p.y));
    right->setRotation(90.0f);
    right->setPosition(Vec2(p.x + reach, p.y));
    int tag = kMovesMarkTag;
    for (Sprite* mark : {left, right}) {
        mark->setOpacity(0);
        tutorial_->addChild(mark, kMovesMarkZ, tag++);
        mark->runAction(pulse(0.0f));
    }
}

void TutorialPuzzle::displayArrowFromStep(int moveCode)
{
    // Decodes the move code into cell, direction and distance, then draws an arrow and line for
    // that block alongside any marks already shown; an empty cell draws nothing.
    const int column = boardcodes::moveCodeColumn(moveCode);
    const int row = boardcodes::moveCodeRow(moveCode);
    const int direction = boardcodes::moveCodeDirection(moveCode);
    const int distance = boardcodes::moveCodeDistance(moveCode);
    log("TutorialPuzzle::displayArrowFromStep block[%d,%d] dir[%d:%d] ", column, row, direction,
        distance);
    if (TutorialBlock* block = findBlockAt(column, row)) {
        showGuideMarks(block, direction, distance);
    }
}

void TutorialPuzzle::showStepGuide(int moveCode)
{
    // Only one guided move is shown at a time, so the earlier hand and marks go first.
    clearGuideMarks();
    TutorialBlock* block =
        findBlockAt(boardcodes::moveCodeColumn(moveCode), boardcodes::moveCodeRow(moveCode));
    // Locks every other block and gives this one the move's target.
    aimHint(moveCode, block != nullptr ? block->getTag() : -1);
    // stepBlock_ becomes null when no block stands on the move's cell.
    stepBlock_ = block;
    if (block == nullptr) {
        return;
    }
    const int direction = boardcodes::moveCodeDirection(moveCode);
    block->showTouchGuide(this, kHandZ, TutorialBlock::kTouchGuideTag, direction);
    showGuideMarks(block, direction, boardcodes::moveCodeDistance(moveCode));
}

void TutorialPuzzle::showGuideForBlock(TutorialBlock* block)
{
    // Redraws the guide from the block's current cell to its hint cell, and only in the game
    // lesson. Example: a horizontal block at column 1 with hint column 4 gets a right move of
    // distance 3; a block already on its hint cell gets no guide.
    for (int i = 0; i < guideMarkCount_; ++i) {
        removeOwnerChild(kGuideMarkTag + i);
    }
    guideMarkCount_ = 0;
    if (mode_ != kGameLesson || block == nullptr) {
        return;
    }
    const int column = static_cast<int>(block->getColumn());
    const int row = static_cast<int>(block->getRow());
    const int targetColumn = static_cast<int>(block->getHintColumn());
    const int targetRow = static_cast<int>(block->getHintRow());
    int direction = 0;
    int distance = 0;
    if (block->isHorizontal()) {
        direction = column < targetColumn ? boardcodes::kMoveRight : boardcodes::kMoveLeft;
        distance = std::abs(targetColumn - column);
    } else {
        direction = row < targetRow ? boardcodes::kMoveDown : boardcodes::kMoveUp;
        distance = std::abs(targetRow - row);
    }
    if (distance == 0) {
        return;
    }
    showStepGuide(boardcodes::makeMoveCode(column, row, direction, distance));
}

void TutorialPuzzle::clearGuideMarks()
{
    // The hand is a child of this node, while the marks are children of the tutorial layer.
    if (Node* hand = getChildByTag(TutorialBlock::kTouchGuideTag)) {
        hand->removeFromParentAndCleanup(true);
    }
    if (tutorial_ != nullptr) {
        for (int i = 0; i < guideMarkCount_; ++i) {
            removeOwnerChild(kGuideMarkTag + i);
        }
    }
    guideMarkCount_ = 0;
}

void TutorialPuzzle::checkHintButtonEnable()
{
    log("checkHintButtonEnable");
    // The hint toggle is enabled only at step 3, whatever the mode.
    tutorial_->setHintToggleEnabled(step_ == 3);
}

void TutorialPuzzle::showGuideMarks(TutorialBlock* block, int direction, int distance)
{
    // Draws an arrow at the far end of the move and a line stretched back toward the block. u is
    // the size of one cell along the block, and the line covers distance minus one cells. Example:
    // a 100-wide horizontal block of length 2 gives u 50; for a move of 3 cells right, the arrow's
    // outer edge lies 150 past the block's right edge, and a 20-wide line image is scaled by
    // 100/20 = 5.
    const bool horizontal =
        direction == boardcodes::kMoveLeft || direction == boardcodes::kMoveRight;
    Sprite* arrow = Sprite::createWithSpriteFrameName(horizontal ? "arrow_horz" : "arrow_vert");
    Sprite* line = Sprite::createWithSpriteFrameName(horizontal ? "line_horz" : "line_vert");
    if (arrow == nullptr || line == nullptr) {
        log("TutorialPuzzle: no guide art");
        return;
    }
    const Vec2 c = block->getCellPosition() + getPosition();
    const Size b = block->getContentSize();
    const float u = (block->isHorizontal() ? b.width : b.height) /
                    static_cast<float>(block->getLength());
    const Size a = arrow->getContentSize();
    const Size l = line->getContentSize();
    const bool tablet = uienv::isTablet();
    // On tablets, e, f and g shift the line slightly; phones only shift vertical lines half a
    // point sideways.
    const float e = tablet ? 0.1f : 0.0f;
    const float f = tablet ? -0.7f : 0.0f;
    const float g = tablet ? 0.3f : 0.5f;
    const float cells = u * static_cast<float>(distance - 1);
    float s = 0.0f;
    switch (direction) {
    case boardcodes::kMoveLeft:
        // A zero-size line image gets a scale of zero rather than a division by zero.
        s = l.width > 0.0f ? cells / l.width : 0.0f;
        arrow->setFlippedX(true);
        arrow->setPosition(Vec2(c.x - u * distance - b.width / 2 + a.width / 2, c.y));
        line->setScaleX(s);
        line->setPosition(
            Vec2(arrow->getPositionX() + a.width / 2 + s * l.width / 2 - e, c.y + f));
        break;
    case boardcodes::kMoveRight:
        s = l.width > 0.0f ? cells / l.width : 0.0f;
        arrow->setPosition(Vec2(c.x + u * distance + b.width / 2 - a.width / 2, c.y));
        line->setFlippedX(true);
        line->setAnchorPoint(Vec2(1.0f, 0.5f));
        line->setScaleX(s);
        line->setPosition(Vec2(arrow->getPositionX() - a.width / 2 + e, c.y + f));
        break;
    case boardcodes::kMoveUp:
        s = l.height > 0.0f ? cells / l.height : 0.0f;
        arrow->setPosition(Vec2(c.x, c.y + u * distance + b.height / 2 - a.height / 2));
        line->setScaleY(s);
        line->setPosition(Vec2(arrow->getPositionX() + g,
                               arrow->getPositionY() - a.height / 2 - s * l.height / 2));
        break;
    default:
        s = l.height > 0.0f ? cells / l.height : 0.0f;
        arrow->setFlippedY(true);
        arrow->setPosition(Vec2(c.x, c.y - u * distance - b.height / 2 + a.height / 2));
        line->setAnchorPoint(Vec2(0.5f, 0.0f));
        line->setScaleY(s);
        line->setPosition(Vec2(arrow->getPositionX() + g, arrow->getPositionY() + a.height / 2));
        break;
    }
    // Marks take consecutive tags after those already shown, and the count grows by two. Several
    // arrows can therefore be on screen together, and clearGuideMarks removes them all.
    int tag = kGuideMarkTag + guideMarkCount_;
    for (Sprite* mark : {arrow, line}) {
        mark->setOpacity(0);
        tutorial_->addChild(mark, kGuideZ, tag++);
        mark->runAction(pulse(0.5f));
    }
    guideMarkCount_ += 2;
}
