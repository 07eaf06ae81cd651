#pragma once

#include "engine/foundation/Rect.h"

#include <string>

namespace engine {
class Label;
class Node;
}

namespace testsupport {

// Where a label's glyphs put colour, in world points. A system-font label's text is rendered
// again by the device's text renderer with the label's own font definition and scale, and the
// covered pixels are found; a font-file label's glyph quads are joined. A label's box holds the font's whole line (room above capitals and
// below the baseline), so two lines can share box space without a glyph touching: layout tests
// that must tell "touching" from "close" compare this instead. Empty when nothing is drawn.
engine::Rect inkBox(engine::Label* label);

// A node's box in world points (its content rectangle through all its parents' transforms).
engine::Rect worldBox(engine::Node* node);

// Two world rectangles share an area (touching edges do not count).
bool overlaps(const engine::Rect& a, const engine::Rect& b);

// The first child of the node that is a label showing the text, or null.
engine::Label* childLabel(engine::Node* parent, const std::string& text);

}  // namespace testsupport
