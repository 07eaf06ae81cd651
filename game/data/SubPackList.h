#pragma once

#include "engine/foundation/Value.h"

#include <string>
#include <vector>

// One pack's entry of a sub-pack list of the bundle ("subpacks.plist", "daily-subpacks.plist"):
// "subpack0", "subpack1", ... each a dictionary with integer "start" and "end" (puzzle numbers,
// inclusive) and a text "name". The list is read by the engine's property-list parser; what is
// checked here is that it describes the pack.
namespace subpacklist {

struct Range {
    int first = 0;
    int last = 0;
    std::string name;
};

// The sub-packs of the entry, in order: they must follow each other from puzzle 0 inside the
// pack's puzzleCount puzzles, each with its name, but for a first one that reaches the end of
// the pack, which takes packName. False, with the reason, for an entry that does not describe
// the pack (ranges then holds nothing).
bool read(const engine::ValueMap& packEntry, int puzzleCount, const std::string& packName,
          std::vector<Range>* ranges, std::string* error);

}  // namespace subpacklist
