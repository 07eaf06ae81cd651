#pragma once

// Leaves the play screen for the menus: a new menu scene, without a transition, opening on the
// puzzle list of the current mode (the fixed-block list in that mode, else the pack list), or
// on the main menu.
namespace engine {
class Scene;
}

namespace leaveplay {

// Makes the menu scene. The menus sit above play, so they install it as the program loads.
using MenuSceneMaker = engine::Scene* (*)();
void setMenuSceneMaker(MenuSceneMaker maker);

void toPuzzleList();
void toMainMenu();
// A new menu scene opening on the screen startMenu (a MenuIndex).
void toMenu(int startMenu);

}  // namespace leaveplay
