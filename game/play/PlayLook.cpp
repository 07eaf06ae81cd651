/*
 * Computes the play screen's geometry from the window size and adds the current theme's sprites to
 * a layer. layoutFor gives the base Layout. labelPlaces, buttonRowX and movesCaptionWidth take
 * their positions from that Layout, and counterBox takes its position from the backdrop's
 * rectangle. Each theme lookup falls back to a fixed image name when ThemesManager::getInstance
 * returns null.
 */
#include "game/play/PlayLook.h"

#include "engine/foundation/Log.h"
#include "engine/scene/Sprite.h"
#include "game/data/ThemesManager.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <vector>

using namespace engine;

namespace playlook {

namespace {

// For example, a 320 × 568 window puts the board's origin at (160 - 150, 284 - 182) = (10, 102),
// and the button row at 102 - 29 = 73.
constexpr float kBoardLift = 182.0f;     // board origin below the window centre
constexpr float kOverlayAbove = 124.0f;  // challenge backdrop above the window centre
constexpr float kOverlayAboveTablet = 124.9f;
constexpr float kTopRowAbove = 202.0f;
constexpr float kSideColumnRight = 107.0f;
constexpr float kSideColumnWidth = 206.0f;
constexpr float kButtonRowBelowBoard = 29.0f;
// The move counter's box on the challenge backdrop: this wide, its sides this far in from the
// backdrop's right, top and bottom edges.
constexpr float kCounterBoxWidth = 88.0f;
constexpr float kCounterBoxInset = 6.0f;
constexpr float kCaptionMargin = 3.0f;  // points between a caption and the box's side
constexpr float kArrowInset = 26.0f;    // challenge arrows from the side column's ends
constexpr float kRelaxArrowInset = 50.0f;
constexpr float kCountBelowCaption = 30.0f;
constexpr float kPackBelowCaption = 64.0f;
// The record's stars sit above the "Puzzle" caption, on the top edge of the labels' backdrop:
// between the puzzle number and the pack name (the first idea) they covered the foot of the
// number and the top of the name, and the three rows leave no room for them there in any
// language.
constexpr float kStarsAboveTopRow = 23.0f;
constexpr int kBackgroundZ = 0;
constexpr int kPatternZ = 1;
constexpr int kOverlayZ = 2;
constexpr int kButtonOverlayZ = 2;
constexpr float kButtonOverlayLiftTablet = 2.0f;
// The board pattern is added only when the current theme's id equals this value.
constexpr int kPatternTheme = 15;
constexpr float kPatternBelowCentre = 30.0f;

}  // namespace

// Only overlayY depends on the tablet flag. The board is always 300 points square, whatever the
// window's size.
Layout layoutFor(const Size& window, bool tablet)
{
    Layout layout;
    layout.boardSize = Size(kBoardSide, kBoardSide);
    layout.boardOrigin = Vec2(window.width / 2 - kBoardSide / 2, window.height / 2 - kBoardLift);
    layout.overlayY = window.height / 2 + (tablet ? kOverlayAboveTablet : kOverlayAbove);
    layout.topRowY = window.height / 2 + kTopRowAbove;
    layout.sideColumnX = window.width / 2 + kSideColumnRight;
    layout.sideColumnWidth = kSideColumnWidth;
    layout.buttonRowY = layout.boardOrigin.y - kButtonRowBelowBoard;
    return layout;
}

// Without a ThemesManager, the base name is returned unchanged.
std::string buttonFrame(const std::string& base, bool navigation)
{
    ThemesManager* themes = ThemesManager::getInstance();
    if (themes == nullptr) {
        return base;
    }
    return navigation ? themes->getNavigateButtonImage(base) : themes->getGameButtonImage(base);
}

Sprite* addBackground(Node* layer, const Size& window)
{
    ThemesManager* themes = ThemesManager::getInstance();
    const std::string file =
        themes != nullptr ? themes->getThemeString("GameBG", "gamebg.png") : "gamebg.png";
    Sprite* background = Sprite::create(file);
    if (background != nullptr) {
        background->setPosition(Vec2(window.width / 2, window.height / 2));
        layer->addChild(background, kBackgroundZ);
    } else {
        log("playlook::addBackground: no image %s", file.c_str());
    }
    // The pattern is added even when the background image was missing, and it sits 30 points below
    // the window centre.
    if (themes != nullptr && themes->getCurrentThemeId() == kPatternTheme) {
        if (Sprite* pattern = Sprite::createWithSpriteFrameName("goboard_pattern")) {
            pattern->setPosition(Vec2(window.width / 2, window.height / 2 - kPatternBelowCentre));
            layer->addChild(pattern, kPatternZ);
        }
    }
    return background;
}

Sprite* addChallengeOverlay(Node* layer, const Layout& layout, const Size& window)
{
    ThemesManager* themes = ThemesManager::getInstance();
    const std::string frame =
        themes != nullptr ? themes->getThemeString("ChallengeUI", "challengeui") : "challengeui";
    Sprite* overlay = Sprite::createWithSpriteFrameName(frame);
    if (overlay == nullptr) {
        // An empty sprite stands in when the frame is missing, so callers never get null.
        overlay = Sprite::create();
    }
    // The anchor is the bottom centre, so overlayY places the backdrop's lower edge.
    overlay->setAnchorPoint(Vec2(0.5f, 0.0f));
    overlay->setPosition(Vec2(window.width / 2, layout.overlayY));
    overlay->setVisible(false);
    layer->addChild(overlay, kOverlayZ);
    return overlay;
}

Rect counterBox(const Rect& backdrop)
{
    // A backdrop narrower than 94 points gives an empty rectangle.
    if (backdrop.size.width < kCounterBoxWidth + kCounterBoxInset) {
        return Rect();
    }
    // The box is 88 wide and sits 6 points in from the backdrop's right, bottom and top edges. For
    // example, a backdrop spanning x 0..300 and y 100..160 gives a box at x 206, y 106, 88 wide
    // and 48 high.
    return Rect(backdrop.getMaxX() - kCounterBoxInset - kCounterBoxWidth,
                backdrop.getMinY() + kCounterBoxInset, kCounterBoxWidth,
                backdrop.size.height - 2 * kCounterBoxInset);
}

float buttonRowX(const Layout& layout, float buttonWidth, int index)
{
    // The spacing is the button's width plus an equal share of what the four buttons leave of the
    // board's width. For example, width 60 leaves (300 - 240) / 3 = 20 per gap, so the spacing is
    // 80. The centres are then at origin + 30, 110, 190 and 270, which puts the last button's
    // right edge on the board's right edge.
    const float spacing = buttonWidth + (kBoardSide - 4 * buttonWidth) / 3;
    return layout.boardOrigin.x + buttonWidth / 2 + index * spacing;
}

void addButtonOverlays(Node* const buttons[4])
{
    ThemesManager* themes = ThemesManager::getInstance();
    if (themes == nullptr) {
        return;
    }
    const std::vector<std::string> overlays = themes->getGameButtonOverlayImages();
    // The theme must give exactly four overlay names; anything else adds none.
    if (overlays.size() != 4) {
        return;
    }
    const float lift = uienv::isTablet() ? kButtonOverlayLiftTablet : 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        Sprite* overlay = Sprite::createWithSpriteFrameName(overlays[i]);
        if (overlay == nullptr || buttons[i] == nullptr) {
            continue;
        }
        const Size& size = buttons[i]->getContentSize();
        // Each overlay hangs from the top centre of its button, in the button's own space, and is
        // lifted 2 points on tablets.
        overlay->setAnchorPoint(Vec2(0.5f, 1.0f));
        overlay->setPosition(Vec2(size.width / 2, size.height + lift));
        buttons[i]->addChild(overlay, kButtonOverlayZ);
    }
}

LabelPlaces labelPlaces(const Layout& layout, const Size& window, bool scored)
{
    LabelPlaces places;
    float centre = window.width / 2;
    // In the scored modes the arrows and the puzzle column are placed inside sideColumnWidth from
    // the board's left edge. For example, origin x 10 and width 206 give arrows at 36 and 190 and
    // a centre at 113.
    if (scored) {
        places.previousArrowX = layout.boardOrigin.x + kArrowInset;
        places.nextArrowX = layout.boardOrigin.x + layout.sideColumnWidth - kArrowInset;
        centre = layout.boardOrigin.x + layout.sideColumnWidth / 2;
    } else {
        // In relax mode the arrows sit 50 points from each window edge and the puzzle column is
        // centred on the window.
        places.previousArrowX = kRelaxArrowInset;
        places.nextArrowX = window.width - kRelaxArrowInset;
    }
    const float top = layout.topRowY;
    // The moves column is placed the same way in every mode.
    places.movesCaption = Vec2(layout.sideColumnX, top);
    places.movesCount = Vec2(layout.sideColumnX, top - kCountBelowCaption);
    places.record = Vec2(layout.sideColumnX, top - kPackBelowCaption);
    places.puzzleCaption = Vec2(centre, top);
    places.puzzleNumber = Vec2(centre, top - kCountBelowCaption);
    places.pack = Vec2(centre, top - kPackBelowCaption);
    places.stars = Vec2(centre, top + kStarsAboveTopRow);
    // The arrows share the row of the puzzle number.
    places.arrowY = top - kCountBelowCaption;
    return places;
}

float movesCaptionWidth(const Layout& layout, const Rect& counter)
{
    // The caption is centred on sideColumnX, so its half-width is limited by the nearer side of
    // the box. For example, sideColumnX 267 and a box spanning 206..294 give min(27, 61) = 27, so
    // the width is 2 × (27 - 3) = 48. An empty box makes one distance negative, and the function
    // then returns 0.
    const float half =
        std::min(counter.getMaxX() - layout.sideColumnX, layout.sideColumnX - counter.getMinX());
    return half > kCaptionMargin ? 2 * (half - kCaptionMargin) : 0.0f;
}

}  // namespace playlook
