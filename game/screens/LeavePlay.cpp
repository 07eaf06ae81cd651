#include "game/screens/LeavePlay.h"

#include "engine/foundation/Director.h"
#include "game/app/AppGlobals.h"
#include "engine/foundation/Log.h"
#include "game/play/PlayMode.h"

// The menus arrive with their own screens; until they are part of the build, leaving play
// only logs where it would have gone.
#if __has_include("game/screens/MenuScene.h")
#include "game/screens/MenuScene.h"
#define PLAY_HAS_MENUS 1
#endif

namespace leaveplay {

namespace {

constexpr int kMainMenu = 0;
constexpr int kPackList = 3;
constexpr int kFixedBlockList = 6;

void replaceWithMenus()
{
#ifdef PLAY_HAS_MENUS
    if (engine::Scene* scene = MenuScene::create()) {
        engine::Director::getInstance()->replaceScene(scene);
    }
#else
    engine::log("leaveplay: no menus in this build (start menu %d)",
                AppGlobals::getInstance()->startMenu);
#endif
}

}  // namespace

void toPuzzleList()
{
    AppGlobals* globals = AppGlobals::getInstance();
    const int mode = globals->getCurrentMode();
    globals->menuPlayMode = mode;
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
