/*
 * Fills pooled table cells for the pack and sub-pack lists from a Row description. takeCell hands
 * back an emptied recycled cell or a new one, and fillCell adds the pieces the row asks for.
 * setHighlighted toggles the selection mark that fillCell leaves hidden under kSelectionMarkTag.
 * The mode icon follows AppGlobals' menuPlayMode at fill time, so the icon changes only when the
 * cell is filled again.
 */
#include "game/screens/PackListCell.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/TableView.h"
#include "game/data/AppGlobals.h"
#include "game/data/PlayMode.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuButton.h"

using namespace engine;
using namespace engine::extension;

namespace packlist {

namespace {

constexpr float kRowWidth = 300;
constexpr float kPhoneRowHeight = 46;
constexpr float kTabletRowHeight = 49;
constexpr float kIconX = 30;
constexpr float kTitleX = 60;
constexpr float kTitleSize = 18;
constexpr float kBadgeInset = 20;
constexpr float kMarkScaleY = 0.96f;
const Color4B kShadow(128, 128, 128, 255);

}  // namespace

Size cellSize()
{
    return Size(kRowWidth, menuscreen::isTablet() ? kTabletRowHeight : kPhoneRowHeight);
}

TableViewCell* takeCell(TableView* table)
{
    TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        // Recycled cells still hold the previous row's sprites and labels. Removing them with
        // cleanup also stops their actions, so fillCell starts from an empty cell.
        cell->removeAllChildrenWithCleanup(true);
        return cell;
    }
    return TableViewCell::create();
}

void fillCell(TableViewCell* cell, const Row& row)
{
    const Size size = cellSize();
    // The first row gets the top piece, the last row the bottom piece and the rest the middle
    // piece. A single row, with index and lastIndex both 0, gets the top piece.
    const char* frame = row.index == 0 ? "table_topcell"
                        : row.index == row.lastIndex ? "table_bottomcell"
                                                     : "table_midcell";
    float shift = 0;
    const float ratio = menuscreen::winHeight() / menuscreen::winWidth();
    // On a tablet whose window height exceeds 1.34 times its width, the top piece moves down half
    // a point and the bottom piece up half a point. Middle rows, and rows on every other device,
    // stay centred.
    if (menuscreen::isTablet() && ratio > 1.34f) {
        shift = row.index == 0 ? 0.5f : row.index == row.lastIndex ? -0.5f : 0;
    }
    if (Sprite* background = menuscreen::sprite(frame)) {
        background->setPosition(Vec2(size.width / 2, size.height / 2 - shift));
        background->setScaleX(row.backgroundScaleX);
        cell->addChild(background);
    }
    // A row without content shows only its background piece.
    if (!row.hasContent) {
        return;
    }
    // An empty title skips both the mode icon and the name.
    if (!row.title.empty()) {
        const bool relax = AppGlobals::getInstance()->menuPlayMode == kPlayModeRelax;
        if (Sprite* icon = menuscreen::sprite(relax ? "table_relaxicon"
                                                                  : "table_challengeicon")) {
            icon->setPosition(Vec2(kIconX, size.height / 2));
            cell->addChild(icon);
        }
        if (LocalizeLabel* label = LocalizeLabel::create(row.title, true, Size(),
                                                         static_cast<int>(TextHAlignment::LEFT),
                                                         static_cast<int>(TextVAlignment::TOP),
                                                         kTitleSize)) {
            // Anchored at its left middle, so the name starts at x 60 and stays vertically
            // centred.
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->enableShadow(kShadow, Size(0, 1), 0);
            label->setPosition(Vec2(kTitleX, size.height / 2));
            cell->addChild(label);
        }
    }
    if (row.isNew) {
        if (Sprite* badge = menuscreen::sprite(MenuButton::kBadgeFrame)) {
            // Anchored by its top edge at half height, so the badge hangs into the row's lower
            // half, 20 points in from the right.
            badge->setAnchorPoint(Vec2(0.5f, 1));
            badge->setPosition(Vec2(size.width - kBadgeInset, size.height / 2));
            cell->addChild(badge);
        }
    }
    // The check keeps a single mark per cell if a cell is filled again without being emptied.
    if (cell->getChildByTag(kSelectionMarkTag) == nullptr) {
        if (Sprite* mark = menuscreen::sprite("mark_white")) {
            // The horizontal scale comes from the row, so narrower rows can narrow the mark too;
            // the vertical scale is fixed at 0.96.
            mark->setScaleX(row.markScaleX);
            mark->setScaleY(kMarkScaleY);
            mark->setPosition(Vec2(size.width / 2, size.height / 2));
            mark->setVisible(false);
            cell->addChild(mark, 0, kSelectionMarkTag);
        }
    }
}

void setHighlighted(TableViewCell* cell, bool highlighted)
{
    menuscreen::showChild(cell, kSelectionMarkTag, highlighted);
}

}  // namespace packlist
