#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"

#include <string>

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// What the play screen and the theme preview share: where the board, the labels, the button
// row and the arrows go in a window, and which of the current theme's frames they show. The
// preview is the play screen shrunk, so both take their places from here.
namespace playlook {

constexpr float kBoardSide = 300.0f;  // points

struct Layout {
    engine::Vec2 boardOrigin;  // the puzzle node's position
    engine::Size boardSize;
    float overlayY = 0;         // the challenge backdrop's lower edge
    float topRowY = 0;          // the captions' row
    float sideColumnX = 0;      // the move counter's column
    float sideColumnWidth = 0;  // the puzzle column's width in the scored modes
    float buttonRowY = 0;       // the centres of the four play-row buttons
};

Layout layoutFor(const engine::Size& window, bool tablet);

// The current theme's frame for a play-row button ("btn_pause", "btn_undo_disabled" ...) or,
// with navigation, for an arrow ("btn_navleft").
std::string buttonFrame(const std::string& base, bool navigation);

// The theme's play background (with its board pattern where the theme has one), centred in
// the window, under everything else. Returns the background, or null when its image is missing.
engine::Sprite* addBackground(engine::Node* layer, const engine::Size& window);

// The theme's challenge backdrop behind the labels, hidden; never null.
engine::Sprite* addChallengeOverlay(engine::Node* layer, const Layout& layout,
                                    const engine::Size& window);

// The move counter's box on the challenge backdrop (every theme's backdrop is drawn alike);
// empty when the backdrop is too small to hold it.
engine::Rect counterBox(const engine::Rect& backdrop);

// The x centre of each of the four play-row buttons (pause, hint, undo, restart), in window
// points: evenly spaced across the board, the outer two on its edges.
float buttonRowX(const Layout& layout, float buttonWidth, int index);

// The theme's marks on the four play-row buttons (pause, hint, undo, restart), where it has them.
void addButtonOverlays(engine::Node* const buttons[4]);

// Where the labels go: the counter's column on the right in the scored modes (challenge and
// daily), the puzzle's column centred on the board's left part there or on the window in relax.
struct LabelPlaces {
    engine::Vec2 movesCaption;
    engine::Vec2 movesCount;
    engine::Vec2 record;
    engine::Vec2 puzzleCaption;
    engine::Vec2 puzzleNumber;
    engine::Vec2 pack;
    engine::Vec2 stars;
    float previousArrowX = 0;  // the arrows' centres, in window points
    float nextArrowX = 0;
    float arrowY = 0;
};

LabelPlaces labelPlaces(const Layout& layout, const engine::Size& window, bool scored);

// The widest the "Moves" caption may be to stay inside the counter's box, or 0 for no limit.
float movesCaptionWidth(const Layout& layout, const engine::Rect& counter);

}  // namespace playlook
