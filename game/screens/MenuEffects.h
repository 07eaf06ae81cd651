#pragma once

#include <functional>
#include <string>

namespace engine {
class Menu;
class Node;
class Sprite;
}  // namespace engine

// Attention effects shared by the menu screens: the wobbling alert mark on a button, the
// tooltip beside it and the turning rays behind a reward.
namespace menueffects {

constexpr const char* kAlertFrame = "alert";
constexpr const char* kTooltipFrame = "tooltip";
constexpr const char* kRayFrame = "fx_ray";
constexpr float kTooltipSeconds = 5.0f;  // shown this long before it fades

// Adds (or restarts) the wobbling alert mark, child `tag` of item, at the item's top right.
void showAlertMark(engine::Node* item, int tag);
// Hides the alert mark when the item has one.
void hideAlertMark(engine::Node* item, int tag);

// Adds (or restarts) the tooltip, child `tag` of menu, above and left of anchorItem, captioned
// with the text of the string-table key (fallback without one), which it follows through a
// language change; it fades after kTooltipSeconds and then runs onGone. A tap runs onTap. Its
// top stays at or below ceiling (in the menu's space), so a bar above the menu never hides it.
void showTooltip(engine::Menu* menu, engine::Node* anchorItem, int tag, const char* captionKey,
                 const char* fallback, float fontSize, const std::function<void()>& onTap,
                 const std::function<void()>& onGone, float ceiling = 1e9f);
// Makes the tooltip invisible and untappable; false when there is none.
bool hideTooltip(engine::Menu* menu, int tag);

// Rays at opacity 150 that turn without end and breathe once down to 50 and back.
void turnRays(engine::Node* rays);
// The reward button's wiggle, repeated without end.
void wiggle(engine::Node* button);

}  // namespace menueffects
