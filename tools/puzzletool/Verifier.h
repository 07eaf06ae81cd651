#pragma once

#include "tools/puzzletool/Collection.h"

#include <string>
#include <vector>

// How many puzzles each pack must hold; everything else is fixed by the game.
struct VerifyRules {
    int packPuzzles[collection::kRegularPacks] = {4000, 2000, 1000, 800, 1000, 60};
    int dailyPuzzles = 600;
};

// Re-solves every puzzle of a collection read back from its files and checks every rule the
// game and its achievements rely on. Each broken rule adds one line to failures; summary gets
// the distribution of fewest moves per pack.
bool verifyCollection(const Collection& collection, const VerifyRules& rules, int threads, std::vector<std::string>* failures,
                      std::string* summary);
