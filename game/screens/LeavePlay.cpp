/*
 * Each function here leaves play for the menus: it sets the global startMenu index and then
 * replaces the running scene with a new MenuScene. toPuzzleList also stores the current play mode
 * as the menus' play mode.
 */
#include "game/screens/LeavePlay.h"

#include "engine/foundation/Director.h"
#include "game/app/AppGlobals.h"
#include "game/play/PlayMode.h"
#include "game/screens/MenuScene.h"

namespace leaveplay {

namespace {

constexpr int kMainMenu = 0;
constexpr int kPackList = 3;
constexpr int kFixedBlockList = 6;

void replaceWithMenus()
{
    // When MenuScene::create fails, the running scene stays and only the stored globals have
    // changed.
    if (engine::Scene* scene = MenuScene::create()) {
        engine::Director::getInstance()->replaceScene(scene);
    }
}

}  // namespace

void toPuzzleList()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    globals->menuPlayMode = mode;
    // Daily mode opens list 6, and every other mode opens list 3.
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
