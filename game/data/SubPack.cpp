/*
 * Holds one sub-pack's range and names for the menus, and asks the shared config whether the
 * sub-pack is new.
 */
#include "game/data/SubPack.h"

#include "game/data/AppGlobals.h"
#include "game/data/Config.h"

#include <cstdlib>
#include <new>

SubPack* SubPack::create(int packNumber, const std::string& name, int first, int last, int index)
{
    auto* subPack = new (std::nothrow) SubPack();
    if (subPack == nullptr) {
        return nullptr;
    }
    subPack->packNumber_ = packNumber;
    subPack->name_ = name;
    subPack->first_ = first;
    subPack->last_ = last;
    subPack->index_ = index;
    // Handed back autoreleased: a caller that keeps it must retain it.
    subPack->autorelease();
    return subPack;
}

int SubPack::getPuzzleCount() const
{
    // abs makes the count the same for a reversed range: first 5, last 2 gives 4.
    return std::abs(last_ - first_) + 1;
}

bool SubPack::isNew() const
{
    const Config* config = AppGlobals::getInstance()->config;
    // No config yet counts as nothing new rather than failing.
    return config != nullptr && config->isNewPuzzle(packNumber_, static_cast<unsigned>(index_));
}
