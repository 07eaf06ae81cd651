/*
 * The play layer: createScene puts it in a tagged scene, and init builds the background, buttons,
 * labels and puzzle node before setUpPuzzle loads the current profile's puzzle. setUpPuzzle resets
 * the move count, hint flags and play clock, and fills the record, star, stamp and title displays
 * for the puzzle. onEnter places the labels according to whether the mode is scored, logs
 * analytics and may start a one-time cloud save. onExit closes the play and hint clocks, logs the
 * puzzle as not completed and saves statistics and the profile. The moves, playStart_/playTime_
 * and hintStart_/hintTime_ fields tie these steps together, and the analytics helpers read them.
 */
#include "game/play/Game.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Utils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/data/Statistics.h"
#include "game/data/ThemesManager.h"
#include "game/play/PlayLook.h"
#include "game/play/PlayServices.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/GCManager.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

using namespace engine;

namespace {

constexpr float kClearedTop = 67.0f;   // below the window's top
constexpr float kStarsTop = 88.0f;
constexpr uint8_t kClearedOpacity = 120;
constexpr int kLabelZ = 5;
constexpr int kClearedZ = 9;
constexpr int kCompactCaptionLanguage = 12;
constexpr float kStarPopScale = 4.0f;
constexpr float kStarPopSeconds = 0.5f;
constexpr int kFirstCloudSaveState = 23;
constexpr int kCloudSaveFailedState = 15;

// Labels of the layer, made as the other screens make theirs.
LocalizeLabel* makeLabel(const std::string& text, float size)
{
    return LocalizeLabel::create(text, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

// A uniformly random value in [-1, 1), as the stamps' tilt has always been drawn.
float randomUnit()
{
    return static_cast<float>(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
}

MenuItemSprite* makeButton(const std::string& base, bool withDisabled, bool navigation,
                           const MenuItem::Callback& callback)
{
    auto name = [navigation](const std::string& frame) {
        return playlook::buttonFrame(frame, navigation);
    };
    // Only undo and restart pass withDisabled, because updateMovesLabel is what turns them off.
    Node* disabled = withDisabled ? uienv::frameSprite(name(base + "_disabled")) : nullptr;
    return MenuItemSprite::create(uienv::frameSprite(name(base)),
                                  uienv::frameSprite(name(base + "_selected")), disabled, callback);
}

}  // namespace

Scene* Game::createScene()
{
    Scene* scene = Scene::create();
    Game* game = Game::create();
    // If the layer fails, the scene is still returned but without a layer. A null scene is
    // returned as null.
    if (scene == nullptr || game == nullptr) {
        return scene;
    }
    scene->setTag(kSceneTag);
    scene->addChild(game, 0, kLayerTag);
    return scene;
}

Game* Game::create()
{
    auto* game = new (std::nothrow) Game();
    if (game != nullptr && game->init()) {
        game->autorelease();
        return game;
    }
    delete game;
    return nullptr;
}

Game::Game() = default;

Game::~Game() = default;

bool Game::init()
{
    if (!GameBase::init()) {
        return false;
    }
    setKeyboardEnabled(true);

    const Size win = Director::getInstance()->getWinSize();
    layout_ = playlook::layoutFor(win, uienv::isTablet());

    // The build order matters. setUpPuzzle uses the star sprites, cleared stamp, buttons, tagged
    // labels and puzzle_ made here, so it must come last. The two clocks are zeroed after it.
    createBackground();
    createButtons();
    createLabels();
    createBoard();

    setUpPuzzle();
    setPlayEnabled(true);
    hintTime_ = 0;
    playTime_ = 0;

    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->isDataSyncEnabled()) {
        playservices::loadStatistics();
    }
    // modeName_ prefixes every mode event and screen name. An unlisted mode leaves it empty.
    switch (globals->getCurrentMode()) {
    case kPlayModeRelax:
        modeName_ = "Relax";
        break;
    case kPlayModeChallenge:
        modeName_ = "Challenge";
        break;
    case kPlayModeDaily:
        modeName_ = "Fixed Block";
        break;
    default:
        break;
    }
    return true;
}

void Game::createBackground()
{
    const Size win = Director::getInstance()->getWinSize();
    playlook::addBackground(this, win);
    challengeOverlay_ = playlook::addChallengeOverlay(this, layout_, win);

    clearedMark_ = Sprite::createWithSpriteFrameName("cleared");
    // An empty sprite stands in when the frame is missing, so later setPosition and setVisible
    // calls never meet null.
    if (clearedMark_ == nullptr) {
        clearedMark_ = Sprite::create();
    }
    clearedMark_->setPosition(Vec2(win.width / 2, win.height - kClearedTop));
    clearedMark_->setOpacity(kClearedOpacity);
    clearedMark_->setVisible(false);
    addChild(clearedMark_, kClearedZ);

    // There are three star sprites, from cellstar1 to cellstar3. getStarSprite maps a count of
    // 1..3 onto indexes 0..2.
    for (int i = 0; i < 3; ++i) {
        const std::string frame = "cellstar" + std::to_string(i + 1);
        Sprite* star = Sprite::createWithSpriteFrameName(frame);
        if (star == nullptr) {
            star = Sprite::create();
        }
        star->setPosition(Vec2(win.width / 2, win.height - kStarsTop));
        star->setVisible(false);
        addChild(star, kLabelZ);
        starSprites_[i] = star;
    }
}

void Game::createButtons()
{
    const Size win = Director::getInstance()->getWinSize();
    previousButton_ =
        makeButton("btn_navleft", false, true, [this](Ref*) { previousButtonPressed(); });
    nextButton_ = makeButton("btn_navright", false, true, [this](Ref*) { nextButtonPressed(); });
    pauseButton_ = makeButton("btn_pause", false, false, [this](Ref*) { pauseButtonPressed(); });
    undoButton_ = makeButton("btn_undo", true, false, [this](Ref*) { undoButtonPressed(); });
    restartButton_ =
        makeButton("btn_reset", true, false, [this](Ref*) { restartButtonPressed(); });

    // The toggle: each state's frame is both its normal and its pressed image.
    auto hintItem = [](const std::string& base) {
        const std::string frame = playlook::buttonFrame(base, false);
        return MenuItemSprite::create(uienv::frameSprite(frame), uienv::frameSprite(frame));
    };
    MenuItemSprite* hintOff = hintItem("btn_hint");
    MenuItemSprite* hintOn = hintItem("btn_hint_selected");
    MenuItemSprite* hintDisabled = hintItem("btn_hint_disabled");
    // Both the off image and the on image carry their own copy of the count, so the number shows
    // in either toggle state. Each copy is centred on its item.
    const std::string count =
        std::to_string(hintTotal(AppGlobals::getInstance()->getCurrentProfile()->getHintPoints()));
    hintCountLabel_ = makeLabel(count, 18.0f);
    hintCountLabel_->setTextColor(Color4B::BLACK);
    hintCountLabel_->setPosition(
        Vec2(hintOff->getContentSize().width / 2, hintOff->getContentSize().height / 2));
    hintOff->addChild(hintCountLabel_);
    hintSelectedLabel_ = makeLabel(count, 18.0f);
    hintSelectedLabel_->setTextColor(Color4B::BLACK);
    hintSelectedLabel_->setPosition(
        Vec2(hintOn->getContentSize().width / 2, hintOn->getContentSize().height / 2));
    hintOn->addChild(hintSelectedLabel_);
    createHintToggle(hintOff, hintOn, hintDisabled);

    // The menu sits at the window's centre line, so the row's window x is taken back by half.
    MenuItem* row[4] = {pauseButton_, hintToggle_, undoButton_, restartButton_};
    // The pause button's width is used to space all four row buttons.
    const float pw = pauseButton_->getContentSize().width;
    for (int i = 0; i < 4; ++i) {
        row[i]->setPosition(
            Vec2(playlook::buttonRowX(layout_, pw, i) - win.width / 2, layout_.buttonRowY));
    }

    // The arrows share this menu but get their positions only in onEnter, where the label places
    // are known.
    buttonMenu_ = Menu::create(pauseButton_, static_cast<MenuItem*>(hintToggle_), undoButton_,
                               restartButton_, previousButton_, nextButton_);
    buttonMenu_->setPosition(Vec2(win.width / 2, 0.0f));
    addChild(buttonMenu_, kLabelZ);
    setMainMenu(buttonMenu_);

    Node* const overlaid[4] = {pauseButton_, hintToggle_, undoButton_, restartButton_};
    playlook::addButtonOverlays(overlaid);
}

void Game::createHintToggle(MenuItem* off, MenuItem* on, MenuItem* disabled)
{
    hintToggle_ = MenuItemToggle::createWithCallback([this](Ref*) { hintButtonPressed(); }, off,
                                                     on, disabled);
    // The toggle starts in the off state, whatever the hint state was before.
    hintToggle_->setSelectedIndex(kHintOff);
}

void Game::createLabels()
{
    LocalizeManager* text = LocalizeManager::getInstance();
    // One language id gets a 16-point caption and every other gets 18.
    const float captionSize =
        text->getCurrentLanguageId() == kCompactCaptionLanguage ? 16.0f : 18.0f;
    struct LabelSpec {
        int tag;
        std::string text;
        float size;
        int stringId;
    };
    // A stringId of -1 means the label keeps its literal text with no string index. The moves
    // caption, moves count and record start hidden, and onEnter shows them in scored modes.
    const LabelSpec specs[] = {
        {kMovesCaptionTag, text->getString("game_moves", "Moves"), captionSize, 59},
        {kMovesLabelTag, "", 34.0f, -1},
        {kRecordLabelTag, "Record --", 12.0f, -1},
        {kPuzzleCaptionTag, text->getString("game_puzzle", "Puzzle"), 18.0f, 208},
        {kPuzzleLabelTag, "", 34.0f, -1},
        {kPackLabelTag, "Beginner", 16.0f, -1},
    };
    auto* themes = Singleton<ThemesManager>::getInstance();
    // Without a ThemesManager every label is drawn in white.
    const Color3B colour = themes != nullptr ? themes->getThemeColor() : Color3B::WHITE;
    for (const LabelSpec& spec : specs) {
        LocalizeLabel* label = makeLabel(spec.text, spec.size);
        if (spec.stringId >= 0) {
            label->setStringIndex(spec.stringId);
        }
        label->setTextColor(Color4B(colour, 255));
        label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        addChild(label, kLabelZ, spec.tag);
        if (spec.tag == kMovesCaptionTag || spec.tag == kMovesLabelTag ||
            spec.tag == kRecordLabelTag) {
            label->setVisible(false);
        }
    }
}

Rect Game::getCounterBox() const
{
    // This needs challengeOverlay_, which createBackground sets, and it is derived from the
    // overlay's bounding box.
    return playlook::counterBox(challengeOverlay_->getBoundingBox());
}

void Game::createBoard()
{
    // board_ owns a 6 by 6 board whose content size matches the puzzle node's.
    board_.reset(Board::create(6, 6));
    board_->setContentSize(layout_.boardSize);
    createPuzzleNode();
    puzzle_->setContentSize(layout_.boardSize);
    puzzle_->setPosition(layout_.boardOrigin);
    addChild(puzzle_, kLabelZ);
}

void Game::createPuzzleNode()
{
    puzzle_ = GuidePuzzle::create(this);
    AppGlobals::getInstance()->tutorialOrigin = 0;
}

void Game::onEnter()
{
    Node::onEnter();
    const Size win = Director::getInstance()->getWinSize();
    const int mode = AppGlobals::getInstance()->getCurrentMode();
    // Challenge and daily are the scored modes. The challenge overlay, moves caption, count and
    // record are visible only in those.
    const bool scored = mode == kPlayModeChallenge || mode == kPlayModeDaily;
    const playlook::LabelPlaces places = playlook::labelPlaces(layout_, win, scored);
    for (Node* node : {static_cast<Node*>(challengeOverlay_), getChildByTag(kMovesCaptionTag),
                       getChildByTag(kMovesLabelTag), getChildByTag(kRecordLabelTag)}) {
        if (node != nullptr) {
            node->setVisible(scored);
        }
    }
    const struct {
        int tag;
        Vec2 position;
    } labels[] = {
        {kMovesCaptionTag, places.movesCaption}, {kMovesLabelTag, places.movesCount},
        {kRecordLabelTag, places.record},        {kPuzzleCaptionTag, places.puzzleCaption},
        {kPuzzleLabelTag, places.puzzleNumber},  {kPackLabelTag, places.pack},
    };
    for (const auto& place : labels) {
        if (Node* label = getChildByTag(place.tag)) {
            label->setPosition(place.position);
        }
    }
    for (Sprite* star : starSprites_) {
        star->setPosition(places.stars);
    }
    // A long word for "Moves" would run past the counter's box: drawn smaller to fit it,
    // centred on the column like the count under it.
    if (auto* caption = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesCaptionTag))) {
        const float width = playlook::movesCaptionWidth(layout_, getCounterBox());
        // A width of zero or less leaves the caption at its own size.
        if (width > 0) {
            caption->setFitWidth(width);
        }
    }
    clearedMark_->setPosition(places.puzzleNumber);
    // The arrows are in the button menu, which sits at the window's centre line.
    previousButton_->setPosition(Vec2(places.previousArrowX - win.width / 2, places.arrowY));
    nextButton_->setPosition(Vec2(places.nextArrowX - win.width / 2, places.arrowY));

    const std::string screen = modeName_ + " Game Screen";
    const std::string enter = "{" + makeEventParameter("Enter", "Finish") + "}";
    AnalyticsManager::getInstance()->logEvent(screen.c_str(), enter.c_str());
    AnalyticsManager::getInstance()->logEventWithoutParameters(modeName_.c_str());

    Config* config = AppGlobals::getInstance()->config;
    // This runs only while that state is 0. The state is set to 1 and saved even when the network
    // or sign-in check skips the save, so the attempt is made at most once per config.
    if (config != nullptr && config->getState(kFirstCloudSaveState) == 0) {
        if (AppGlobals::getInstance()->isInternetReachable() &&
            GCManager::getInstance()->isSignedIn()) {
            playservices::saveStatistics([](int errorCode) {
                log("errorCode = %d", errorCode);
                if (Config* saved = AppGlobals::getInstance()->config) {
                    // An errorCode of 1 writes 0 into the failed-save state, and any other code
                    // writes 1.
                    saved->setState(kCloudSaveFailedState, errorCode != 1 ? 1 : 0, true);
                }
            });
        }
        config->setState(kFirstCloudSaveState, 1, false);
        config->save();
    }
}

void Game::onExit()
{
    Node::onExit();
    stopTimer();
    if (puzzle_ != nullptr && puzzle_->isHintActive()) {
        // A hint still showing at exit is timed up to now, so hintTime_ covers it.
        hintTime_ = utils::getTimeInMilliseconds() - hintStart_;
    }
    // Exiting always logs the puzzle as not completed, using the play time stopTimer has just set.
    logPuzzleDetail(false);
    saveProgress();
}

void Game::saveProgress()
{
    AppGlobals* globals = AppGlobals::getInstance();
    if (globals->statistics != nullptr) {
        globals->statistics->save(Statistics::kMoves);
    }
    if (PlayerProfile* profile = globals->getCurrentProfile()) {
        profile->save();
    }
}

void Game::stopTimer()
{
    // playTime_ is the time since setUpPuzzle last set playStart_.
    playTime_ = utils::getTimeInMilliseconds() - playStart_;
}

void Game::logPuzzleDetail(bool completed)
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    char difficulty[32];
    // The difficulty is the mode, then the pack padded to two digits. For example, mode 1 and pack
    // 3 give "1-03".
    std::snprintf(difficulty, sizeof difficulty, "%d-%02d", mode, globals->getCurrentPack());
    const std::string parameters =
        "{" + makeEventParameterInt("Mode", mode) + "," +
        makeEventParameterInt("Completion", completed ? 1 : 0) + "," +
        makeEventParameterPercent("Moves", getCountedMoves()) + "," +
        makeEventParameter("difficultyId", difficulty) + "," +
        makeEventParameterHour("Time Stamp") + "," +
        makeEventParameterDuration("Time Spending", static_cast<long>(playTime_)) + "," +
        makeEventParameterDuration("Hint Used Time", static_cast<long>(hintTime_)) + "}";
    AnalyticsManager::getInstance()->logEvent("Puzzle Detail", parameters.c_str());
}

void Game::logModeEvent(const char* format, const char* key, const char* value)
{
    char name[128];
    // format must hold a single %s, which takes modeName_. The name is cut to 127 characters.
    std::snprintf(name, sizeof name, format, modeName_.c_str());
    const std::string parameters = "{" + makeEventParameter(key, value) + "}";
    AnalyticsManager::getInstance()->logEvent(name, parameters.c_str());
}

void Game::logModeEventInt(const char* format, const char* key, int value)
{
    char name[128];
    std::snprintf(name, sizeof name, format, modeName_.c_str());
    const std::string parameters = "{" + makeEventParameterInt(key, value) + "}";
    AnalyticsManager::getInstance()->logEvent(name, parameters.c_str());
}

Sprite* Game::getStarSprite(int stars) const
{
    // Any count outside 1..3, including 0 for a puzzle not yet scored, yields null so callers skip
    // the star.
    if (stars < 1 || stars > 3) {
        return nullptr;
    }
    return starSprites_[stars - 1];
}

void Game::setUpPuzzle()
{
    // Guide marks are removed only when the puzzle node is a GuidePuzzle.
    if (auto* guide = dynamic_cast<GuidePuzzle*>(puzzle_)) {
        guide->removeGuideMarks();
    }
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    const int mode = profile->getMode();
    const bool daily = mode == kPlayModeDaily;
    puzzleNumber_ = profile->getPuzzle();
    packIndex_ = profile->getPack();
    minimumMoves_ = globals->getMinimumMoves(puzzleNumber_, packIndex_, daily);

    // The previous puzzle's blocks are cleared before loadPuzzle adds the new ones.
    puzzle_->removeAllChildrenWithCleanup(true);
    auto* themes = Singleton<ThemesManager>::getInstance();
    // Before any theme is current the first theme's blocks are drawn.
    const int blockSet =
        themes != nullptr && themes->getCurrentThemeId() >= 0 ? themes->getCurrentThemeId() : 0;
    puzzle_->loadPuzzle(puzzleNumber_, packIndex_, blockSet, daily);

    const int record = globals->getPuzzleRecord(static_cast<unsigned>(puzzleNumber_),
                                                static_cast<unsigned>(packIndex_), mode);
    for (Sprite* star : starSprites_) {
        star->setVisible(false);
    }
    const bool scored = mode == kPlayModeChallenge || daily;
    auto* recordLabel = dynamic_cast<LocalizeLabel*>(getChildByTag(kRecordLabelTag));
    const std::string recordText =
        LocalizeManager::getInstance()->getString("game_record", "Record:");
    char line[96];
    // A positive record either shows the earned star at rest plus "record/minimum" in scored
    // modes, or shows the tilted cleared stamp otherwise. For example, a record of 14 with a
    // minimum of 12 reads "Record: 14/12" with the fallback text.
    if (record > 0) {
        if (scored) {
            if (Sprite* star = getStarSprite(globals->getPuzzleStars(
                    static_cast<unsigned>(puzzleNumber_), static_cast<unsigned>(packIndex_), mode))) {
                star->setScale(1.0f);
                star->setVisible(true);
            }
            std::snprintf(line, sizeof line, "%s %d/%d", recordText.c_str(), record, minimumMoves_);
            if (recordLabel != nullptr) {
                recordLabel->setString(line);
            }
        } else {
            const float r1 = randomUnit();
            const float r2 = randomUnit();
            // r1 picks the tilt's side and r2 its size. For example, r1 = 0.2 and r2 = 0.5 give 35
            // degrees. The tilt magnitude runs from 20 to 40 degrees on either side.
            clearedMark_->setRotation(r1 >= 0.0f ? 30.0f + 10.0f * r2 : -30.0f - 10.0f * r2);
            clearedMark_->setVisible(true);
        }
    } else {
        clearedMark_->setVisible(false);
        if (scored && recordLabel != nullptr) {
            // Before any record, scored modes show dashes, such as "Record: --/12".
            std::snprintf(line, sizeof line, "%s --/%d", recordText.c_str(), minimumMoves_);
            recordLabel->setString(line);
        }
    }

    const int count = daily ? globals->getDailyPuzzleCount() : globals->getPuzzleCount(packIndex_);
    if (!daily) {
        log("numberOfPuzzlesInPack = %d", count);
    }
    previousButton_->setVisible(puzzleNumber_ > 0);
    // For example, with 20 puzzles, puzzle 0 hides the previous arrow and puzzle 19 hides the next
    // arrow.
    nextButton_->setVisible(puzzleNumber_ < count - 1);

    undoButton_->setEnabled(false);
    // moves_ goes back to zero before updateMovesLabel, which therefore disables undo and restart
    // again.
    moves_ = 0;
    updateMovesLabel();
    puzzle_->clearHint();
    updateHintCounter();
    hintUsed_ = false;
    hintPaymentDue_ = false;

    if (auto* number = dynamic_cast<LocalizeLabel*>(getChildByTag(kPuzzleLabelTag))) {
        // The stored puzzle number starts at 0, so the player sees it plus one.
        number->setString(std::to_string(puzzleNumber_ + 1));
    }
    if (auto* pack = dynamic_cast<LocalizeLabel*>(getChildByTag(kPackLabelTag))) {
        std::string title = globals->getPackTitleOfKind(static_cast<unsigned>(packIndex_), daily);
        // The fixed-block pack has one title in the data; players read it in their language.
        if (daily && !title.empty()) {
            title = LocalizeManager::getInstance()->getString(kPackNameDailypuzzle, title.c_str());
        }
        pack->setString(title);
    }

    if (Config* config = globals->config) {
        // Every setUpPuzzle counts as one more play, including the one made from init.
        const int played = config->getPreference("config_total_played") + 1;
        config->setPreference("config_total_played", played);
        AnalyticsManager::getInstance()->setUserProperty("Total Played",
                                                         std::to_string(played).c_str());
    }
    // The play clock starts only after loading and labelling, so setup time is not counted.
    playStart_ = utils::getTimeInMilliseconds();
    setActive(true);
}

void Game::updateMovesLabel()
{
    if (auto* label = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesLabelTag))) {
        // The label shows getCountedMoves, while the undo and restart buttons depend on the raw
        // moves_.
        label->setString(std::to_string(getCountedMoves()));
    }
    undoButton_->setEnabled(moves_ > 0);
    restartButton_->setEnabled(moves_ > 0);
}

void Game::setPlayEnabled(bool on)
{
    if (buttonMenu_ != nullptr) {
        buttonMenu_->setEnabled(on);
    }
    if (puzzle_ != nullptr) {
        // Blocks stay untouchable while a hint is active, even when play is enabled.
        puzzle_->setBlocksTouchEnabled(on && !puzzle_->isHintActive());
    }
}

void Game::showStars(int stars)
{
    if (Sprite* star = getStarSprite(stars)) {
        // The star pops from 4x down to rest size over half a second. Counts outside 1..3 show
        // nothing.
        star->setScale(kStarPopScale);
        star->setVisible(true);
        star->runAction(ScaleTo::create(kStarPopSeconds, 1.0f));
    }
}
