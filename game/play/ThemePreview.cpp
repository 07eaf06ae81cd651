/*
 * Builds a preview of the play screen in the current theme, framed in its own scene with Play and
 * Close buttons, where the board can be looked at but not played. createScene is the entry point.
 * The layer's init first lays down the background, the labels and a 6×6 board holding a
 * GuidePuzzle. createScene then scales and centres the layer, hangs the frame cells around the
 * scaled background, and only after that adds the buttons and loads the profile's current puzzle.
 * onEnter places the labels above the board and switches block touches off through setActive.
 * Either button or the back key goes through answer, which reports once to the delegate and
 * removes the whole scene.
 */
#include "game/play/ThemePreview.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppGlobals.h"
#include "game/play/Board.h"
#include "game/play/PlayMode.h"
#include "game/ui/LocalizeKeys.h"
#include "game/play/PlayerProfile.h"
#include "game/play/Puzzle.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/LocalizeManager.h"
#include "game/ui/LocalizeStringId.h"
#include "game/ui/MenuButton.h"
#include "game/ui/ThemesManager.h"
#include "game/ui/UiEnvironment.h"

#include <cstdio>
#include <new>

using namespace engine;

namespace {

constexpr float kBoardSide = 300;
// Distance from the window's centre down to the board's bottom edge; with the 300-point board, the
// board's top lies 118 points above the centre.
constexpr float kBoardBelowCentre = 182;
constexpr float kTabletRaise = 10;
constexpr int kBoardZ = 5;
constexpr int kLabelZ = 6;
constexpr int kButtonZ = 7;
constexpr float kButtonPadding = 20;
// The theme whose labels take a fixed brown instead of the theme colour.
constexpr int kBrownLabelTheme = 8;
const Color3B kBrownLabel(122, 101, 48);

// Top-left aligned label with no fixed dimensions; callers that want centring reset the alignment
// after creating it.
LocalizeLabel* makeLabel(const std::string& text, float size)
{
    return LocalizeLabel::create(text, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

}  // namespace

// Two-phase construction: a failed allocation yields null, a failed init deletes the object, and a
// success goes to the autorelease pool, so the caller must add or retain it.
ThemePreview* ThemePreview::create()
{
    auto* preview = new (std::nothrow) ThemePreview();
    if (preview != nullptr && preview->init()) {
        preview->autorelease();
        return preview;
    }
    delete preview;
    return nullptr;
}

// Returns null if either the scene or the layer cannot be made. The layer is sized to the window,
// anchored at its centre and scaled, so it shrinks around the window's middle (raised 10 points on
// tablets). The frame sprites are then placed in scene coordinates, computed from that centre and
// scale.
Scene* ThemePreview::createScene(const std::string& title, PVDialogDelegate* delegate)
{
    Scene* scene = Scene::create();
    ThemePreview* preview = ThemePreview::create();
    if (scene == nullptr || preview == nullptr) {
        return nullptr;
    }
    const Size win = Director::getInstance()->getWinSize();
    const bool tablet = uienv::isTablet();
    // Opaque black underlay for the area the scaled layer no longer covers; it is added before the
    // preview, so it draws beneath it.
    if (LayerColor* black = LayerColor::create(Color4B(0, 0, 0, 255))) {
        black->setAnchorPoint(Vec2(0.5f, 0.5f));
        scene->addChild(black);
    }
    const float scale = tablet ? kTabletScale : kPhoneScale;
    preview->setIgnoreAnchorPointForPosition(false);
    preview->setContentSize(win);
    preview->setAnchorPoint(Vec2(0.5f, 0.5f));
    preview->setPosition(Vec2(win.width / 2, win.height / 2 + (tablet ? kTabletRaise : 0)));
    preview->setScale(scale);
    preview->setDelegate(delegate);
    scene->addChild(preview);

    // The frame hangs around the shrunken play background, which is taller than the window: the
    // top cell (with the title) overlaps its upper edge a little, the middle cells hang edge to
    // edge down to its lower edge, the bottom cell closes it. The middle cells are plain rails
    // along their length, so they stretch to whatever the preview's scale asks.
    const Vec2 centre = preview->getPosition();
    // Falls back to the window height when the themed background image failed to load.
    const float backgroundHeight =
        preview->background_ != nullptr ? preview->background_->getContentSize().height : win.height;
    const float backgroundBottom = centre.y - scale * backgroundHeight / 2;
    Sprite* top = menuscreen::sprite("dialog_preview_topcell");
    if (top != nullptr) {
        const float topHeight = top->getContentSize().height;
        // The top cell's centre sits 0.4 of its height above the scaled background's top, so its
        // lower tenth overlaps the background. Example: centre y 300, scale 0.8 and a background
        // 600 high give a background top of 540; a 50-high cell is then centred at 560 with its
        // bottom edge at 535.
        top->setPosition(Vec2(win.width / 2, centre.y + scale * backgroundHeight / 2 + 0.4f * topHeight));
        scene->addChild(top);
        if (LocalizeLabel* label = makeLabel(title, 14)) {
            label->enableShadow(Color4B(128, 128, 128, 255), Size(-1, 1), 0);
            label->setAlignment(TextHAlignment::CENTER, TextVAlignment::TOP);
            // Title in the cell's own coordinates: centred horizontally, slightly above the cell's
            // middle.
            label->setPosition(Vec2(top->getContentSize().width / 2, 0.55f * topHeight));
            top->addChild(label);
        }
        const int middles = tablet ? kTabletMiddleCells : kPhoneMiddleCells;
        // On tablets whose window is more than 1.34 times as tall as it is wide, the middle and
        // bottom cells get small extra nudges.
        const bool tallTablet = tablet && win.height / win.width > 1.34f;
        const float topBottom = top->getPositionY() - topHeight / 2;
        Sprite* last = top;
        for (int i = 0; i < middles; ++i) {
            Sprite* middle = menuscreen::sprite("dialog_preview_midcell");
            if (middle == nullptr) {
                // A missing middle-cell image stops the stack; the bottom cell then hangs under
                // the last cell that was made.
                break;
            }
            const float artHeight = middle->getContentSize().height;
            // Each middle cell is stretched vertically so that together they exactly fill the gap
            // from the top cell's bottom edge to the background's bottom. Example: a gap of 535 −
            // 60 = 475 with four cells of 100-high art gives a stretch of 1.1875 and h 118.75. A
            // zero art height leaves the scale at 1.
            const float stretch =
                artHeight > 0 ? (topBottom - backgroundBottom) / (middles * artHeight) : 1.0f;
            middle->setScaleY(stretch);
            const float h = artHeight * stretch;
            // Cells stack downward edge to edge: cell i's centre lies half a cell plus i cells
            // below the top cell's bottom. With the numbers above, cell 0 sits at 475.625, and the
            // last cell's lower edge lands at 60.
            float my = topBottom - (h / 2 + i * h);
            float mx = win.width / 2;
            if (tallTablet) {
                mx -= 0.05f;
                my += 0.07f + 0.085f * i;
            }
            middle->setPosition(Vec2(mx, my));
            // Middle cells go at z 1, above the bottom cell, and are tagged with their index.
            scene->addChild(middle, 1, i);
            last = middle;
        }
        if (Sprite* bottom = menuscreen::sprite("dialog_preview_bottomcell")) {
            const float h = bottom->getContentSize().height;
            // Placed directly under the last placed cell, using its scaled height. If no middle
            // cell was made, last is still the top cell and the bottom cell hangs straight beneath
            // it.
            float by = last->getPositionY() - last->getContentSize().height * last->getScaleY() / 2 - h / 2;
            float bx = win.width / 2;
            if (tallTablet) {
                bx -= 0.05f;
                by += 0.1f;
            }
            bottom->setPosition(Vec2(bx, by));
            scene->addChild(bottom, 0, kBottomCellTag);
        }
    }
    // Buttons and puzzle are set up once the layer is in the scene; the buttons' height uses the
    // boardPosition_ set in init.
    preview->createButtons();
    preview->setUpPuzzle();
    return scene;
}

// Runs from create, before createScene sizes or scales the layer, so every position here is in
// window coordinates.
bool ThemePreview::init()
{
    if (!GameBase::init()) {
        return false;
    }
    AppGlobals* globals = AppGlobals::getInstance();
    // The daily flag is set only when a profile is loaded and the current mode is the daily one.
    daily_ = globals->getCurrentProfile() != nullptr && globals->getCurrentMode() == kPlayModeDaily;
    boardSize_ = Size(kBoardSide, kBoardSide);
    // Centred in the window as on the play screen (a tablet's window is wider than a phone's).
    const Size win = Director::getInstance()->getWinSize();
    // boardPosition_ is the board's lower-left corner. Example: a 320×480 window gives (10, 58),
    // so the board spans y 58 to 358.
    boardPosition_ = Vec2(win.width / 2 - kBoardSide / 2, win.height / 2 - kBoardBelowCentre);
    setKeyboardEnabled(true);
    // Explicit z orders keep the layers apart whatever the call order: background 0, board 5,
    // labels 6, buttons 7.
    createBackground();
    createLabels();
    createBoard();
    return true;
}

// Loads the theme's game background, or the default file when there is no theme manager. On
// failure only a log line is written and background_ keeps its value; createScene then treats the
// background as window-high if that value is null.
void ThemePreview::createBackground()
{
    const Size win = Director::getInstance()->getWinSize();
    ThemesManager* themes = ThemesManager::getInstance();
    const std::string file =
        themes != nullptr ? themes->getThemeString("GameBG", "gamebg.png") : "gamebg.png";
    if (Sprite* background = Sprite::create(file)) {
        background->setPosition(Vec2(win.width / 2, win.height / 2));
        addChild(background, 0);
        background_ = background;
    } else {
        log("ThemePreview::createBackground: no image %s", file.c_str());
    }
}

void ThemePreview::createLabels()
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    ThemesManager* themes = ThemesManager::getInstance();
    // Label colour is the theme's colour, white without a theme manager, or the fixed brown for
    // theme kBrownLabelTheme.
    Color3B colour = themes != nullptr ? themes->getThemeColor() : Color3B::WHITE;
    if (themes != nullptr && themes->getCurrentThemeId() == kBrownLabelTheme) {
        colour = kBrownLabel;
    }
    struct Spec {
        int tag;
        std::string text;
        float size;
    };
    // These are placeholder texts: setUpPuzzle fills in the number, pack and record, and onEnter
    // positions each label by its tag and shows or hides it.
    const Spec specs[] = {{kMovesCaptionTag, texts->getString("game_moves", "Moves"), 18},
                          {kMovesLabelTag, "0", 34},
                          {kRecordLabelTag, "Record --", 12},
                          {kPuzzleCaptionTag, texts->getString(kGamePuzzle, "Puzzle"), 18},
                          {kPuzzleLabelTag, "", 34},
                          {kPackLabelTag, "", 16}};
    for (const Spec& spec : specs) {
        if (LocalizeLabel* label = makeLabel(spec.text, spec.size)) {
            label->setColor(colour);
            label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
            addChild(label, kLabelZ, spec.tag);
        }
    }
}

void ThemePreview::createBoard()
{
    // A 6×6 board sized to the board square; the puzzle node over it, placed at boardPosition_, is
    // what is drawn.
    board_.reset(Board::create(6, 6));
    if (board_ != nullptr) {
        board_->setContentSize(boardSize_);
    }
    createPuzzleNode();
    if (puzzle_ != nullptr) {
        puzzle_->setContentSize(boardSize_);
        puzzle_->setPosition(boardPosition_);
        addChild(puzzle_, kBoardZ);
    }
}

void ThemePreview::createPuzzleNode()
{
    puzzle_ = GuidePuzzle::create(this);
}

// Both buttons share the same art and differ only in caption and in the result they pass to
// answer.
void ThemePreview::createButtons()
{
    const Size win = Director::getInstance()->getWinSize();
    LocalizeManager* texts = LocalizeManager::getInstance();
    MenuButton* play = MenuButton::create("btn_stat_reset", "btn_stat_reset_selected",
                                          texts->getString(kMenuPlay, "Play"),
                                          [this](Ref*) { answer(kPlayResult); });
    // The Close caption is translated too: an English word beside a translated Play reads as a
    // leftover on every other language's screen.
    MenuButton* close = MenuButton::create("btn_stat_reset", "btn_stat_reset_selected",
                                           texts->getString(localizekeys::kThemePreviewClose, "Close"),
                                           [this](Ref*) { answer(kCloseResult); });
    // If either button fails to build, no menu is added and the preview can only be closed with
    // the back key.
    if (play == nullptr || close == nullptr) {
        return;
    }
    Menu* buttons = Menu::create(play, close, nullptr);
    buttons->alignItemsHorizontallyWithPadding(kButtonPadding);
    // The row is centred halfway between the window's bottom and the board's bottom edge: with the
    // board at y 58, the buttons sit at y 29.
    buttons->setPosition(Vec2(win.width / 2, boardPosition_.y / 2));
    setMainMenu(buttons);
    addChild(buttons, kButtonZ);
}

// Reports the result to the delegate and removes the scene holding this layer. answered_ turns
// every later press or back key into a no-op, so the delegate hears only one result.
void ThemePreview::answer(int result)
{
    if (answered_) {
        return;
    }
    answered_ = true;
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    // Kept alive across the delegate call and the scene removal, which can drop the last reference
    // to this layer; the release at the end may then free it.
    retain();
    if (delegate_ != nullptr) {
        delegate_->dialogDidDismiss(0, result);
    }
    Node* root = this;
    // Climbs to the enclosing Scene, or to the topmost ancestor if none of them is a Scene. A
    // layer with no parent finds itself and removes nothing.
    while (root->getParent() != nullptr && dynamic_cast<Scene*>(root) == nullptr) {
        root = root->getParent();
    }
    if (root != this) {
        root->removeFromParentAndCleanup(true);
    }
    release();
}

void ThemePreview::onKeyBack()
{
    // The back key closes the preview as its Close button does.
    answer(kCloseResult);
}

void ThemePreview::setActive(bool active)
{
    // Block touches are switched off after the base call, so they stay off whatever the base class
    // enables.
    GameBase::setActive(active);
    // The board is only to be looked at.
    if (puzzle_ != nullptr) {
        puzzle_->setBlocksTouchEnabled(false);
    }
}

// Shows the current profile's puzzle and pack on the preview board; with no profile or no puzzle
// node, the placeholders stay. The old blocks are removed before loading, so two puzzles are never
// mixed.
void ThemePreview::setUpPuzzle()
{
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    if (profile == nullptr || puzzle_ == nullptr) {
        return;
    }
    // Only the guide puzzle class has guide marks, hence the checked cast.
    if (auto* guide = dynamic_cast<GuidePuzzle*>(puzzle_)) {
        guide->removeGuideMarks();
    }
    const int mode = profile->getMode();
    shownPuzzle_ = profile->getPuzzle();
    shownPack_ = profile->getPack();
    minimum_ = globals->getMinimumMoves(shownPuzzle_, shownPack_, false);
    puzzle_->removeAllChildrenWithCleanup(true);
    ThemesManager* themes = ThemesManager::getInstance();
    const int theme = themes != nullptr ? themes->getCurrentThemeId() : 0;
    // Fixed-block positions are shown as a regular pack's puzzle: the preview is about looks.
    puzzle_->loadPreviewPuzzle(shownPuzzle_, shownPack_, theme, true);

    // Only a challenge puzzle without a record gets its record line rewritten, as the localized
    // caption followed by " --/minimum"; with the default caption and a minimum of 12 it reads
    // "Record: --/12". In every other case the "Record --" placeholder stays.
    if (globals->getPuzzleRecord(shownPuzzle_, shownPack_, mode) == 0 && mode == kPlayModeChallenge) {
        if (auto* record = dynamic_cast<Label*>(getChildByTag(kRecordLabelTag))) {
            char text[32];
            std::snprintf(text, sizeof text, " --/%d", minimum_);
            record->setString(LocalizeManager::getInstance()->getString("game_record", "Record:") + text);
        }
    }
    log("numberOfPuzzlesInPack = %d", globals->getPuzzleCount(shownPack_));
    // The preview always starts at zero moves.
    setMoves(0);
    updateMovesLabel();
    if (auto* number = dynamic_cast<Label*>(getChildByTag(kPuzzleLabelTag))) {
        // Puzzle indices are zero-based and the label counts from 1, so index 0 reads "1".
        number->setString(std::to_string(shownPuzzle_ + 1));
    }
    if (auto* pack = dynamic_cast<Label*>(getChildByTag(kPackLabelTag))) {
        pack->setString(globals->getPackTitleOfKind(shownPack_, false));
    }
}

void ThemePreview::updateMovesLabel()
{
    if (auto* moves = dynamic_cast<Label*>(getChildByTag(kMovesLabelTag))) {
        moves->setString(std::to_string(getMoves()));
    }
}

// Lays the six labels out in the strip between the board's top and the window's top, then
// activates the layer, which also turns off touches on the board.
void ThemePreview::onEnter()
{
    Node::onEnter();
    const Size win = Director::getInstance()->getWinSize();
    const int mode = AppGlobals::getInstance()->getCurrentMode();
    // The moves column is shown only in challenge or daily mode.
    const bool scored = mode == kPlayModeChallenge || mode == kPlayModeDaily;
    const float boardTop = boardPosition_.y + boardSize_.height;
    // room is the height above the board. Example: a 480-high window with the board top at 358
    // gives 122, so the captions sit at 443.4, the numbers at 406.8 and the pack and record lines
    // at 376.3.
    const float room = win.height - boardTop;
    // Puzzle number on the left, moves on the right when the mode counts them.
    const struct {
        int tag;
        float x;
        float y;
        bool shown;
    } places[] = {
        {kPuzzleCaptionTag, win.width * 0.25f, boardTop + room * 0.7f, true},
        {kPuzzleLabelTag, win.width * 0.25f, boardTop + room * 0.4f, true},
        {kPackLabelTag, win.width * 0.25f, boardTop + room * 0.15f, true},
        {kMovesCaptionTag, win.width * 0.75f, boardTop + room * 0.7f, scored},
        {kMovesLabelTag, win.width * 0.75f, boardTop + room * 0.4f, scored},
        {kRecordLabelTag, win.width * 0.75f, boardTop + room * 0.15f, scored},
    };
    for (const auto& place : places) {
        if (Node* label = getChildByTag(place.tag)) {
            label->setPosition(Vec2(place.x, place.y));
            label->setVisible(place.shown);
        }
    }
    setActive(true);
}
