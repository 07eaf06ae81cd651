#include "game/play/Game.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/ScaleTo.h"
#include "engine/foundation/Utils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/AnalyticsManager.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/app/GCManager.h"
#include "game/app/Statistics.h"
#include "game/play/Board.h"
#include "game/play/PlayServices.h"
#include "game/play/PlayMode.h"
#include "game/play/PlayerProfile.h"
#include "game/play/SecurePrefs.h"
#include "game/play/Puzzle.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/LocalizeManager.h"
#include "game/ui/ThemesManager.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

using namespace engine;

namespace {

constexpr float kBoardSide = 300.0f;       // points
constexpr float kBoardLift = 182.0f;       // board origin below the window centre, points
constexpr float kOverlayAbove = 124.0f;    // challenge backdrop above the window centre
constexpr float kOverlayAboveTablet = 124.9f;
constexpr float kTopRowAbove = 202.0f;
constexpr float kSideColumnRight = 107.0f;
constexpr float kSideColumnWidth = 206.0f;
constexpr float kButtonRowBelowBoard = 29.0f;
// The move counter's box on the challenge backdrop (every theme's backdrop is drawn alike):
// this wide, its sides this far in from the backdrop's right, top and bottom edges.
constexpr float kCounterBoxWidth = 88.0f;
constexpr float kCounterBoxInset = 6.0f;
constexpr float kCaptionMargin = 3.0f;  // points between a caption and the box's side
constexpr float kArrowInset = 26.0f;   // challenge arrows from the side column's ends
constexpr float kRelaxArrowInset = 50.0f;
constexpr float kClearedTop = 67.0f;   // below the window's top
constexpr float kStarsTop = 88.0f;
// The record's stars sit above the "Puzzle" caption, on the top edge of the labels' backdrop:
// between the puzzle number and the pack name (the first idea) they covered the foot of the
// number and the top of the name, and the three rows leave no room for them there in any
// language.
constexpr float kStarsAboveTopRow = 23.0f;
constexpr uint8_t kClearedOpacity = 120;
constexpr int kBackgroundZ = 0;
constexpr int kPatternZ = 1;
constexpr int kOverlayZ = 2;
constexpr int kLabelZ = 5;
constexpr int kClearedZ = 9;
constexpr int kButtonOverlayZ = 2;
constexpr float kButtonOverlayLiftTablet = 2.0f;
constexpr int kPatternTheme = 15;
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
    auto* themes = Singleton<ThemesManager>::getInstance();
    auto name = [&](const std::string& frame) {
        if (themes == nullptr) {
            return frame;
        }
        return navigation ? themes->getNavigateButtonImage(frame)
                          : themes->getGameButtonImage(frame);
    };
    Node* disabled = withDisabled ? uienv::frameSprite(name(base + "_disabled")) : nullptr;
    return MenuItemSprite::create(uienv::frameSprite(name(base)),
                                  uienv::frameSprite(name(base + "_selected")), disabled, callback);
}

}  // namespace

Scene* Game::createScene()
{
    Scene* scene = Scene::create();
    Game* game = Game::create();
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
    boardSize_ = Size(kBoardSide, kBoardSide);
    boardOrigin_ = Vec2(win.width / 2 - kBoardSide / 2, win.height / 2 - kBoardLift);
    overlayY_ = win.height / 2 + (uienv::isTablet() ? kOverlayAboveTablet : kOverlayAbove);
    topRowY_ = win.height / 2 + kTopRowAbove;
    sideColumnX_ = win.width / 2 + kSideColumnRight;
    sideColumnWidth_ = kSideColumnWidth;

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
    auto* themes = Singleton<ThemesManager>::getInstance();
    const std::string background =
        themes != nullptr ? themes->getThemeString("GameBG", "gamebg.png") : "gamebg.png";
    if (Sprite* sprite = Sprite::create(background)) {
        sprite->setPosition(Vec2(win.width / 2, win.height / 2));
        addChild(sprite, kBackgroundZ);
    } else {
        log("Game::createBackground: no image %s", background.c_str());
    }
    if (themes != nullptr && themes->getCurrentThemeId() == kPatternTheme) {
        if (Sprite* pattern = Sprite::createWithSpriteFrameName("goboard_pattern")) {
            pattern->setPosition(Vec2(win.width / 2, win.height / 2 - 30.0f));
            addChild(pattern, kPatternZ);
        }
    }
    const std::string overlay =
        themes != nullptr ? themes->getThemeString("ChallengeUI", "challengeui") : "challengeui";
    challengeOverlay_ = Sprite::createWithSpriteFrameName(overlay);
    if (challengeOverlay_ == nullptr) {
        challengeOverlay_ = Sprite::create();
    }
    challengeOverlay_->setAnchorPoint(Vec2(0.5f, 0.0f));
    challengeOverlay_->setPosition(Vec2(win.width / 2, overlayY_));
    challengeOverlay_->setVisible(false);
    addChild(challengeOverlay_, kOverlayZ);

    clearedMark_ = Sprite::createWithSpriteFrameName("cleared");
    if (clearedMark_ == nullptr) {
        clearedMark_ = Sprite::create();
    }
    clearedMark_->setPosition(Vec2(win.width / 2, win.height - kClearedTop));
    clearedMark_->setOpacity(kClearedOpacity);
    clearedMark_->setVisible(false);
    addChild(clearedMark_, kClearedZ);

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
    auto* themes = Singleton<ThemesManager>::getInstance();
    auto hintItem = [themes](const std::string& base) {
        const std::string frame = themes != nullptr ? themes->getGameButtonImage(base) : base;
        return MenuItemSprite::create(uienv::frameSprite(frame), uienv::frameSprite(frame));
    };
    MenuItemSprite* hintOff = hintItem("btn_hint");
    MenuItemSprite* hintOn = hintItem("btn_hint_selected");
    MenuItemSprite* hintDisabled = hintItem("btn_hint_disabled");
    const std::string count = std::to_string(
        AppGlobals::getInstance()->getCurrentProfile()->getHintPoints() + getHintBalance());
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

    // Four evenly spaced centres across the board, the outer two on its edges.
    const float y = boardOrigin_.y - kButtonRowBelowBoard;
    const float pw = pauseButton_->getContentSize().width;
    const float spacing = pw + (kBoardSide - 4 * pw) / 3;
    const float left = boardOrigin_.x + pw / 2 - win.width / 2;
    const float right = boardOrigin_.x + kBoardSide - pw / 2 - win.width / 2;
    pauseButton_->setPosition(Vec2(left, y));
    hintToggle_->setPosition(Vec2(left + spacing, y));
    undoButton_->setPosition(Vec2(right - spacing, y));
    restartButton_->setPosition(Vec2(right, y));

    buttonMenu_ = Menu::create(pauseButton_, static_cast<MenuItem*>(hintToggle_), undoButton_,
                               restartButton_, previousButton_, nextButton_);
    buttonMenu_->setPosition(Vec2(win.width / 2, 0.0f));
    addChild(buttonMenu_, kLabelZ);
    setMainMenu(buttonMenu_);

    if (themes != nullptr) {
        const std::vector<std::string> overlays = themes->getGameButtonOverlayImages();
        if (overlays.size() == 4) {
            MenuItem* buttons[4] = {pauseButton_, hintToggle_, undoButton_, restartButton_};
            const float lift = uienv::isTablet() ? kButtonOverlayLiftTablet : 0.0f;
            for (size_t i = 0; i < 4; ++i) {
                Sprite* overlay = Sprite::createWithSpriteFrameName(overlays[i]);
                if (overlay == nullptr) {
                    continue;
                }
                const Size& size = buttons[i]->getContentSize();
                overlay->setAnchorPoint(Vec2(0.5f, 1.0f));
                overlay->setPosition(Vec2(size.width / 2, size.height + lift));
                buttons[i]->addChild(overlay, kButtonOverlayZ);
            }
        }
    }
}

void Game::createHintToggle(MenuItem* off, MenuItem* on, MenuItem* disabled)
{
    hintToggle_ = MenuItemToggle::createWithCallback([this](Ref*) { hintButtonPressed(); }, off,
                                                     on, disabled);
    hintToggle_->setSelectedIndex(kHintOff);
}

void Game::createLabels()
{
    LocalizeManager* text = LocalizeManager::getInstance();
    const float captionSize =
        text->getCurrentLanguageId() == kCompactCaptionLanguage ? 16.0f : 18.0f;
    struct LabelSpec {
        int tag;
        std::string text;
        float size;
        int stringId;
    };
    const LabelSpec specs[] = {
        {kMovesCaptionTag, text->getString("game_moves", "Moves"), captionSize, 59},
        {kMovesLabelTag, "", 34.0f, -1},
        {kRecordLabelTag, "Record --", 12.0f, -1},
        {kPuzzleCaptionTag, text->getString("game_puzzle", "Puzzle"), 18.0f, 208},
        {kPuzzleLabelTag, "", 34.0f, -1},
        {kPackLabelTag, "Beginner", 16.0f, -1},
    };
    auto* themes = Singleton<ThemesManager>::getInstance();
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
    const Rect backdrop = challengeOverlay_->getBoundingBox();
    if (backdrop.size.width < kCounterBoxWidth + kCounterBoxInset) {
        return Rect();
    }
    return Rect(backdrop.getMaxX() - kCounterBoxInset - kCounterBoxWidth,
                backdrop.getMinY() + kCounterBoxInset, kCounterBoxWidth,
                backdrop.size.height - 2 * kCounterBoxInset);
}

void Game::createBoard()
{
    board_.reset(Board::create(6, 6));
    board_->setContentSize(boardSize_);
    createPuzzleNode();
    puzzle_->setContentSize(boardSize_);
    puzzle_->setPosition(boardOrigin_);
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
    const bool scored = mode == kPlayModeChallenge || mode == kPlayModeDaily;
    float centre = win.width / 2;
    if (scored) {
        previousButton_->setPositionX(boardOrigin_.x + kArrowInset - win.width / 2);
        nextButton_->setPositionX(boardOrigin_.x + sideColumnWidth_ - kArrowInset - win.width / 2);
        centre = boardOrigin_.x + sideColumnWidth_ / 2;
    } else {
        previousButton_->setPositionX(kRelaxArrowInset - win.width / 2);
        nextButton_->setPositionX(win.width / 2 - kRelaxArrowInset);
    }
    for (Node* node : {static_cast<Node*>(challengeOverlay_), getChildByTag(kMovesCaptionTag),
                       getChildByTag(kMovesLabelTag), getChildByTag(kRecordLabelTag)}) {
        if (node != nullptr) {
            node->setVisible(scored);
        }
    }
    const float top = topRowY_;
    const struct {
        int tag;
        Vec2 position;
    } places[] = {
        {kMovesCaptionTag, Vec2(sideColumnX_, top)},
        {kMovesLabelTag, Vec2(sideColumnX_, top - 30)},
        {kRecordLabelTag, Vec2(sideColumnX_, top - 64)},
        {kPuzzleCaptionTag, Vec2(centre, top)},
        {kPuzzleLabelTag, Vec2(centre, top - 30)},
        {kPackLabelTag, Vec2(centre, top - 64)},
    };
    for (const auto& place : places) {
        if (Node* label = getChildByTag(place.tag)) {
            label->setPosition(place.position);
        }
    }
    for (Sprite* star : starSprites_) {
        star->setPosition(Vec2(centre, top + kStarsAboveTopRow));
    }
    // A long word for "Moves" would run past the counter's box: drawn smaller to fit it,
    // centred on the column like the count under it.
    if (auto* caption = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesCaptionTag))) {
        const Rect box = getCounterBox();
        const float half = std::min(box.getMaxX() - sideColumnX_, sideColumnX_ - box.getMinX());
        if (half > kCaptionMargin) {
            caption->setFitWidth(2 * (half - kCaptionMargin));
        }
    }
    clearedMark_->setPosition(Vec2(centre, top - 30));
    previousButton_->setPositionY(top - 30);
    nextButton_->setPositionY(top - 30);

    const std::string screen = modeName_ + " Game Screen";
    const std::string enter = "{" + makeEventParameter("Enter", "Finish") + "}";
    AnalyticsManager::getInstance()->logEvent(screen.c_str(), enter.c_str());
    AnalyticsManager::getInstance()->logEventWithoutParameters(modeName_.c_str());

    Config* config = AppGlobals::getInstance()->config;
    if (config != nullptr && config->getState(kFirstCloudSaveState) == 0) {
        if (AppGlobals::getInstance()->isInternetReachable() &&
            GCManager::getInstance()->isSignedIn()) {
            playservices::saveStatistics([](int errorCode) {
                log("errorCode = %d", errorCode);
                if (Config* saved = AppGlobals::getInstance()->config) {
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
        hintTime_ = utils::getTimeInMilliseconds() - hintStart_;
    }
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
    playTime_ = utils::getTimeInMilliseconds() - playStart_;
}

void Game::logPuzzleDetail(bool completed)
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    char difficulty[32];
    std::snprintf(difficulty, sizeof difficulty, "%d-%02d", mode, globals->getCurrentPack());
    const std::string parameters =
        "{" + makeEventParameterInt("Mode", mode) + "," +
        makeEventParameterInt("Completion", completed ? 1 : 0) + "," +
        makeEventParameterPercent("Moves", moves_) + "," +
        makeEventParameter("difficultyId", difficulty) + "," +
        makeEventParameterHour("Time Stamp") + "," +
        makeEventParameterDuration("Time Spending", static_cast<long>(playTime_)) + "," +
        makeEventParameterDuration("Hint Used Time", static_cast<long>(hintTime_)) + "}";
    AnalyticsManager::getInstance()->logEvent("Puzzle Detail", parameters.c_str());
}

void Game::logModeEvent(const char* format, const char* key, const char* value)
{
    char name[128];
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
    if (stars < 1 || stars > 3) {
        return nullptr;
    }
    return starSprites_[stars - 1];
}

void Game::setUpPuzzle()
{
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
            clearedMark_->setRotation(r1 >= 0.0f ? 30.0f + 10.0f * r2 : -30.0f - 10.0f * r2);
            clearedMark_->setVisible(true);
        }
    } else {
        clearedMark_->setVisible(false);
        if (scored && recordLabel != nullptr) {
            std::snprintf(line, sizeof line, "%s --/%d", recordText.c_str(), minimumMoves_);
            recordLabel->setString(line);
        }
    }

    const int count = daily ? globals->getDailyPuzzleCount() : globals->getPuzzleCount(packIndex_);
    if (!daily) {
        log("numberOfPuzzlesInPack = %d", count);
    }
    previousButton_->setVisible(puzzleNumber_ > 0);
    nextButton_->setVisible(puzzleNumber_ < count - 1);

    undoButton_->setEnabled(false);
    moves_ = 0;
    updateMovesLabel();
    puzzle_->clearHint();
    updateHintCounter();
    hintUsed_ = false;
    hintPaymentDue_ = false;

    if (auto* number = dynamic_cast<LocalizeLabel*>(getChildByTag(kPuzzleLabelTag))) {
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
        const int played = config->getPreference("config_total_played") + 1;
        config->setPreference("config_total_played", played);
        AnalyticsManager::getInstance()->setUserProperty("Total Played",
                                                         std::to_string(played).c_str());
    }
    playStart_ = utils::getTimeInMilliseconds();
    setActive(true);
}

void Game::updateMovesLabel()
{
    if (auto* label = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesLabelTag))) {
        label->setString(std::to_string(moves_));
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
        puzzle_->setBlocksTouchEnabled(on && !puzzle_->isHintActive());
    }
}

void Game::showStars(int stars)
{
    if (Sprite* star = getStarSprite(stars)) {
        star->setScale(kStarPopScale);
        star->setVisible(true);
        star->runAction(ScaleTo::create(kStarPopSeconds, 1.0f));
    }
}
