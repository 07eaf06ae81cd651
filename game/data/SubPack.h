#pragma once

#include "engine/foundation/Ref.h"

#include <string>

// A named range of a pack's puzzles (first and last inclusive, 0-based), as the menus list it.
class SubPack : public engine::Ref {
public:
    static SubPack* create(int packNumber, const std::string& name, int first, int last,
                           int index);

    int getPuzzleCount() const;
    // Whether the player's config marks this sub-pack as holding new puzzles.
    bool isNew() const;

    int getPackNumber() const { return packNumber_; }
    int getIndex() const { return index_; }
    int getFirst() const { return first_; }
    int getLast() const { return last_; }
    const std::string& getName() const { return name_; }

private:
    SubPack() = default;

    int packNumber_ = 0;
    int index_ = 0;  // position in the pack's list
    int first_ = 0;
    int last_ = 0;
    std::string name_;
};
