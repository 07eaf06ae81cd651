/*
 * Builds the game-mode chooser: a Menu centred on the window that holds the relax and challenge
 * items and, when asked, the fixed-block item. The items are stacked downward from a first y by a
 * step that depends on the device and window shape. Each item's callback forwards to the delegate,
 * which is checked for null at press time. The relax and challenge items carry a "new" badge child
 * under kNewBadgeTag, and onEnter refreshes its visibility through updateNewBadge and the
 * overridable hasNewPuzzles.
 */
#include "game/screens/GameModeMenu.h"

#include "engine/foundation/Director.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/GameModeMenuItem.h"
#include "game/ui/MenuButton.h"

#include <cmath>
#include <new>

using namespace engine;

namespace {

// A tablet window taller than this ratio packs the items one point closer.
constexpr float kTallRatio = 1.34f;

}  // namespace

// Returns an autoreleased menu, or null after freeing it when allocation or init fails.
GameModeMenu* GameModeMenu::create(GameModeMenuDelegate* delegate, bool withFixedBlock)
{
    auto* menu = new (std::nothrow) GameModeMenu();
    if (menu != nullptr && menu->init(delegate, withFixedBlock)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

float GameModeMenu::firstItemY(bool tablet, float windowRatio)
{
    // A tall tablet window (height over width above 1.34) starts one point lower; on a phone the
    // ratio is ignored.
    return tablet && windowRatio > kTallRatio ? 109 : 110;
}

float GameModeMenu::itemStep(bool tablet, float windowRatio)
{
    const float step = tablet ? 75 : 70;
    return tablet && windowRatio > kTallRatio ? step - 1 : step;
}

bool GameModeMenu::init(GameModeMenuDelegate* delegate, bool withFixedBlock)
{
    if (!Menu::init()) {
        return false;
    }
    delegate_ = delegate;
    setTag(kMenuTag);
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width / 2, win.height / 2));

    LocalizeManager* texts = LocalizeManager::getInstance();
    GameModeMenuItem* relax = GameModeMenuItem::create(
        kGameModeCellTop, texts->getString(kMenuRelaxMode, "Relax Mode"), kMenuRelaxMode,
        texts->getString(kMenuRelaxDesc, "Relax and enjoy the game with no\npressure"),
        kMenuRelaxDesc, "icon_relax", [this](Ref*) {
            if (delegate_ != nullptr) {
                delegate_->gameModeMenuRelaxDidPress();
            }
        });
    // With the fixed-block item below it, challenge takes the middle cell style; otherwise it
    // closes the stack as the bottom cell.
    GameModeMenuItem* challenge = GameModeMenuItem::create(
        withFixedBlock ? kGameModeCellMiddle : kGameModeCellBottom,
        texts->getString(kMenuChallengeMode, "Challenge Mode"), kMenuChallengeMode,
        texts->getString(kMenuChallengeDesc, "See the minimal moves in each\npuzzles compared to yours"),
        kMenuChallengeDesc, "icon_challenge", [this](Ref*) {
            if (delegate_ != nullptr) {
                delegate_->gameModeMenuChallengeDidPress();
            }
        });
    GameModeMenuItem* fixed = nullptr;
    if (withFixedBlock) {
        fixed = GameModeMenuItem::create(
            kGameModeCellBottom, "Fixed Block Mode", kMenuDailyPuzzleMode,
            texts->getString(kMenuDailyPuzzleDesc, "New types of puzzles with obstacles\nand new exits"),
            kMenuDailyPuzzleDesc, "icon_dailypuzzle", [this](Ref*) {
                if (delegate_ != nullptr) {
                    delegate_->gameModeMenuDailyPuzzleDidPress();
                }
            });
    }

    // A zero width gives ratio 0, which never counts as tall.
    const float ratio = win.width > 0 ? win.height / win.width : 0;
    const bool tablet = menuscreen::isTablet();
    const float first = firstItemY(tablet, ratio);
    const float step = itemStep(tablet, ratio);
    // Example: a tall tablet gives first 109 and step 74, so challenge sits at 35 and fixed block
    // at trunc(-39) + 0.5 = -38.5. A phone gives 110, 40 and -29.5.
    const float y1 = std::trunc(first - step);
    struct Placed {
        GameModeMenuItem* item;
        int tag;
        float y;
    };
    const Placed placed[] = {{relax, kRelaxItem, first},
                             {challenge, kChallengeItem, y1},
                             {fixed, kFixedBlockItem, std::trunc(y1 - step) + 0.5f}};
    for (const Placed& p : placed) {
        // The fixed-block entry is null unless withFixedBlock was set, and is then skipped.
        if (p.item == nullptr) {
            continue;
        }
        p.item->setTag(p.tag);
        p.item->setPosition(Vec2(0, p.y));
        // Only relax and challenge get the badge, so updateNewBadge finds nothing on the
        // fixed-block item.
        if (p.tag != kFixedBlockItem) {
            if (Sprite* badge = menuscreen::sprite(MenuButton::kBadgeFrame)) {
                const Size size = p.item->getContentSize();
                badge->setAnchorPoint(Vec2(1, 0.5f));
                badge->setPosition(Vec2(0.95f * size.width, 0.8f * size.height));
                p.item->addChild(badge, 0, kNewBadgeTag);
            }
        }
        addChild(p.item);
    }
    return true;
}

void GameModeMenu::onEnter()
{
    Menu::onEnter();
    updateNewBadge(kRelaxItem);
    updateNewBadge(kChallengeItem);
}

void GameModeMenu::updateNewBadge(int item)
{
    // A missing item or badge is ignored.
    Node* node = getChildByTag(item);
    Node* badge = node != nullptr ? node->getChildByTag(kNewBadgeTag) : nullptr;
    if (badge != nullptr) {
        badge->setVisible(hasNewPuzzles(item));
    }
}

bool GameModeMenu::hasNewPuzzles(int item)
{
    // Both badged items follow the same global new-puzzles flag; any other item reports false.
    if (item != kRelaxItem && item != kChallengeItem) {
        return false;
    }
    return AppGlobals::getInstance()->hasNewPuzzles();
}
