#pragma once

#include <string>

class MenuLayer;

namespace engine {
class Node;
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
// Shows or hides the parent's child of that tag, when it has one: a table row's highlight,
// switched on and off as the finger lands on and leaves the row.
void showChild(engine::Node* parent, int tag, bool visible);

}  // namespace menuscreen
