#pragma once

#include <functional>
#include <string>

namespace engine {
class MenuItemLabel;
class Node;
class Ref;
}  // namespace engine

class LocalizeLabel;

// What the play screens' dialogs build the same way.
namespace dialogtext {

// The title every untitled message box shows.
constexpr const char* kDefaultTitle = "Parvolux";

// A bold label of the given box (zero = no box), alignments and caller font size.
LocalizeLabel* label(const std::string& text, float width, float height, int hAlignment,
                     int vAlignment, float fontSize);
// A text button: a bold label in a box of 60 x 40 points, tagged with its index.
engine::MenuItemLabel* textButton(const std::string& caption, int hAlignment, float fontSize,
                                  int tag, const std::function<void(engine::Ref*)>& callback);
// The "icon_disconnect" corner icon of the message boxes, at scale 0.6 in the panel's top right
// corner; null when the frame is missing.
engine::Node* addCornerIcon(engine::Node* panel);
// The localised text of a key, with the built-in English fallback.
std::string text(const char* key, const char* fallback);

}  // namespace dialogtext
