/*
 * Shows the play screen in the current theme as a shrunken preview, framed as a dialog with Play
 * and Close buttons. createScene makes the scene, a black backdrop and the scaled, centred
 * preview. It then hangs frame cells around the preview's background, adds the buttons and loads
 * the profile's current puzzle. Before that, init builds the background, labels, board and button
 * row from the play screen's layout for this window. onEnter places the labels and arrows for the
 * current mode and activates the layer, and setActive keeps the board from taking touches. The
 * buttons and the back key all end in answer, which tells the delegate once and removes the scene.
 */
#include "game/screens/ThemePreview.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/data/SecurePrefs.h"
#include "game/data/ThemesManager.h"
#include "game/play/PlayLook.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/UiEnvironment.h"

#include <cstdio>
#include <new>

using namespace engine;

namespace {

// Tablet previews are raised by this much above the window's centre.
constexpr float kTabletRaise = 10;
// The board is drawn under the labels and the play row, and the buttons are drawn over the frame.
constexpr int kBoardZ = 5;
constexpr int kLabelZ = 6;
constexpr int kButtonZ = 7;
// Play and Close sit on the frame's bottom cell, drawn at this size of the full screen's
// caption buttons: small enough for both side by side, large enough to take a finger.
constexpr float kButtonScale = 0.65f;
// Points between the Play and Close buttons.
constexpr float kButtonPadding = 12;
// The theme whose labels take a fixed brown instead of the theme colour.
constexpr int kBrownLabelTheme = 8;
const Color3B kBrownLabel(122, 101, 48);

// Always bold, and left- and top-aligned; createLabels and createScene change the alignment
// afterwards.
LocalizeLabel* makeLabel(const std::string& text, float size)
{
    return LocalizeLabel::create(text, true, Size(), static_cast<int>(TextHAlignment::LEFT),
                                 static_cast<int>(TextVAlignment::TOP), size);
}

}  // namespace

// On failure the object is deleted (a no-op for nullptr) and nullptr is returned; on success it is
// autoreleased.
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

// Returns nullptr when either the scene or the preview cannot be made.
Scene* ThemePreview::createScene(const std::string& title, PVDialogDelegate* delegate)
{
    Scene* scene = Scene::create();
    ThemePreview* preview = ThemePreview::create();
    if (scene == nullptr || preview == nullptr) {
        return nullptr;
    }
    const Size win = Director::getInstance()->getWinSize();
    const bool tablet = uienv::isTablet();
    // The backdrop is added first, so everything added later is drawn over it.
    if (LayerColor* black = LayerColor::create(Color4B(0, 0, 0, 255))) {
        black->setAnchorPoint(Vec2(0.5f, 0.5f));
        scene->addChild(black);
    }
    const float scale = tablet ? kTabletScale : kPhoneScale;
    // With a centre anchor that is not ignored, the scale shrinks the preview about the window's
    // centre.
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
    // Without background art, the window height stands in for it. For example, with centre 250,
    // scale 0.7 and height 568, the bottom is 250 - 198.8 = 51.2.
    const float backgroundHeight =
        preview->background_ != nullptr ? preview->background_->getContentSize().height : win.height;
    const float backgroundBottom = centre.y - scale * backgroundHeight / 2;
    // Without the frame's art the buttons still go under the shrunken screen.
    Vec2 buttonsAt(win.width / 2, backgroundBottom / 2);
    Sprite* top = menuscreen::sprite("dialog_preview_topcell");
    if (top != nullptr) {
        const float topHeight = top->getContentSize().height;
        // The cell's centre is 0.4 of its height above the background's top, so its lower tenth
        // overlaps the background.
        top->setPosition(
            Vec2(win.width / 2, centre.y + scale * backgroundHeight / 2 + 0.4f * topHeight));
        scene->addChild(top);
        if (LocalizeLabel* label = makeLabel(title, 14)) {
            label->enableShadow(Color4B(128, 128, 128, 255), Size(-1, 1), 0);
            label->setAlignment(TextHAlignment::CENTER, TextVAlignment::TOP);
            // The title is a child of the top cell, so it is placed in the cell's own coordinates.
            label->setPosition(Vec2(top->getContentSize().width / 2, 0.55f * topHeight));
            top->addChild(label);
        }
        const int middles = tablet ? kTabletMiddleCells : kPhoneMiddleCells;
        // A tablet window whose height is more than 1.34 times its width gets the small nudges
        // below.
        const bool tallTablet = tablet && win.height / win.width > 1.34f;
        const float topBottom = top->getPositionY() - topHeight / 2;
        Sprite* last = top;
        for (int i = 0; i < middles; ++i) {
            Sprite* middle = menuscreen::sprite("dialog_preview_midcell");
            if (middle == nullptr) {
                break;
            }
            const float artHeight = middle->getContentSize().height;
            // The span from the top cell's lower edge to the background's bottom is split evenly
            // among the middles. For a 400-point span, 4 middles and 50-point art, each is
            // stretched by 2.0 to 100 points. Zero-height art keeps scale 1.
            const float stretch =
                artHeight > 0 ? (topBottom - backgroundBottom) / (middles * artHeight) : 1.0f;
            middle->setScaleY(stretch);
            const float h = artHeight * stretch;
            // Centres go down from the top cell's edge, one scaled height per piece.
            float my = topBottom - (h / 2 + i * h);
            float mx = win.width / 2;
            if (tallTablet) {
                mx -= 0.05f;
                my += 0.07f + 0.085f * i;
            }
            middle->setPosition(Vec2(mx, my));
            // Each middle piece is tagged with its index.
            scene->addChild(middle, 1, i);
            last = middle;
        }
        if (Sprite* bottom = menuscreen::sprite("dialog_preview_bottomcell")) {
            const float h = bottom->getContentSize().height;
            // The bottom cell goes just under the last piece, using that piece's scaled height.
            // When no middle piece was made, the top cell is that piece.
            float by = last->getPositionY() -
                       last->getContentSize().height * last->getScaleY() / 2 - h / 2;
            float bx = win.width / 2;
            if (tallTablet) {
                bx -= 0.05f;
                by += 0.1f;
            }
            bottom->setPosition(Vec2(bx, by));
            scene->addChild(bottom, 0, kBottomCellTag);
            // The buttons then sit on the bottom cell's centre rather than under the shrunken
            // screen.
            buttonsAt = Vec2(win.width / 2, by);
        }
    }
    // The puzzle is loaded only after the frame exists.
    preview->createButtons(scene, buttonsAt);
    preview->setUpPuzzle();
    return scene;
}

bool ThemePreview::init()
{
    if (!GameBase::init()) {
        return false;
    }
    AppGlobals* globals = AppGlobals::getInstance();
    // True only when there is a current profile and the mode is daily.
    daily_ = globals->getCurrentProfile() != nullptr && globals->getCurrentMode() == kPlayModeDaily;
    // The play screen's own places, for this window (a tablet's is wider than a phone's).
    layout_ = playlook::layoutFor(Director::getInstance()->getWinSize(), uienv::isTablet());
    setKeyboardEnabled(true);
    createBackground();
    createLabels();
    createBoard();
    createPlayRow();
    return true;
}

void ThemePreview::createBackground()
{
    const Size win = Director::getInstance()->getWinSize();
    background_ = playlook::addBackground(this, win);
    challengeOverlay_ = playlook::addChallengeOverlay(this, layout_, win);
}

// The play screen's arrows and button row in the theme's art, only to be looked at: the undo
// and restart buttons show disabled, as on a fresh puzzle, and the hint button its count.
void ThemePreview::createPlayRow()
{
    auto frame = [](const std::string& base, bool navigation) {
        return uienv::frameSprite(playlook::buttonFrame(base, navigation));
    };
    previousArrow_ = frame("btn_navleft", true);
    nextArrow_ = frame("btn_navright", true);
    Node* row[4] = {frame("btn_pause", false), frame("btn_hint", false),
                    frame("btn_undo_disabled", false), frame("btn_reset_disabled", false)};
    // All four buttons are spaced by the pause frame's width.
    const float width = row[0]->getContentSize().width;
    for (int i = 0; i < 4; ++i) {
        row[i]->setPosition(Vec2(playlook::buttonRowX(layout_, width, i), layout_.buttonRowY));
        addChild(row[i], kLabelZ);
    }
    PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile();
    // The count the play screen shows: the profile's hints and the bought ones.
    const int hints = hintTotal(profile != nullptr ? profile->getHintPoints() : 0);
    if (LocalizeLabel* count = makeLabel(std::to_string(hints), 18)) {
        count->setTextColor(Color4B::BLACK);
        // The count is a child of the hint button, centred in the button's own coordinates.
        count->setPosition(
            Vec2(row[1]->getContentSize().width / 2, row[1]->getContentSize().height / 2));
        row[1]->addChild(count);
    }
    playlook::addButtonOverlays(row);
    addChild(previousArrow_, kLabelZ);
    addChild(nextArrow_, kLabelZ);
}

void ThemePreview::createLabels()
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    ThemesManager* themes = ThemesManager::getInstance();
    Color3B colour = themes != nullptr ? themes->getThemeColor() : Color3B::WHITE;
    if (themes != nullptr && themes->getCurrentThemeId() == kBrownLabelTheme) {
        colour = kBrownLabel;
    }
    struct Spec {
        int tag;
        std::string text;
        float size;
    };
    // These are placeholder texts and sizes; positions and visibility are set in onEnter, and
    // setUpPuzzle fills in the record, number and pack.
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
    // The 6 × 6 board is held by board_, and the puzzle node is made and placed separately.
    board_.reset(Board::create(6, 6));
    if (board_ != nullptr) {
        board_->setContentSize(layout_.boardSize);
    }
    createPuzzleNode();
    if (puzzle_ != nullptr) {
        puzzle_->setContentSize(layout_.boardSize);
        puzzle_->setPosition(layout_.boardOrigin);
        addChild(puzzle_, kBoardZ);
    }
}

void ThemePreview::createPuzzleNode()
{
    // The puzzle node is given this preview.
    puzzle_ = GuidePuzzle::create(this);
}

void ThemePreview::createButtons(Node* frame, const Vec2& at)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    MenuButton* play = MenuButton::create("btn_stat_reset", "btn_stat_reset_selected",
                                          texts->getString(kMenuPlay, "Play"),
                                          [this](Ref*) { answer(kPlayResult); });
    // The Close caption is translated too: an English word beside a translated Play reads as a
    // leftover on every other language's screen.
    MenuButton* close = MenuButton::create("btn_stat_reset", "btn_stat_reset_selected",
                                           texts->getString(localizekeys::kThemePreviewClose, "Close"),
                                           [this](Ref*) { answer(kCloseResult); });
    // If either button fails, none are added, and only the back key closes the preview.
    if (play == nullptr || close == nullptr) {
        return;
    }
    // Both buttons use the reset-button art and differ only in caption and result.
    Menu* buttons = Menu::create(play, close, nullptr);
    play->setScale(kButtonScale);
    close->setScale(kButtonScale);
    buttons->alignItemsHorizontallyWithPadding(kButtonPadding);
    buttons->setPosition(at);
    // They belong to the frame, drawn over its bottom cell, but answer for the preview: as its
    // main menu they are off whenever the preview is.
    setMainMenu(buttons);
    frame->addChild(buttons, kButtonZ);
}

void ThemePreview::answer(int result)
{
    // The guard makes a second tap or a back key after the first answer do nothing.
    if (answered_) {
        return;
    }
    answered_ = true;
    AppGlobals::getInstance()->playSoundEffect("click.wav");
    // The retain keeps the preview alive while the delegate runs and the scene holding it is
    // removed; release then drops that hold.
    retain();
    if (delegate_ != nullptr) {
        // The delegate always receives tag 0, with kPlayResult or kCloseResult.
        delegate_->dialogDidDismiss(0, result);
    }
    Node* root = this;
    // Walks up to the nearest Scene, or to the topmost ancestor, and removes that whole tree. A
    // preview with no parent removes nothing.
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
    GameBase::setActive(active);
    // The board is only to be looked at.
    if (puzzle_ != nullptr) {
        // Block touches are switched off after every activation, including the one at the end of
        // onEnter.
        puzzle_->setBlocksTouchEnabled(false);
    }
}

void ThemePreview::setUpPuzzle()
{
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    // Without a profile or puzzle node, the labels keep their placeholders.
    if (profile == nullptr || puzzle_ == nullptr) {
        return;
    }
    if (auto* guide = dynamic_cast<GuidePuzzle*>(puzzle_)) {
        guide->removeGuideMarks();
    }
    const int mode = profile->getMode();
    shownPuzzle_ = profile->getPuzzle();
    shownPack_ = profile->getPack();
    minimum_ = globals->getMinimumMoves(shownPuzzle_, shownPack_, false);
    // Old blocks are cleared before the profile's puzzle is loaded in the current theme, or 0 when
    // there is no theme manager.
    puzzle_->removeAllChildrenWithCleanup(true);
    ThemesManager* themes = ThemesManager::getInstance();
    const int theme = themes != nullptr ? themes->getCurrentThemeId() : 0;
    // Fixed-block positions are shown as a regular pack's puzzle: the preview is about looks.
    puzzle_->loadPreviewPuzzle(shownPuzzle_, shownPack_, theme, true);

    // Only an unplayed challenge puzzle gets the record rewritten. With a minimum of 12 and the
    // default text, it reads "Record: --/12".
    if (globals->getPuzzleRecord(shownPuzzle_, shownPack_, mode) == 0 && mode == kPlayModeChallenge) {
        if (auto* record = dynamic_cast<Label*>(getChildByTag(kRecordLabelTag))) {
            char text[32];
            std::snprintf(text, sizeof text, " --/%d", minimum_);
            record->setString(LocalizeManager::getInstance()->getString("game_record", "Record:") + text);
        }
    }
    const int count = globals->getPuzzleCount(shownPack_);
    log("numberOfPuzzlesInPack = %d", count);
    if (previousArrow_ != nullptr) {
        // The previous arrow hides on the first puzzle and the next arrow on the last. With a
        // count of 30 and puzzle 29, only the previous arrow shows; with a count of 0, the next
        // arrow always hides.
        previousArrow_->setVisible(shownPuzzle_ > 0);
    }
    if (nextArrow_ != nullptr) {
        nextArrow_->setVisible(shownPuzzle_ < count - 1);
    }
    setMoves(0);
    updateMovesLabel();
    if (auto* number = dynamic_cast<Label*>(getChildByTag(kPuzzleLabelTag))) {
        // Puzzle numbers are shown counting from 1.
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

void ThemePreview::onEnter()
{
    Node::onEnter();
    const Size win = Director::getInstance()->getWinSize();
    const int mode = AppGlobals::getInstance()->getCurrentMode();
    // Challenge and daily are scored modes: they show the moves and the record, and the other
    // modes hide them.
    const bool scored = mode == kPlayModeChallenge || mode == kPlayModeDaily;
    const playlook::LabelPlaces places = playlook::labelPlaces(layout_, win, scored);
    const struct {
        int tag;
        Vec2 position;
        bool shown;
    } labels[] = {
        {kMovesCaptionTag, places.movesCaption, scored},
        {kMovesLabelTag, places.movesCount, scored},
        {kRecordLabelTag, places.record, scored},
        {kPuzzleCaptionTag, places.puzzleCaption, true},
        {kPuzzleLabelTag, places.puzzleNumber, true},
        {kPackLabelTag, places.pack, true},
    };
    for (const auto& place : labels) {
        if (Node* label = getChildByTag(place.tag)) {
            label->setPosition(place.position);
            label->setVisible(place.shown);
        }
    }
    if (challengeOverlay_ != nullptr) {
        challengeOverlay_->setVisible(scored);
        if (auto* caption = dynamic_cast<LocalizeLabel*>(getChildByTag(kMovesCaptionTag))) {
            const float width = playlook::movesCaptionWidth(
                layout_, playlook::counterBox(challengeOverlay_->getBoundingBox()));
            // The caption is fitted only when the counter box leaves a positive width.
            if (width > 0) {
                caption->setFitWidth(width);
            }
        }
    }
    for (Node* arrow : {previousArrow_, nextArrow_}) {
        if (arrow != nullptr) {
            arrow->setPositionY(places.arrowY);
        }
    }
    if (previousArrow_ != nullptr) {
        previousArrow_->setPositionX(places.previousArrowX);
    }
    if (nextArrow_ != nullptr) {
        nextArrow_->setPositionX(places.nextArrowX);
    }
    // Activating last runs setActive, which turns the board's touches off.
    setActive(true);
}
