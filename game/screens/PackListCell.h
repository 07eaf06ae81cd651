#pragma once

#include "engine/foundation/Size.h"

#include <string>

namespace engine {
class Node;
namespace extension {
class TableView;
class TableViewCell;
}  // namespace extension
}  // namespace engine

// The rows of the pack and sub-pack lists: background piece, mode icon, name, "new" badge and
// the hidden selection mark.
namespace packlist {

constexpr int kSelectionMarkTag = 1;

// (300, 46), or (300, 49) on the tablet.
engine::Size cellSize();
// A recycled cell emptied, or a new one.
engine::extension::TableViewCell* takeCell(engine::extension::TableView* table);

struct Row {
    int index = 0;
    int lastIndex = 0;
    bool hasContent = false;
    std::string title;
    bool isNew = false;
    float backgroundScaleX = 1;  // tablet sub-pack rows are narrower
    float markScaleX = 0.98f;
};
void fillCell(engine::extension::TableViewCell* cell, const Row& row);
// Shows or hides the selection mark.
void setHighlighted(engine::extension::TableViewCell* cell, bool highlighted);

}  // namespace packlist
