/*
 * Drives the mode chooser screens. PlayModeMenu starts play or the tutorial for the chosen mode;
 * PuzzlesModeMenu reuses its build, badges and button handling but opens the pack or fixed-block
 * list instead. A press clicks, reports the button, slides the screen out to the left and then
 * runs selectMode, which stores the mode on the current profile and calls openMode. The
 * starter-pack preference doubles as the badge switch: while it is 0 the relax and challenge items
 * carry a badge, and choosing any mode sets it to 1.
 */
#include "game/screens/PlayModeMenu.h"

#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/PlayMode.h"
#include "game/data/PlayerProfile.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuNavigation.h"
#include "game/screens/MenuReports.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/MenuButton.h"

#include <new>

using namespace engine;

namespace {

constexpr const char* kOpenStarterPack = "config_open_starter_pack";

// Without a config every preference reads as 0, which keeps the badges showing.
int preference(const char* key)
{
    Config* config = AppGlobals::getInstance()->config;
    return config != nullptr ? config->getPreference(key) : 0;
}

void setPreference(const char* key, int value)
{
    // Without a config the write is dropped.
    if (Config* config = AppGlobals::getInstance()->config) {
        config->setPreference(key, value);
    }
}

}  // namespace

PlayModeMenu* PlayModeMenu::create()
{
    auto* screen = new (std::nothrow) PlayModeMenu();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool PlayModeMenu::init()
{
    if (!Layer::init() || !menuscreen::finishInit(this)) {
        return false;
    }
    // tutorialOrigin_ is handed to AppGlobals when this screen starts the tutorial. screenName_
    // prefixes every report name, giving for example "Play Mode Select Button".
    tutorialOrigin_ = 1;
    screenName_ = "Play Mode";
    return true;
}

void PlayModeMenu::initMenus()
{
    if (!areMenusBuilt()) {
        addNavigationBar(
            LocalizeManager::getInstance()->getString(kMenuSelectMode, "Select Mode"),
            kMenuSelectMode);
        if (GameModeMenu* chooser = GameModeMenu::create(this, true)) {
            setMainMenu(chooser);
            addChild(chooser);
        }
    }
    // Read on every build call, not only the first.
    freshInstall_ = AppGlobals::getInstance()->savedVersion == 0;
    MenuLayer::initMenus();
    if (Menu* chooser = getMainMenu()) {
        // addItemBadge skips items that already carry a badge, so repeated builds add no second
        // one.
        for (int item : {GameModeMenu::kRelaxItem, GameModeMenu::kChallengeItem}) {
            addItemBadge(chooser->getChildByTag(item));
        }
    }
}

void PlayModeMenu::addItemBadge(Node* item)
{
    if (item == nullptr || item->getChildByTag(kItemBadgeTag) != nullptr) {
        return;
    }
    if (Sprite* badge = menuscreen::sprite(MenuButton::kBadgeFrame)) {
        const Size size = item->getContentSize();
        // At 90% across and 80% up the item, near its top-right corner.
        badge->setPosition(Vec2(0.9f * size.width, 0.8f * size.height));
        item->addChild(badge, 1, kItemBadgeTag);
    }
}

void PlayModeMenu::onEnter()
{
    MenuLayer::onEnter();
    // Logs "Play Mode Select Screen" with Enter = Finish, then the same name without parameters.
    // PuzzlesModeMenu's prefix changes only the first name.
    menureport::event(screenName_ + " Select Screen", menureport::oneParameter("Enter", "Finish"));
    menureport::event("Play Mode Select Screen", "");
    updateItemBadge(GameModeMenu::kRelaxItem);
    updateItemBadge(GameModeMenu::kChallengeItem);
}

void PlayModeMenu::updateItemBadge(int item)
{
    Menu* chooser = getMainMenu();
    Node* node = chooser != nullptr ? chooser->getChildByTag(item) : nullptr;
    Node* badge = node != nullptr ? node->getChildByTag(kItemBadgeTag) : nullptr;
    if (badge == nullptr) {
        return;
    }
    // Relax and challenge follow the starter-pack preference; any other item follows whether the
    // config's mode-badge state is 1.
    const bool shown = item == GameModeMenu::kRelaxItem || item == GameModeMenu::kChallengeItem
                           ? preference(kOpenStarterPack) == 0
                           : isItemBadgeShown(item);
    badge->setVisible(shown);
}

bool PlayModeMenu::isItemBadgeShown(int)
{
    Config* config = AppGlobals::getInstance()->config;
    return config != nullptr && config->getState(Config::kStateModeBadge) == 1;
}

void PlayModeMenu::onKeyBack()
{
    menureport::button(screenName_ + " Select Button", "Back Button");
    slideOutToRightThen([this] { switchToMenu(kScreenMain); });
}

void PlayModeMenu::pressMode(const char* buttonName, int mode)
{
    menuscreen::click();
    menureport::button(screenName_ + " Select Button", buttonName);
    // The mode, captured by value, is chosen only once the slide-out ends.
    slideOutToLeftThen([this, mode] { selectMode(mode); });
}

void PlayModeMenu::gameModeMenuRelaxDidPress()
{
    pressMode("Relax Button", kPlayModeRelax);
}

void PlayModeMenu::gameModeMenuChallengeDidPress()
{
    pressMode("Challenge Button", kPlayModeChallenge);
}

void PlayModeMenu::gameModeMenuDailyPuzzleDidPress()
{
    pressMode("Fixed block Button", kPlayModeDaily);
}

void PlayModeMenu::selectMode(int mode)
{
    // Set to 1 before opening, so the badges are hidden when the screen is entered again.
    setPreference(kOpenStarterPack, 1);
    if (PlayerProfile* profile = AppGlobals::getInstance()->getCurrentProfile()) {
        profile->setMode(mode);
    }
    openMode();
}

void PlayModeMenu::openMode()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    // On a fresh install every mode but the daily one goes through the tutorial first; the daily
    // mode starts play directly.
    if (freshInstall_ && mode != kPlayModeDaily) {
        globals->tutorialOrigin = tutorialOrigin_;
        menunav::startTutorial();
        return;
    }
    menunav::startGame();
    // Opening the starter pack also sets the preference that hides the badges.
    if (globals->getCurrentPack() == kPackStarter) {
        setPreference(kOpenStarterPack, 1);
    }
}

PuzzlesModeMenu* PuzzlesModeMenu::create()
{
    auto* screen = new (std::nothrow) PuzzlesModeMenu();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool PuzzlesModeMenu::init()
{
    if (!PlayModeMenu::init()) {
        return false;
    }
    // Overrides the values that PlayModeMenu::init has just set.
    tutorialOrigin_ = 2;
    screenName_ = "Puzzles Mode";
    return true;
}

void PuzzlesModeMenu::initMenus()
{
    PlayModeMenu::initMenus();
}

void PuzzlesModeMenu::onEnter()
{
    PlayModeMenu::onEnter();
    updateItemBadge(GameModeMenu::kRelaxItem);
    updateItemBadge(GameModeMenu::kChallengeItem);
    menureport::screenEntered("Puzzle Mode Select Screen");
}

void PuzzlesModeMenu::openMode()
{
    AppGlobals* globals = AppGlobals::getInstance();
    PlayerProfile* profile = globals->getCurrentProfile();
    // A missing profile is treated as relax.
    const int mode = profile != nullptr ? profile->getMode() : kPlayModeRelax;
    // menuPlayMode picks the icon that the pack-list rows show.
    globals->menuPlayMode = mode;
    if (freshInstall_ && mode != kPlayModeDaily) {
        // The base openMode always takes its tutorial branch here, since its condition is the
        // same.
        PlayModeMenu::openMode();
        return;
    }
    // Daily goes to the fixed-block list, and every other mode to the pack list.
    switchToMenu(mode == kPlayModeDaily ? kScreenFixedBlockList : kScreenPackList);
}
