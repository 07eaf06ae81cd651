#pragma once

#include <string>

class MenuLayer;

namespace engine {
class Sprite;
}

// What every menu screen's init does after the engine layer's own: the back key reaches the
// screen, which waits off-screen to the right for its first slide-in.
namespace menuscreen {

constexpr const char* kClickSound = "click.wav";

bool finishInit(MenuLayer* screen);
// Plays the click through the sound setting.
void click();
// The window size in points.
float winWidth();
float winHeight();
// A sprite of a sheet frame; null, with the name logged, when no loaded sheet has it.
engine::Sprite* sprite(const std::string& frameName);
// The device is the tablet (the iPad stand-in).
bool isTablet();

}  // namespace menuscreen
