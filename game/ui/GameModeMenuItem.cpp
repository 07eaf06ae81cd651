/*
 * Builds one cell of the game-mode list as a menu item. The cell type picks the top, middle or
 * bottom cell frames, and every type except bottom adds a separator. An icon sits on the left,
 * with a title and subtitle to its right. Each child is tagged so it can be found with
 * getChildByTag.
 */
#include "game/ui/GameModeMenuItem.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FontDefinition.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <new>

using namespace engine;

namespace {

struct CellFrames {
    const char* normal;
    const char* selected;
};
// The table is indexed by the cell type itself, so its rows must follow the cell-type constants
// from top to bottom.
const CellFrames kCellFrames[] = {
    {"table_topcell70", "table_topcell70_selected"},
    {"table_midcell70", "table_midcell70_selected"},
    {"table_bottomcell70", "table_bottomcell70_selected"},
};

const Color4B kLabelShadow(128, 128, 128, 255);
const Size kShadowOffset(-1, 1);
const Size kTitleBox(215, 22);
const Size kSubtitleBox(215, 38);
constexpr float kTitleSize = 18, kSubtitleSize = 14;
// Distances in points: icon from the left edge, labels after the icon, label tops below the
// item's top edge.
constexpr float kIconInset = 10;
constexpr float kLabelGap = 20;
constexpr float kTitleDrop = 8, kSubtitleDrop = 30;
// Tall tablets lift the separator by a point so it is not lost under the next cell.
constexpr float kTallRatio = 1.34f;

}  // namespace

GameModeMenuItem* GameModeMenuItem::create(int cellType, const std::string& title,
                                           int titleStringIndex, const std::string& subtitle,
                                           int subtitleStringIndex, const std::string& icon,
                                           const Callback& callback)
{
    auto* item = new (std::nothrow) GameModeMenuItem();
    if (item != nullptr && item->init(cellType, title, titleStringIndex, subtitle,
                                      subtitleStringIndex, icon, callback)) {
        item->autorelease();
        return item;
    }
    // Deleting is a no-op when allocation returned null; otherwise it frees an item whose init
    // failed.
    delete item;
    return nullptr;
}

bool GameModeMenuItem::init(int cellType, const std::string& title, int titleStringIndex,
                            const std::string& subtitle, int subtitleStringIndex,
                            const std::string& icon, const Callback& callback)
{
    // Types outside the top-to-bottom range are logged and refused before they can index
    // kCellFrames.
    if (cellType < kGameModeCellTop || cellType > kGameModeCellBottom) {
        engine::log("GameModeMenuItem::init: no cell type %d", cellType);
        return false;
    }
    const CellFrames& frames = kCellFrames[cellType];
    if (!initWithNormalSprite(uienv::frameSprite(frames.normal), uienv::frameSprite(frames.selected),
                              nullptr, callback)) {
        return false;
    }
    const Size item = getContentSize();
    Node* iconSprite = uienv::frameSprite(icon);
    const float iconWidth = iconSprite->getContentSize().width;
    // The icon's left edge lies 10 points from the item's edge; a 50-point icon is centred at x
    // 35.
    iconSprite->setPosition(iconWidth / 2 + kIconInset, item.height / 2);
    addChild(iconSprite, 0, kIconTag);

    if (cellType != kGameModeCellBottom) {
        Node* separator = uienv::frameSprite(kSeparatorFrame);
        separator->setAnchorPoint(Vec2(0.5f, 0.0f));
        const Size visible = Director::getInstance()->getVisibleSize();
        const bool tallTablet =
            uienv::isTablet() && visible.width > 0 && visible.height / visible.width > kTallRatio;
        separator->setPosition(item.width / 2, tallTablet ? 1.0f : 0.0f);
        addChild(separator);
    }

    const int left = static_cast<int>(TextHAlignment::LEFT);
    const int top = static_cast<int>(TextVAlignment::TOP);
    LocalizeLabel* titleLabel = LocalizeLabel::create(title, true, kTitleBox, left, top, kTitleSize);
    titleLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    // The top-left anchor makes the position the label's top-left corner. After a 50-point icon,
    // both labels start at x 70, 10 points past the icon.
    titleLabel->setPosition(iconWidth + kLabelGap, item.height - kTitleDrop);
    titleLabel->enableShadow(kLabelShadow, kShadowOffset, 0);
    titleLabel->setFitHeight(kTitleBox.height);
    titleLabel->setStringIndex(titleStringIndex);
    addChild(titleLabel, 0, kTitleTag);

    LocalizeLabel* subtitleLabel =
        LocalizeLabel::create(subtitle, true, kSubtitleBox, left, top, kSubtitleSize);
    subtitleLabel->setAnchorPoint(Vec2(0.0f, 1.0f));
    // The 22-point title box spans from 8 to 30 points below the top, so the subtitle begins just
    // where it ends.
    subtitleLabel->setPosition(iconWidth + kLabelGap, item.height - kSubtitleDrop);
    subtitleLabel->enableShadow(kLabelShadow, kShadowOffset, 0);
    subtitleLabel->setFitHeight(kSubtitleBox.height);
    subtitleLabel->setStringIndex(subtitleStringIndex);
    addChild(subtitleLabel, 0, kSubtitleTag);
    return true;
}
