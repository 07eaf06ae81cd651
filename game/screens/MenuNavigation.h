#pragma once

// Leaving the menus for play: the whole menu scene is replaced with a fade through black.
namespace menunav {

constexpr float kFadeSeconds = 1.0f;

// The play screen for the current profile's mode, pack and puzzle.
void startGame();
// The in-game tutorial in the current profile's mode.
void startTutorial();

}  // namespace menunav
