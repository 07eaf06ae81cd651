/*
 * Leaves the play screen for the menus. Each exit first stores in AppGlobals which menu to open,
 * then replaces the running scene with one built by the function registered through
 * setMenuSceneMaker. Until a maker is registered, every exit only logs a message and the play
 * scene stays.
 */
#include "game/play/LeavePlay.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "game/data/AppGlobals.h"
#include "game/data/PlayMode.h"

namespace leaveplay {

namespace {

constexpr int kMainMenu = 0;
constexpr int kPackList = 3;
constexpr int kFixedBlockList = 6;

// Holds the registered maker; it stays null until setMenuSceneMaker is called.
MenuSceneMaker menuSceneMaker = nullptr;

void replaceWithMenus()
{
    if (menuSceneMaker == nullptr) {
        engine::log("leaveplay: no menu scene to leave for");
        return;
    }
    if (engine::Scene* scene = menuSceneMaker()) {
        engine::Director::getInstance()->replaceScene(scene);
    }
}

}  // namespace

void setMenuSceneMaker(MenuSceneMaker maker)
{
    menuSceneMaker = maker;
}

void toPuzzleList()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    globals->menuPlayMode = mode;
    // Daily play returns to the fixed block list; every other mode returns to the pack list.
    globals->startMenu = mode == kPlayModeDaily ? kFixedBlockList : kPackList;
    replaceWithMenus();
}

void toMainMenu()
{
    toMenu(kMainMenu);
}

void toMenu(int startMenu)
{
    AppGlobals::getInstance()->startMenu = startMenu;
    replaceWithMenus();
}

}  // namespace leaveplay
