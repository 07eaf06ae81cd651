/*
 * Runs the scripted lessons on Game's play screen. init relabels the number and pack labels and
 * locks the hint, undo, restart and arrow buttons. createPuzzleNode puts a TutorialPuzzle where
 * Game keeps its puzzle, so Game's calls on puzzle_ reach the lesson. Entering the scene restarts
 * the lesson, which clears leftover popups and the overlay. advanceToNextPuzzle sets up the hint
 * lesson's board instead of loading a puzzle, and onNextPuzzleShown starts that lesson's first
 * step. The lessons open controls through the setters here, and finishTutorial leaves for the
 * screen that matches AppGlobals' tutorialOrigin.
 */
#include "game/play/IngameTutorial.h"

#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/play/LeavePlay.h"
#include "game/play/TutorialLesson.h"
#include "game/play/TutorialMenuDialog.h"
#include "game/play/TutorialPuzzle.h"
#include "game/puzzle/Board.h"
#include "game/services/AnalyticsManager.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <cstdio>
#include <new>

using namespace engine;

namespace {

// String index given to the pack label, so it carries the tutorial caption instead of a pack name.
constexpr int kTutorialStringId = 206;
// Tag of the infinity sign, which is a child of the number label rather than of this layer.
constexpr int kInfinityTag = 1;
// Index of the localized "Record:" caption that showRecord puts in front of the move count.
constexpr int kRecordStringId = 198;
// Z order of the tutorial's pause dialog.
constexpr int kPauseZ = 255;
// Z order of the blinking guides among the hint toggle's children.
constexpr int kHintGuideZ = 20;
// Length of the fade into a new Game scene when the tutorial was started from play.
constexpr float kFadeSeconds = 1.0f;
// Star thresholds for the lesson puzzle: 5 or fewer moves give three stars, exactly 6 give two,
// and any other count gives one (7 moves gives one star).
constexpr int kThreeStarMoves = 5;
constexpr int kTwoStarMoves = 6;
// Hint count shown when a lesson switches the hint toggle on; after the press it drops to
// kHintPressedCount.
constexpr int kLessonHintCount = 3;
constexpr int kHintPressedCount = 2;

// The format's %s takes the mode name, so "%s Tutorial Hint Screen" with mode X becomes "X
// Tutorial Hint Screen". snprintf cuts the name at 127 characters. The same event is logged once
// with the Enter parameter and once without parameters.
void logScreenEvent(const std::string& modeName, const char* format)
{
    char name[128];
    std::snprintf(name, sizeof name, format, modeName.c_str());
    const std::string parameters = "{" + makeEventParameter("Enter", "Finish") + "}";
    AnalyticsManager* analytics = AnalyticsManager::getInstance();
    analytics->logEvent(name, parameters.c_str());
    analytics->logEventWithoutParameters(name);
}

}  // namespace

// The layer goes in under kLayerTag and the scene is tagged kSceneTag, so both can later be found
// by tag.
Scene* IngameTutorial::createScene()
{
    Scene* scene = Scene::create();
    IngameTutorial* layer = IngameTutorial::create();
    if (scene == nullptr || layer == nullptr) {
        return scene;
    }
    scene->setTag(kSceneTag);
    scene->addChild(layer, 0, kLayerTag);
    return scene;
}

// Two-phase creation: nothrow new, then init. On success the layer is autoreleased. When init
// fails the object is deleted, and deleting a null pointer does nothing.
IngameTutorial* IngameTutorial::create()
{
    auto* layer = new (std::nothrow) IngameTutorial();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool IngameTutorial::init()
{
    // Every label and button changed below is looked up after the base init, and each one is
    // skipped when it is absent.
    if (!Game::init()) {
        return false;
    }
    if (auto* number = dynamic_cast<LocalizeLabel*>(getChildByTag(kPuzzleLabelTag))) {
        // The lessons have no number but an infinity sign. It is drawn in the interface face,
        // which has the sign: the number label switches to the Thai face in Thai, which lacks it.
        number->setString("");
        Label* infinity = Label::createWithSystemFont("\xE2\x88\x9E", LocalizeLabel::kBoldFont,
                                                      number->getSystemFontSize());
        if (infinity != nullptr) {
            infinity->setTextColor(number->getTextColor());
            // The sign is centred in the number label's own content box, so it follows the label
            // wherever the label is placed.
            const Size& size = number->getContentSize();
            infinity->setPosition(Vec2(size.width / 2, size.height / 2));
            number->addChild(infinity, 0, kInfinityTag);
        }
    }
    if (auto* pack = dynamic_cast<LocalizeLabel*>(getChildByTag(kPackLabelTag))) {
        pack->setString(LocalizeManager::getInstance()->getString("menu_tutorial", "Tutorial"));
        pack->setStringIndex(kTutorialStringId);
    }
    if (hintToggle_ != nullptr) {
        hintToggle_->setEnabled(false);
        hintToggle_->setSelectedIndex(kHintDisabled);
    }
    if (undoButton_ != nullptr) {
        undoButton_->setEnabled(false);
    }
    if (restartButton_ != nullptr) {
        restartButton_->setEnabled(false);
    }
    if (previousButton_ != nullptr) {
        previousButton_->setVisible(false);
    }
    if (nextButton_ != nullptr) {
        nextButton_->setVisible(false);
    }
    // Clears the re-entry guard that onKeyBack sets while it opens the pause dialog.
    openingPause_ = false;
    return true;
}

void IngameTutorial::createPuzzleNode()
{
    // puzzle_ is set to the same node, so Game code that works through puzzle_ drives the lesson.
    tutorialPuzzle_ = TutorialPuzzle::create(this);
    puzzle_ = tutorialPuzzle_;
}

void IngameTutorial::showRecord()
{
    auto* record = dynamic_cast<LocalizeLabel*>(getChildByTag(kRecordLabelTag));
    if (record == nullptr) {
        return;
    }
    const std::string caption =
        LocalizeManager::getInstance()->getString(kRecordStringId, "Record:");
    char text[128];
    // With no moves yet, the record reads as the caption followed by "--". Otherwise it shows the
    // counted moves, the same figure as the moves label.
    if (moves_ == 0) {
        std::snprintf(text, sizeof text, "%s --", caption.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s %d", caption.c_str(), getCountedMoves());
    }
    record->setString(text);
}

// Resets the move count and both labels, hides all three star sprites and clears the pause flag
// before each lesson restart.
void IngameTutorial::setUpPuzzle()
{
    moves_ = 0;
    updateMovesLabel();
    showRecord();
    for (int stars = 1; stars <= 3; ++stars) {
        if (Sprite* star = getStarSprite(stars)) {
            star->setVisible(false);
        }
    }
    paused_ = false;
}

void IngameTutorial::updateMovesLabel()
{
    if (auto* label = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesLabelTag))) {
        label->setString(std::to_string(getCountedMoves()));
    }
}

// Left empty: switching play on or off has no effect in the tutorial, where the lessons lock and
// unlock the controls themselves.
void IngameTutorial::setPlayEnabled(bool /*on*/) {}

void IngameTutorial::onEnterTransitionDidFinish()
{
    // The base Node handler runs first. The lesson starts only after the enter transition has
    // finished.
    Node::onEnterTransitionDidFinish();
    restartPuzzle();
}

void IngameTutorial::restartPuzzle()
{
    setUpPuzzle();
    tutorialPuzzle_->restartLesson();
    showHintToggleGuide(false);
    // Open lesson popups and the overlay go; the lesson's own dialogs were shown afresh.
    std::vector<Node*> leftovers;
    for (Node* child : getChildren()) {
        if (child->getTag() == PVPopup::kPopupTag || child->getTag() == kOverlayTag) {
            leftovers.push_back(child);
        }
    }
    for (Node* child : leftovers) {
        child->removeFromParentAndCleanup(true);
    }
    if (hintToggle_ != nullptr) {
        hintToggle_->setEnabled(false);
        hintToggle_->setSelectedIndex(kHintDisabled);
    }
    // Pause stays locked until a lesson enables it through setPauseButtonEnabled.
    setPauseButtonEnabled(false);
    logScreenEvent(modeName_, "%s Tutorial Introduction Screen");
}

// Takes the place of loading the next puzzle: it sets up the hint lesson's board and always
// reports success.
bool IngameTutorial::advanceToNextPuzzle()
{
    tutorialPuzzle_->setUpHintLessonBoard();
    logScreenEvent(modeName_, "%s Tutorial Hint Screen");
    return true;
}

void IngameTutorial::onNextPuzzleShown()
{
    // The hint lesson waits in its first step until its board has arrived.
    setActive(true);
    // Only step 0 of the hint lesson is advanced here; later steps are scheduled by the lesson
    // itself.
    if (tutorialPuzzle_->getMode() == tutoriallesson::kHintLesson &&
        tutorialPuzzle_->getStep() == 0) {
        tutorialPuzzle_->scheduleNextStep();
    }
}

void IngameTutorial::onTutorialEvent(int /*event*/) {}

void IngameTutorial::hintButtonPressed()
{
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    if (hintToggle_ != nullptr) {
        // The toggle is locked so it cannot be pressed twice. The counter then shows the pressed
        // count, the guides are removed and the lesson moves on.
        hintToggle_->setEnabled(false);
    }
    setHintCounterText(kHintPressedCount);
    showHintToggleGuide(false);
    tutorialPuzzle_->scheduleNextStep();
}

void IngameTutorial::onPuzzleSolved()
{
    // Stars appear only when the current mode is challenge, and they come from the fixed
    // thresholds. No record, statistic or achievement is written here.
    if (AppGlobals::getInstance()->getCurrentMode() == kPlayModeChallenge) {
        const int stars = moves_ <= kThreeStarMoves ? 3 : (moves_ == kTwoStarMoves ? 2 : 1);
        showStars(stars);
    }
    AppGlobals::getInstance()->playSoundEffect("solved.wav");
    showRecord();
}

void IngameTutorial::pauseButtonPressed()
{
    // A second press is ignored while a child under the pause tag is still present.
    if (getChildByTag(kPauseTag) != nullptr) {
        return;
    }
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    onKeyBack();
}

void IngameTutorial::onKeyBack()
{
    // Nothing opens while a pause is already being opened, while a block is being dragged, or
    // while a dialog is shown.
    if (openingPause_ || (board_ != nullptr && board_->isDragging()) || hasOpenDialog()) {
        return;
    }
    openingPause_ = true;
    // The lesson overlay is switched off before the pause dialog appears.
    setOverlayActive(false);
    if (TutorialMenuDialog* dialog = TutorialMenuDialog::create(this)) {
        dialog->show(this, nullptr, -1, kPauseZ, false);
    }
    logPauseEvent("Show", "Finish");
    openingPause_ = false;
}

void IngameTutorial::logPauseEvent(const char* key, const char* value)
{
    logModeEvent("Pause %s Tutorial Impression", key, value);
}

// Enabled selects kHintOff and shows the lesson's hint count. Disabled selects kHintDisabled and
// leaves the counter text unchanged.
void IngameTutorial::setHintToggleState(bool enabled)
{
    if (hintToggle_ == nullptr) {
        return;
    }
    hintToggle_->setEnabled(enabled);
    hintToggle_->setSelectedIndex(enabled ? kHintOff : kHintDisabled);
    if (enabled) {
        setHintCounterText(kLessonHintCount);
    }
}

void IngameTutorial::setHintToggleEnabled(bool enabled)
{
    if (hintToggle_ != nullptr) {
        hintToggle_->setEnabled(enabled);
    }
}

void IngameTutorial::setPauseButtonEnabled(bool enabled)
{
    if (pauseButton_ != nullptr) {
        pauseButton_->setEnabled(enabled);
    }
}

void IngameTutorial::setHintCounterText(int count)
{
    if (hintCountLabel_ != nullptr) {
        hintCountLabel_->setString(std::to_string(count));
    }
    if (hintSelectedLabel_ != nullptr) {
        // The selected-state label always gets the same fixed text, whatever the count.
        hintSelectedLabel_->setString("||");
    }
}

void IngameTutorial::showHintToggleGuide(bool on)
{
    if (hintToggle_ == nullptr) {
        return;
    }
    // Both guide tags are removed first, so repeated calls never stack guides.
    for (int tag = kHintGuideTag; tag <= kHintGuideTag + 1; ++tag) {
        if (Node* guide = hintToggle_->getChildByTag(tag)) {
            guide->removeFromParentAndCleanup(true);
        }
    }
    if (!on) {
        return;
    }
    const Size size = hintToggle_->getContentSize();
    // Guides are drawn at full size on tablets and at 0.8 scale on other devices.
    const float scale = uienv::isTablet() ? 1.0f : 0.8f;
    for (int i = 0; i < 2; ++i) {
        Sprite* guide = Sprite::createWithSpriteFrameName("btn_guide");
        if (guide == nullptr) {
            log("IngameTutorial: no hint button guide art");
            return;
        }
        guide->setFlippedX(i == 1);
        // The second guide is mirrored; the two sit at 9% and 91% of the toggle's width, halfway
        // up.
        guide->setPosition(Vec2((i == 0 ? 0.09f : 0.91f) * size.width, size.height / 2));
        guide->setScale(scale);
        guide->setOpacity(0);
        hintToggle_->addChild(guide, kHintGuideZ, kHintGuideTag + i);
        // Pulses forever: fades to 180 over 0.2 s, holds for 1 s, then fades to 20 over 0.3 s.
        guide->runAction(RepeatForever::create(Sequence::create(
            FadeTo::create(0.2f, 180), DelayTime::create(1.0f), FadeTo::create(0.3f, 20))));
    }
}

void IngameTutorial::setOverlayActive(bool on)
{
    for (Node* child : getChildren()) {
        if (child->getTag() != kOverlayTag) {
            continue;
        }
        // Only overlay-tagged children that are PVLayers are switched; other nodes under that tag
        // are skipped.
        if (auto* layer = dynamic_cast<PVLayer*>(child)) {
            layer->setActive(on);
        }
    }
}

bool IngameTutorial::hasOpenDialog() const
{
    return getChildByTag(kPauseTag) != nullptr;
}

Vec2 IngameTutorial::getMovesLabelPosition() const
{
    Node* label = getChildByTag(kMovesLabelTag);
    // Falls back to the origin when there is no moves label.
    return label != nullptr ? label->getPosition() : Vec2();
}

void IngameTutorial::finishTutorial()
{
    AppGlobals* globals = AppGlobals::getInstance();
    // Puzzles mode sets the starter-pack preference and opens the pack list. Play mode sets the
    // same preference and fades into a new Game scene. Any other origin, kFromSettings included,
    // opens the settings menu without setting the preference.
    switch (globals->tutorialOrigin) {
    case kFromPuzzlesMode:
        globals->config->setPreference(kOpenStarterPackPreference, 1);
        leaveplay::toMenu(kPackListMenu);
        break;
    case kFromPlayMode:
        globals->config->setPreference(kOpenStarterPackPreference, 1);
        if (Scene* game = Game::createScene()) {
            Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, game));
        }
        break;
    default:
        leaveplay::toMenu(kSettingsMenu);
        break;
    }
}
