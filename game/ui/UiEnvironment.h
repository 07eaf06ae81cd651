#pragma once

#include <string>

namespace engine {
class Node;
}

// What the UI kit asks of the rest of the game and of the device, in one place.
namespace uienv {

// Plays a sound effect of the bundle when the player's sound setting is on; true when played.
bool playSoundEffect(const std::string& file);
// True from start-up until the main menu has first slid in: menu layers then appear in place.
bool isFirstMenuEntry();
// The device's safe-area top inset, in whole points (0 on a device without a notch).
int safeAreaTopInset();
// True when the simulated device is a tablet: the iPad layout rules apply.
bool isTablet();
// Reports an analytics event with one text parameter.
void logEvent(const std::string& event, const std::string& parameter, const std::string& value);

// A sprite of the named frame; a missing frame is logged and
// gives an empty node instead, so a screen with missing art still works.
engine::Node* frameSprite(const std::string& frameName);

}  // namespace uienv
